#pragma once
/// @file
/// The device context: the surface-independent drawing interface behind every canvas. It keeps
/// the selected pen, brush and font, the text colour, the background mode and colour and the
/// current position; each surface (a Cairo raster image, a metafile recorder) implements the
/// drawing primitives. Rectangles may arrive inverted; every primitive draws the band of the
/// normalised rectangle. Shapes and fills leave out the right column and the bottom row, a line
/// leaves out its end point.
///
/// Threads: separate contexts may be used on separate threads at the same time; one context
/// is used by one thread at a time (the caller locks otherwise). Creating and destroying
/// contexts takes a short lock on one shard of the registry of live contexts (IsLive); drawing
/// takes none.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/base/Types.h"
#include "platform/graphics/GdiObject.h"
#include "platform/graphics/ObjectTable.h"

/// The longest side of a drawing surface in pixels (Cairo's limit for images). Raster surfaces,
/// control sizes, chart layouts and export sizes are clamped to it, so that no size argument
/// makes work or memory grow past what one surface can show.
constexpr std::int32_t MaxSurfaceSide = 32767;

namespace plume::gdi {

/// Background modes: text without, or on, the background colour.
///@{
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
///@}

/// The DrawText format flags.
///@{
constexpr std::uint32_t DT_TOP = 0x0;
constexpr std::uint32_t DT_LEFT = 0x0;
constexpr std::uint32_t DT_CENTER = 0x1;
constexpr std::uint32_t DT_RIGHT = 0x2;
constexpr std::uint32_t DT_VCENTER = 0x4;
constexpr std::uint32_t DT_BOTTOM = 0x8;
constexpr std::uint32_t DT_WORDBREAK = 0x10;
constexpr std::uint32_t DT_SINGLELINE = 0x20;
constexpr std::uint32_t DT_NOCLIP = 0x100;
constexpr std::uint32_t DT_CALCRECT = 0x400;
///@}

}  // namespace plume::gdi

/// A point in fractional pixels: where a curve really runs, before it is rounded to pixels.
struct TPointF {
  double X = 0;  ///< pixels to the right of the surface's left edge
  double Y = 0;  ///< pixels below its top edge
};

/// A surface's drawing interface: see the file's description. Every surface derives from it.
class TDeviceContext {
 public:
  /// A new context has the stock objects selected: a black solid pen of width 1, a white solid
  /// brush and an 8-point Arial font; opaque background mode, white background, black text.
  TDeviceContext();
  virtual ~TDeviceContext();
  /// Contexts are not copied.
  ///@{
  TDeviceContext(const TDeviceContext&) = delete;
  TDeviceContext& operator=(const TDeviceContext&) = delete;
  ///@}

  /// Selects an object of its kind and returns the one it replaces (nullptr for a null object).
  plume::gdi::HGDIOBJ SelectObject(plume::gdi::HGDIOBJ object);
  /// The object of that kind selected now.
  plume::gdi::HGDIOBJ SelectedObject(TGdiObjectKind kind) const;
  /// The selected pen, brush and font.
  ///@{
  const TLogPen& Pen() const;
  const TLogBrush& Brush() const;
  const TLogFont& Font() const;
  ///@}

  int SetBkMode(int mode);  ///< returns the previous mode
  /// The background mode, TRANSPARENT or OPAQUE (the default).
  int BkMode() const { return BkMode_; }
  /// The background colour behind OPAQUE text, white by default; the setter returns the previous
  /// one.
  ///@{
  TColor SetBkColor(TColor color);
  TColor BkColor() const { return BkColor_; }
  ///@}
  /// The text colour, black by default; the setter returns the previous one.
  ///@{
  TColor SetTextColor(TColor color);
  TColor TextColor() const { return TextColor_; }
  ///@}

  /// Moves the current position without drawing.
  void MoveTo(std::int32_t x, std::int32_t y);
  /// A line in the pen from the current position to (x, y), the end point not drawn; (x, y)
  /// becomes the current position.
  void LineTo(std::int32_t x, std::int32_t y);
  /// The current position.
  TPoint CurrentPosition() const { return Position_; }

  /// Whether the surface keeps positions finer than a pixel (vector documents, scaled and
  /// smooth images): a curve drawn through PolylineF keeps its exact points there.
  virtual bool KeepsSubpixel() const { return false; }
  /// A polyline in the pen through points in fractional pixels. A surface that keeps only whole
  /// pixels gets what MoveTo and LineTo of each point rounded (ties to even) give it; the others
  /// draw the exact points, one smooth path at any zoom. The current position becomes the last
  /// point rounded.
  void PolylineF(std::span<const TPointF> points);

