#pragma once
/// @file
/// How a metafile canvas records its drawing.

#include <cstdint>

/// Recording options of TMetafileCanvas and TEmfRecorder. The defaults record what GDI records
/// for the same calls.
struct TMetafileOptions {
  /// Off: coordinates are pixels of the 96 pixels-per-inch reference device (MM_TEXT, no
  /// transform), one-pixel pens are cosmetic, and every line is a MOVETOEX / LINETO pair, as
  /// GDI records them; vector readers then stroke a one-pixel line along the pixel edge, two
  /// half-grey pixels wide. On: a world transform makes the logical unit SharpUnitsPerPixel-th
  /// of a pixel, so that lines and outlines run through pixel centres and vector readers
  /// (Inkscape, emf2svg, LibreOffice) draw them one pixel wide, as the screen does; every
  /// visible pen is a geometric pen of its width in pixels, a dotted pen dots in every reader,
  /// and runs of lines become polylines (EMR_POLYLINE16 where coordinates fit).
  bool SharpLines = false;
};

/// Logical units per pixel of a recording with sharp lines: 16-bit point records hold pictures
/// up to 2047 pixels a side; larger ones use the 32-bit forms.
constexpr std::int32_t SharpUnitsPerPixel = 16;
