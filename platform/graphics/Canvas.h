#pragma once
/// @file

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/Types.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Pen.h"

/// A drawing surface with a current Pen, Brush and Font. Every operation first selects GDI
/// objects matching the current Pen, Brush and Font into the device context (creating new ones
/// and deleting those it replaced only when an attribute changed), sets the text colour from
/// the font and the background mode from the brush (opaque in the brush colour for bsSolid,
/// transparent for bsClear), and then draws through the device context.
class TCanvas : public TObject {
 public:
  /// A canvas on a device context it does not own (nullptr: supplied later by CreateHandle).
  explicit TCanvas(TDeviceContext* dc = nullptr);
  ~TCanvas() override;

  /// The current pen (lines and outlines), brush (fills) and font (text); drawing uses their
  /// attributes at the time of the call.
  ///@{
  TPen& Pen() { return Pen_; }
  TBrush& Brush() { return Brush_; }
  TFont& Font() { return Font_; }
  ///@}

  /// Moves the current position to (X, Y) without drawing.
  void MoveTo(std::int32_t X, std::int32_t Y);
  /// Draws a line in the pen from the current position to (X, Y), the end point itself not
  /// drawn, and makes (X, Y) the current position.
  void LineTo(std::int32_t X, std::int32_t Y);
  /// The current position.
  TPoint PenPos();
  /// A rectangle from (X1, Y1) to (X2, Y2), column X2 and row Y2 outside: outlined in the pen,
  /// filled with the brush.
  ///@{
  void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
  void Rectangle(const TRect& r);
  ///@}
  /// The ellipse that fits the box from (X1, Y1) to (X2, Y2), outlined in the pen and filled with
  /// the brush.
  ///@{
  void Ellipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
  void Ellipse(const TRect& r);
  ///@}
  /// A closed outline through the points in the pen, filled with the brush (even-odd rule).
  void Polygon(std::span<const TPoint> points);
  /// Fills the rectangle with the brush, without outline (right column and bottom row outside).
  void FillRect(const TRect& r);
  /// Draws text (UTF-8; invalid bytes are replaced) in the font with the top-left corner of its
  /// cell at (X, Y), in the font's colour, on the brush colour when the brush is bsSolid.
  void TextOut(std::int32_t X, std::int32_t Y, std::string_view text);
  /// The width, the height and both of text in the current font, in pixels, as TextOut draws
  /// it. The height of "Ag" is the line height.
  ///@{
  std::int32_t TextWidth(std::string_view text);
  std::int32_t TextHeight(std::string_view text);
  TSize TextExtent(std::string_view text);
  ///@}

  /// The device context with objects for the current Pen, Brush and Font selected.
  plume::gdi::HDC Handle();
  /// Whether the canvas has its device context yet.
  bool HandleAllocated() const { return DC_ != nullptr; }

 protected:
  /// Supplies the device context on first need; the default raises EInvalidOperation
  /// "Canvas does not allow drawing".
  virtual TDeviceContext* CreateHandle();
  /// Deselects and deletes the canvas's objects and forgets the context (before it goes away).
  void FreeHandle();

 private:
  TDeviceContext& RequireDC();
  void Sync();

  TPen Pen_;
  TBrush Brush_;
  TFont Font_;
  TDeviceContext* DC_ = nullptr;
  std::uint64_t DCSerial_ = 0;  ///< tells a destroyed context from a new one at its address
  plume::gdi::HGDIOBJ OwnPen_ = nullptr;
  plume::gdi::HGDIOBJ OwnBrush_ = nullptr;
  plume::gdi::HGDIOBJ OwnFont_ = nullptr;
};
