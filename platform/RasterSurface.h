#pragma once

#include <cstdint>
#include <string>

#include "platform/DeviceContext.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

// A device context on a Cairo ARGB32 image surface, opaque white when created. Lines and
// outlines are drawn without anti-aliasing so that pixels are exact; text is drawn by Pango
// with the shared text layout (TextLayout.h).
class TRasterSurface : public TDeviceContext {
 public:
  TRasterSurface(std::int32_t width, std::int32_t height);
  ~TRasterSurface() override;

  std::int32_t Width() const { return Width_; }
  std::int32_t Height() const { return Height_; }
  // Keeps the pixels of the overlapping part; new pixels are white. Sizes below 0 count as 0.
  void Resize(std::int32_t width, std::int32_t height);
  // The pixel as 0x00BBGGRR; clBlack outside the surface.
  TColor Pixel(std::int32_t x, std::int32_t y) const;
  // Writes a PNG file; raises EFCreateError naming the file when it cannot be written.
  void SavePng(const std::string& path) const;
  // The Cairo surface, for window backends that show it; may be nullptr for a 0 x 0 surface.
  cairo_surface_t* CairoSurface() const { return Surface_; }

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
};
