#pragma once
/// @file
/// A device context that records every drawing call as enhanced-metafile (EMF) records.
///
/// The recording is written in one pass into a byte buffer: a 108-byte header with a
/// description, the drawing records, and EMR_EOF. Finish() patches the header (ink bounds, byte,
/// record and handle counts) and hands the buffer out.
///
/// Objects. A pen or brush that draws like one of the player's stock objects (null pen and
/// brush, black and white hairline pens, white, grey and black brushes) is selected as that
/// stock object and never recorded. Other pens, brushes and fonts get their EMR_CREATE* record
/// when they are first needed for drawing, in the lowest free slot of the metafile's object
/// table; DeleteObject (ObjectDeleted) writes EMR_DELETEOBJECT and frees the slot for reuse.
/// Finish() selects stock objects and deletes every object still in the table, so a player
/// leaks no handle.
///
/// Patterns. Readers disagree on pattern brushes (LibreOffice leaves such fills empty, emf2svg
/// paints them black), so a rectangle or FillRect with a pattern is recorded as what the screen
/// shows: an EMR_STRETCHDIBITS image of the visible part of the box, the pattern tiled from the
/// device origin at one image pixel per device pixel (one bit per pixel for two colours), and
/// then the outline alone with the null brush. Ellipses and polygons keep a DIB pattern brush.
///
/// Playback state. The file keeps the background mode TRANSPARENT throughout; an opaque text
/// background is drawn explicitly as a fill behind the text, so that readers which ignore the
/// background mode show the same picture. Clipping uses SAVEDC / INTERSECTCLIPRECT /
/// RESTOREDC; since RESTOREDC also restores the selected objects, the text colour and the
/// current position, the recorder tracks what the player has and re-selects as needed, and it
/// postpones the deletion of an object that a saved state still refers to.
///
/// Coordinates are pixels of a 96 pixels-per-inch reference device (MM_TEXT, no transform).
/// Point lists use the 16-bit record forms when every coordinate fits, the 32-bit ones
/// otherwise. Text arrives as UTF-8 and is written as EXTTEXTOUTW in UTF-16 with the advance
/// of every character from the shared text measurement (TextLayout.h), so that a reader using
/// another font keeps the layout.

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObject.h"

/// The recorder behind TMetafileCanvas: see the file's description.
class TEmfRecorder : public TDeviceContext {
 public:
  /// A recording of a width x height pixel picture; sizes below 1 count as 1 for the header.
  TEmfRecorder(std::int32_t width, std::int32_t height);
  ~TEmfRecorder() override;

  /// The picture's size in pixels.
  ///@{
  std::int32_t Width() const { return Width_; }
  std::int32_t Height() const { return Height_; }
  ///@}

  /// Closes open clip states, releases every object, appends EMR_EOF, patches the header and
  /// returns the complete file. Later calls return an empty buffer; drawing after Finish() is
  /// ignored.
  std::vector<std::uint8_t> Finish();
  /// Whether Finish has run.
  bool Finished() const { return Finished_; }

  void ObjectDeleted(const TGdiObject& object) override;

  /// Longest run of UTF-16 units written in one EXTTEXTOUTW record; longer texts are split
  /// into consecutive records (never inside a surrogate pair).
  static constexpr std::size_t MaxTextRun = 8192;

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
  /// What the player's device context holds: a selector per object kind (a table index, a
  /// stock-object value, or 0 for "the player's default"), the text colour and the current
  /// position.
  struct TPlayerState {
    std::uint32_t Selected[3] = {0, 0, 0};
    TColor TextColor = clBlack;
    TPoint Position;
    bool PositionKnown = true;
  };

  /// Record writing.
  std::size_t BeginRecord(std::uint32_t type);
  void EndRecord(std::size_t start);
  void Put32(std::uint32_t value);
  void PutI32(std::int32_t value) { Put32(static_cast<std::uint32_t>(value)); }
  void Put16(std::uint16_t value);
  void PutF32(float value);
  void PutRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
  void Patch32(std::size_t offset, std::uint32_t value);
  void WriteSimple(std::uint32_t type, std::uint32_t value);
  void WriteHeader();

  /// Objects.
  std::uint32_t AllocateSlot();
  void FreeSlot(std::uint32_t index);
  std::uint32_t SelectorFor(const TGdiObject& object);
  void WriteCreate(std::uint32_t index, const TGdiObject& object);
  void WritePen(std::uint32_t index, const TLogPen& pen);
  void WriteBrush(std::uint32_t index, const TLogBrush& brush);
  void WriteFont(std::uint32_t index, const TLogFont& font);
  struct TDibLayout {
    bool TwoColours = true;
    std::array<TColor, 2> Palette{};
    std::uint64_t RowBytes = 0, InfoBytes = 0, BitsBytes = 0;
  };
  static TDibLayout DibLayoutOf(const TBrushPattern& pattern, const TRect& area);
  void PutDib(const TBrushPattern& pattern, const TDibLayout& dib, const TRect& area);
  void SyncSelection(TGdiObjectKind kind);
  /// Selects a table index or stock object unless the player has it selected already.
  void SelectInPlayer(TGdiObjectKind kind, std::uint32_t selector);
  void SyncPosition(TPoint from);
  bool Referenced(std::uint32_t index, bool includeCurrent) const;
  void ReleasePendingDeletes();
  void WriteDelete(std::uint32_t index);
  void MoveOff(std::uint32_t index);

  /// Drawing helpers.
  void FillBackground(std::span<const TPoint> corners, TColor color);
  void WritePatBlt(const TRect& r);
  void RecordOutlinedBox(std::uint32_t type, const TRect& r);
  void WriteBox(std::uint32_t type, const TRect& n);
  void RecordPatternedBox(const TRect& r);
  void WritePatternImage(const TRect& box, const TBrushPattern& pattern);
  TRect VisibleArea() const;
  void WritePoints(std::uint32_t type16, std::uint32_t type32, std::span<const TPoint> points);
  void AddBounds(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b);
  std::int32_t PenHalfWidth() const;
  bool Drawing() const { return !Finished_; }

  std::int32_t Width_ = 1;
  std::int32_t Height_ = 1;
  bool Finished_ = false;
  std::vector<std::uint8_t> Buffer_;
  std::uint32_t Records_ = 0;

  /// Object table: slot i (1-based) is used when Slots_[i] is true; FreeSlots_ holds the
  /// released ones, lowest first.
  std::vector<bool> Slots_;
  std::set<std::uint32_t> FreeSlots_;
  std::uint32_t MaxSlot_ = 0;
  std::unordered_map<std::uint64_t, std::uint32_t> Live_;  ///< object id -> slot
  std::vector<std::uint32_t> PendingDeletes_;

  TPlayerState Player_;
  std::vector<TPlayerState> Saved_;
  std::vector<TRect> Clips_;  ///< per saved state: the clip in force, within the outer ones

  bool HaveInk_ = false;
  std::int64_t InkLeft_ = 0, InkTop_ = 0, InkRight_ = 0, InkBottom_ = 0;
};
