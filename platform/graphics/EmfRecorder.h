#pragma once
/// @file
/// A device context that records every drawing call as enhanced-metafile (EMF) records.
///
/// The recording is written in one pass into a byte buffer (EmfWriter.h): a 108-byte header
/// with a description, the drawing records, and EMR_EOF. Finish() patches the header (ink
/// bounds, byte, record and handle counts) and hands the buffer out. The object table
/// (EmfObjectSlots.h), the model of the player's state (EmfPlayer.h), the object records
/// (EmfObjects.h) and the pattern bitmaps (EmfBitmap.h) have files of their own; this class
/// turns the drawing calls into records.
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
/// With sharp lines (TMetafileOptions) a world transform set at the start makes the logical
/// unit a SharpUnitsPerPixel-th of a pixel: strokes are recorded on the centre line of the
/// pixels the screen sets, so that vector readers draw a one-pixel line on one row of pixels;
/// fills, images, clips and text stay on whole pixels, and every bounds field stays in pixels.
/// Every visible pen is then a geometric pen of its width (readers draw cosmetic pens, the
/// stock ones included, one logical unit wide), consecutive lines in one pen are collected
/// into one EMR_POLYLINE16 instead of MOVETOEX / LINETO pairs, a rectangle outlined in its fill
/// colour is recorded as its fill, and an empty box records nothing, as on the screen.
/// Point lists use the 16-bit record forms when every coordinate fits, the 32-bit ones
/// otherwise. Text arrives as UTF-8 and is written as EXTTEXTOUTW in UTF-16 with the advance
/// of every character from the shared text measurement (TextLayout.h), so that a reader using
/// another font keeps the layout.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/EmfObjectSlots.h"
#include "platform/graphics/EmfPlayer.h"
#include "platform/graphics/EmfWriter.h"
#include "platform/graphics/GdiObject.h"
#include "platform/graphics/MetafileOptions.h"

/// The recorder behind TMetafileCanvas: see the file's description.
class TEmfRecorder : public TDeviceContext {
 public:
  /// A recording of a width x height pixel picture; sizes below 1 count as 1 for the header.
  TEmfRecorder(std::int32_t width, std::int32_t height,
               const TMetafileOptions& options = TMetafileOptions());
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
  /// The options the recording was made with.
  const TMetafileOptions& Options() const { return Options_; }

  void ObjectDeleted(const TGdiObject& object) override;

  /// Longest run of UTF-16 units written in one EXTTEXTOUTW record; longer texts are split
  /// into consecutive records (never inside a surrogate pair).
  static constexpr std::size_t MaxTextRun = 8192;
  /// Most points in one polyline of a recording with sharp lines (LibreOffice draws at most
  /// 65535); a longer run of lines continues in the next record.
  static constexpr std::size_t MaxRunPoints = 16384;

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
  /// Objects.
  std::uint32_t AllocateSlot();
  std::uint32_t SelectorFor(const TGdiObject& object);
  void SyncSelection(TGdiObjectKind kind);
  /// Selects a table index or stock object unless the player has it selected already.
  void SelectInPlayer(TGdiObjectKind kind, std::uint32_t selector);
  void SyncPosition(TPoint from);
  void ReleasePendingDeletes();
  void WriteDelete(std::uint32_t index);
  void MoveOff(std::uint32_t index);

  /// Drawing helpers.
  void FillBackground(std::span<const TPoint> corners, TColor color);
  void WritePatBlt(const TRect& r);
  /// Whether the selected pen draws a solid one-pixel outline in the solid brush's colour.
  bool OutlineMatchesFill() const;
  void RecordOutlinedBox(std::uint32_t type, const TRect& r);
  void WriteBox(std::uint32_t type, const TRect& n);
  void RecordPatternedBox(const TRect& r);
  void WritePatternImage(const TRect& box, const TBrushPattern& pattern);
  TRect VisibleArea() const;
  /// A point-list record; `fillOnly` for a fill whose outline is not drawn.
  void WritePoints(std::uint32_t type16, std::uint32_t type32, std::span<const TPoint> points,
                   bool fillOnly = false);
  void WriteLogicalPoints(std::uint32_t type16, std::uint32_t type32,
                          std::span<const TPoint> logical, std::int64_t l, std::int64_t t,
                          std::int64_t r, std::int64_t b);
  void AddBounds(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b);
  std::int32_t PenHalfWidth() const;
  bool Drawing() const { return !Finished_; }

  /// Sharp lines: coordinates in logical units, the run of lines in progress.
  ///@{
  std::int32_t Logical(std::int64_t pixels) const {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(pixels * Units_, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
  }
  TPoint Logical(TPoint pixel, std::int64_t shift) const;
  /// Logical units from a pixel's corner to the centre of a pen's stroke.
  std::int64_t PenCentre(std::int32_t width) const;
  void SharpLine(TPoint from, TPoint to);
  /// Writes the run of lines in progress, if any, as one polyline.
  void FlushRun() {
    if (!Run_.empty()) WriteRun();
  }
  void WriteRun();
  ///@}

  std::int32_t Width_ = 1;
  std::int32_t Height_ = 1;
  TMetafileOptions Options_;
  std::int32_t Units_ = 1;  ///< logical units per pixel
  bool Finished_ = false;
  plume::emf::TRecordWriter Out_;
  plume::emf::TObjectSlots Slots_;
  std::unordered_map<std::uint64_t, std::uint32_t> Live_;  ///< object id -> slot
  std::vector<std::uint32_t> PendingDeletes_;  ///< deleted objects a saved state still selects
  plume::emf::TPlayerModel Player_;

  std::vector<TPoint> Run_;    ///< pixel positions of the run of lines in progress
  std::uint64_t RunPen_ = 0;   ///< the id of the pen the run is drawn with
  std::int32_t RunWidth_ = 1;  ///< and its width

  bool HaveInk_ = false;
  std::int64_t InkLeft_ = 0, InkTop_ = 0, InkRight_ = 0, InkBottom_ = 0;
};