  /// Outline in the pen, inside filled with the brush (not filled by a bsClear brush).
  void Rectangle(const TRect& r);
  /// The ellipse that fits r: outline in the pen, filled with the brush.
  void Ellipse(const TRect& r);
  /// A closed outline through the points, filled with the brush (even-odd rule).
  void Polygon(std::span<const TPoint> points);
  /// Brush only, no outline.
  void FillRect(const TRect& r);
  /// The text cell's top-left corner at (x, y), in the selected font (turned by its
  /// escapement) and the text colour; with OPAQUE the background colour fills the cell first.
  /// Text is UTF-8; invalid sequences are drawn as replacement characters.
  void TextOut(std::int32_t x, std::int32_t y, std::string_view text);
  /// Advance width and line height of the text in the selected font, unturned.
  TSize TextExtent(std::string_view text);
  /// Word-wraps (DT_WORDBREAK: at blanks, and always at CR, LF or CR LF), aligns each line
  /// (DT_CENTER, DT_RIGHT; DT_VCENTER and DT_BOTTOM apply to single-line output) and clips the
  /// output to r unless DT_NOCLIP. With DT_CALCRECT nothing is drawn: r.Bottom becomes r.Top
  /// plus the wrapped text's height (and r.Right grows to the widest line when it is wider).
  /// Returns the height of the text.
  std::int32_t DrawText(std::string_view text, TRect& r, std::uint32_t format);

  /// Whether drawing a shape again right after the same shape, or a line that stays on its
  /// pixel, changes nothing on this surface, so that a caller may leave such calls out: true
  /// for pixel-exact surfaces where nothing blends and no one watches the calls. False by
  /// default: every call counts.
  virtual bool RepeatsChangeNothing() const { return false; }
  /// Whether the surface keeps nothing but pixels, so that what is drawn outside the clip
  /// leaves no trace: true for raster surfaces; false by default (recorders and vector
  /// documents keep every call).
  virtual bool KeepsPixelsOnly() const { return false; }

  /// Output until the matching EndClip is limited to r as well, within any clip already in
  /// force; the pairs nest. An EndClip without its BeginClip does nothing.
  ///@{
  void BeginClip(const TRect& r) { PushClip(NormalizedRect(r)); }
  void EndClip() { PopClip(); }
  ///@}

  /// Marks the drawing until the matching EndGroup as one named part (a chart's series), for
  /// surfaces that keep the structure of a drawing (SVG); the others ignore it. Groups nest
  /// with each other and with clips.
  ///@{
  void BeginGroup(std::string_view name) { DoBeginGroup(name); }
  void EndGroup() { DoEndGroup(); }
  ///@}

  /// Called by DeleteObject for every live context that has had the object selected: a
  /// context that recorded the object can forget it. Deleting a selected object is refused by
  /// DeleteObject before this is reached. Runs on the thread that deletes the object.
  virtual void ObjectDeleted(const TGdiObject& object);

  /// A number unique among all contexts ever created in this process.
  std::uint64_t Serial() const { return Serial_; }
  /// Whether the context with this address and serial still exists (a stale pointer is safely
  /// reported as false; the serial tells a new context at a reused address apart).
  static bool IsLive(const TDeviceContext* dc, std::uint64_t serial);
  /// Calls ObjectDeleted on each of the users (ObjectTable.h) whose context still exists.
  static void NotifyObjectDeleted(const TGdiObject& object, const TObjectUsers& users);

 protected:
  /// Stops deletion notices to this context, waiting for one that runs. A surface that
  /// overrides ObjectDeleted calls it first thing in its destructor, so that no notice reaches
  /// a half-destroyed context.
  void StopObjectNotices();

  /// The primitives a surface implements. Rectangles are normalised; the state above (pen,
  /// brush, font, colours, background mode) is read through the accessors.
  virtual void DoSelect(const TGdiObject& object);
  /// A state change after it is stored, and the drawing primitives with the current pen and
  /// brush: a line without its end point, a rectangle, an ellipse, a polygon, a fill.
  ///@{
  virtual void DoBkMode(int mode);
  virtual void DoBkColor(TColor color);
  virtual void DoTextColor(TColor color);
  virtual void DoMoveTo(TPoint to);
  virtual void DoLine(TPoint from, TPoint to) = 0;
  virtual void DoRectangle(const TRect& r) = 0;
  virtual void DoEllipse(const TRect& r) = 0;
  virtual void DoPolygon(std::span<const TPoint> points) = 0;
  virtual void DoFillRect(const TRect& r) = 0;
  ///@}
  /// Text (valid UTF-8) at (x, y) in the selected font and the text colour, the background
  /// filled first in OPAQUE mode.
  virtual void DoTextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8) = 0;
  /// Output until the matching PopClip is limited to r (intersected with any outer clip).
  virtual void PushClip(const TRect& r) = 0;
  /// Ends the clip of the matching PushClip.
  virtual void PopClip() = 0;
  /// PolylineF on a surface that keeps subpixel positions: by default what it does elsewhere.
  virtual void DoPolylineF(std::span<const TPointF> points);
  /// A named part of the drawing begins or ends (BeginGroup); nothing by default.
  ///@{
  virtual void DoBeginGroup(std::string_view name);
  virtual void DoEndGroup();
  ///@}

 private:
  plume::gdi::HGDIOBJ Selected_[3] = {};
  int BkMode_ = plume::gdi::OPAQUE;
  TColor BkColor_ = clWhite;
  TColor TextColor_ = clBlack;
  TPoint Position_;
  std::uint64_t Serial_ = 0;
  std::shared_ptr<TObjectUserLink> Link_;
};

namespace plume::gdi {

/// A device context handle, as the Windows-style calls of Gdi.h take it.
using HDC = TDeviceContext*;

}  // namespace plume::gdi
