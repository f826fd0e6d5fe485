#pragma once
/// @file

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/FileSave.h"
#include "platform/graphics/DeviceContext.h"

/// Cairo's types, declared here so that the header needs no Cairo header.
///@{
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
///@}

/// A device context on a Cairo ARGB32 image surface, opaque white when created. Lines, shapes
/// and fills are drawn pixel-exact without anti-aliasing: a width-1 line is the Bresenham line
/// without its end point, a wider pen covers a square of its width centred on each pixel of
/// that line, psDot draws every other pixel and psDash 18 on and 6 off; an outline runs along
/// the outermost pixels of the shape's box (inside Left..Right-1, Top..Bottom-1) and the fill
/// covers what the outline encloses (the whole box without outline). Polygons fill by the
/// alternate (even-odd) rule. Gaps of styled pens are left untouched. Text is drawn by Pango
/// with the shared text layout (TextLayout.h), anti-aliased. Sizes are limited to 32767 pixels
/// a side (Cairo's limit); pixels that cannot be allocated raise EOutOfMemory.
class TRasterSurface : public TDeviceContext {
 public:
  /// An opaque white surface of width x height pixels, each clamped to 0 .. 32767. Raises
  /// EOutOfMemory (OutOfMemory.h) naming the size when the pixels cannot be allocated.
  TRasterSurface(std::int32_t width, std::int32_t height);
  ~TRasterSurface() override;

  /// The size in pixels.
  ///@{
  std::int32_t Width() const { return Width_; }
  std::int32_t Height() const { return Height_; }
  ///@}
  /// Keeps the pixels of the overlapping part; new pixels are white. Sizes below 0 count as 0.
  /// Raises EOutOfMemory when the new pixels cannot be allocated, and the surface stays as it
  /// was.
  void Resize(std::int32_t width, std::int32_t height);
  /// The pixel as 0x00BBGGRR; clBlack outside the surface.
  TColor Pixel(std::int32_t x, std::int32_t y) const;
  /// Writes a PNG file through SaveFileAtomically: a failed save leaves an earlier file as it
  /// was; raises EFCreateError naming the file and the reason.
  void SavePng(const std::string& path, const TFileSaveOptions& options = {}) const;
  /// The surface as PNG file bytes; raises EFCreateError when it cannot be encoded.
  std::vector<std::uint8_t> EncodePng() const;
  /// The Cairo surface, for window backends that show it; may be nullptr for a 0 x 0 surface.
  cairo_surface_t* CairoSurface() const;
  /// True: no primitive blends, so the same shape again changes no pixel.
  bool RepeatsChangeNothing() const override { return true; }
  bool KeepsPixelsOnly() const override { return true; }

 protected:
  void DoLine(TPoint from, TPoint to) override;
  void DoRectangle(const TRect& r) override;
  void DoEllipse(const TRect& r) override;
  void DoPolygon(std::span<const TPoint> points) override;
  void DoFillRect(const TRect& r) override;
  void DoTextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8) override;
  void PushClip(const TRect& r) override;
  void PopClip() override;

 private:
  std::int32_t Width_ = 0;
  std::int32_t Height_ = 0;
  cairo_surface_t* Surface_ = nullptr;
  cairo_t* Cr_ = nullptr;
  std::vector<TRect> Clips_;  ///< each entry already intersected with the one below
  /// The shape drawn last while nothing else has been drawn since: the same shape in the same
  /// pen, brush and clip again would change no pixel (no primitive blends), so it is skipped.
  struct TLastShape;
  std::unique_ptr<TLastShape> LastShape_;
  bool RepeatsLastShape(int kind, const TRect& box, std::span<const TPoint> points);
  /// True while every pixel is white without having been written: the first drawing writes
  /// the white, or leaves it out when it fills the whole surface itself (a chart's ground).
  mutable bool Blank_ = false;
  void Paint() const;  ///< writes the white of a blank surface
  /// Paint, unless `fill` within the clip covers the whole surface (the caller fills it with
  /// opaque pixels).
  void PaintUnlessCovered(const TRect& fill);
  void ForgetLastShape() const;
  TRect Clip() const;  ///< the current clip within the surface
};
