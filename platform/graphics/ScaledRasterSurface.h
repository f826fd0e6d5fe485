#pragma once
/// @file

#include <cstdint>
#include <memory>

#include "platform/graphics/RasterSurface.h"

class TVectorPainter;
class TCairoTarget;

/// A window's surface on a screen of high pixel density: the pixel-exact raster surface that
/// controls paint and read, which also draws every primitive through the vector painter
/// (VectorPainter.h) onto an image of DeviceScale() x its size, anti-aliased. The window shows
/// that image at a device scale above 1, so its lines and text are as sharp as the rest of the
/// screen instead of a 1x picture scaled up. At device scale 1 it is a plain raster surface.
class TScaledRasterSurface : public TRasterSurface {
 public:
  /// A surface of width x height pixels at device scale 1.
  TScaledRasterSurface(std::int32_t width, std::int32_t height);
  /// Frees the scaled image.
  ~TScaledRasterSurface() override;

  /// The screen pixels per logical pixel; 1 by default.
  std::int32_t DeviceScale() const { return Scale_; }
  /// A change of scale starts the scaled image white: the owner repaints.
  void SetDeviceScale(std::int32_t scale);
  /// Resizes the raster (keeping its overlap) and starts the scaled image white.
  void ResizeAll(std::int32_t width, std::int32_t height);
  /// What a window shows: the scaled image (with Cairo's device scale set, so it maps one to
  /// one onto the screen's pixels) above scale 1, the raster otherwise; may be nullptr.
  cairo_surface_t* ShownSurface();
  /// True at scale 1 only: the scaled image is drawn anti-aliased, where drawing again darkens
  /// the edges.
  bool RepeatsChangeNothing() const override { return Painter_ == nullptr; }
  /// True at scale 1 only: the scaled image joins lines into anti-aliased paths, whose edge
  /// pixels depend on parts of the path drawn outside the clip.
  bool KeepsPixelsOnly() const override { return Painter_ == nullptr; }

  /// While there is a scaled image, curves keep their exact points in it (the raster gets them
  /// rounded, as everywhere).
  bool KeepsSubpixel() const override { return Painter_ != nullptr; }

 protected:
  void DoLine(TPoint from, TPoint to) override;
  void DoPolylineF(std::span<const TPointF> points) override;
  void DoRectangle(const TRect& r) override;
  void DoEllipse(const TRect& r) override;
  void DoPolygon(std::span<const TPoint> points) override;
  void DoFillRect(const TRect& r) override;
  void DoTextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8) override;
  void PushClip(const TRect& r) override;
  void PopClip() override;

 private:
  void MakeScaled();
  void DropScaled();

  std::int32_t Scale_ = 1;
  cairo_surface_t* Scaled_ = nullptr;
  cairo_t* ScaledCr_ = nullptr;
  std::unique_ptr<TCairoTarget> Target_;     ///< set while there is a scaled image
  std::unique_ptr<TVectorPainter> Painter_;  ///< set while there is a scaled image
};
