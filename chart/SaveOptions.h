#pragma once
/// @file
/// How TPlumeChart::SaveToFile, SaveToStream and SaveToBytes write the chart.

#include <cstdint>
#include <optional>

/// The file formats a chart is saved in; SaveToFile takes it from the file's extension
/// (.png, .svg, .pdf, .emf, in any letter case) unless it is named.
enum TChartFormat : std::uint8_t {
  cfPng = 0,  ///< a PNG image
  cfSvg = 1,  ///< an SVG document, one user unit per chart pixel
  cfPdf = 2,  ///< a one-page PDF at 96 chart pixels per inch, its text searchable
  cfEmf = 3,  ///< an enhanced metafile, recorded as CreateMetafile records it
};

/// The size, scale and drawing of a saved chart; the defaults save the chart at its client size,
/// PNG pixel-exact.
struct TSaveOptions {
  /// The size the chart is laid out and drawn at, in pixels; unset: the client size. At least
  /// 1 and at most 32767 a side (PDF: 19200, its 200-inch page limit).
  ///@{
  std::optional<std::int32_t> Width;
  std::optional<std::int32_t> Height;
  ///@}
  /// PNG only: image pixels per chart pixel, 0.25 .. 8 (checked for every format). The image
  /// is size x scale, rounded up, at most 32767 pixels a side and 2^28 pixels in all.
  double Scale = 1.0;
  /// PNG at scale 1: anti-aliased drawing, as at other scales, instead of the pixel-exact
  /// picture the window shows.
  bool Smooth = false;
  /// SVG and PDF: joined lines leave out the vertices that move them by at most a tenth of a
  /// pixel, so that dense data gives small files drawn the same; false keeps every vertex. PNG
  /// and EMF keep every vertex either way.
  bool Simplify = true;
  /// SaveToFile only: a writable file in a folder that takes no new files cannot be replaced
  /// whole, and such a save is refused; when set, the file is rewritten in place instead, and
  /// a crash while it is written can leave it torn (TFileSaveOptions::AllowInPlace).
  bool AllowInPlace = false;
  /// EMF only: recorded with sharp lines (TMetafileOptions::SharpLines), so that LibreOffice,
  /// Inkscape and emf2svg draw one-pixel lines one pixel wide and dotted lines dotted, and
  /// runs of lines are polylines (a smaller file for dense data). Off: the records
  /// CreateMetafile writes, in device pixels as GDI records them.
  bool SharpMetafile = false;
};
