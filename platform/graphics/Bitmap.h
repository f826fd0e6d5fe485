#pragma once
/// @file

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/base/Types.h"
#include "platform/graphics/GdiObject.h"
#include "platform/graphics/Resources.h"

/// A raster image held as TColor pixels, row-major, top row first.
class TBitmap : public TObject {
 public:
  /// The size in pixels; 0 x 0 for a new bitmap.
  ///@{
  std::int32_t Width() const { return Width_; }
  std::int32_t Height() const { return Height_; }
  ///@}
  void SetSize(std::int32_t width, std::int32_t height);  ///< new pixels are white
  TColor Pixel(std::int32_t x, std::int32_t y) const;     ///< clBlack outside the image
  /// Sets one pixel; does nothing outside the image.
  void SetPixel(std::int32_t x, std::int32_t y, TColor color);
  /// Whether the bitmap has no pixel.
  bool Empty() const { return Width_ == 0 || Height_ == 0; }

  /// Loads a bitmap resource of the program (names match regardless of case). Raises
  /// EResNotFound "Resource NAME not found" when there is none, EInvalidGraphic when its data is
  /// not a supported device-independent bitmap (1, 4, 8, 24 or 32 bits per pixel, uncompressed).
  void LoadFromResourceName(HINSTANCE instance, const std::string& name);
  /// Parses device-independent bitmap data (BITMAPINFOHEADER, colour table, rows).
  void LoadFromDib(std::span<const std::byte> dib);

  /// The pixels as a brush pattern (shared, rebuilt only after a change).
  std::shared_ptr<const TBrushPattern> Pattern() const;

 private:
  std::int32_t Width_ = 0;
  std::int32_t Height_ = 0;
  std::vector<TColor> Pixels_;
  mutable std::shared_ptr<const TBrushPattern> Pattern_;
};
