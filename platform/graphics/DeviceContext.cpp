#include "platform/graphics/DeviceContext.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/PixelMath.h"
#include "platform/graphics/LongWords.h"
#include "platform/graphics/NeverDestroyed.h"
#include "platform/graphics/ShardedTable.h"
#include "platform/graphics/TextLayout.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

// The registry of live contexts, for IsLive. Never destroyed, so that contexts destroyed
// during program exit can still unregister.
TShardedTable<TDeviceContext, std::uint64_t>& Registry() {  // context -> serial
  static TNeverDestroyed<TShardedTable<TDeviceContext, std::uint64_t>> registry;
  return registry.Get();
}

std::uint64_t NextSerial() {
  static constinit std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::int32_t Saturate(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

// One output line of DrawText: a byte range of the sanitised text.
struct TLineRange {
  std::size_t Begin = 0;
  std::size_t End = 0;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Byte length of the UTF-8 sequence starting with the (valid) lead byte.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// The x position (pixels from the paragraph's start) of every byte offset of the paragraph
// that begins a character, from the text layout's advances, so that a candidate line's width
// is a difference of two positions and wrapping stays linear in the text's length. A line is
// laid out only so far (LaidOutLength): a longer paragraph is measured on from the first word
// its layout did not hold whole, so that every word of it has its width.
std::vector<std::int64_t> CharacterPositions(const TLogFont& font, std::string_view paragraph) {
  std::vector<std::int64_t> position(paragraph.size() + 1, 0);
  std::u16string utf16;
  std::size_t start = 0;  // of the part measured next
  while (true) {
    const std::string_view part = paragraph.substr(start);
    const std::vector<std::int32_t> advances = TextAdvances(font, part, utf16);
    std::int64_t x = position[start];
    std::size_t unit = 0;
    std::size_t i = 0;
    while (i < part.size()) {
      const std::size_t length = std::min(SequenceLength((unsigned char)part[i]), part.size() - i);
      const std::size_t units = length == 4 ? 2 : 1;
      position[start + i] = x;
      for (std::size_t k = 0; k < units && unit < advances.size(); ++k) x += advances[unit++];
      for (std::size_t k = 1; k < length; ++k) position[start + i + k] = x;
      i += length;
    }
    position[paragraph.size()] = x;
    const std::size_t held = LaidOutLength(font, part);
    if (held >= part.size()) break;
    // The word the layout ended in starts the next part; a word longer than the whole layout
    // keeps the width the layout gave it, and the part after it starts at its end.
    std::size_t next = held;
    while (next > 0 && !IsBlank(part[next - 1])) --next;
    if (next == 0) {
      next = held;
      while (next < part.size() && !IsBlank(part[next])) ++next;
      if (next == part.size()) break;
    }
    start += next;
  }
  return position;
}

// Greedy word wrap of one paragraph [begin, end) of text to maxWidth: breaks at blanks only;
// a word wider than maxWidth stays alone on its line. The blanks at a break are dropped.
void WrapParagraph(const TLogFont& font, std::string_view text, std::size_t begin, std::size_t end,
                   std::int64_t maxWidth, std::vector<TLineRange>& lines) {
  const std::string_view paragraph = text.substr(begin, end - begin);
  // Measured only once a second word asks where the first ends: a paragraph of one word is
  // one line, however wide.
  std::vector<std::int64_t> x;
  std::size_t lineStart = 0;  // offsets within the paragraph
  std::size_t lineEnd = 0;
  bool lineHasWord = false;
  std::size_t i = 0;
  while (i < paragraph.size()) {
    std::size_t wordStart = i;
    while (wordStart < paragraph.size() && IsBlank(paragraph[wordStart])) ++wordStart;
    if (wordStart == paragraph.size()) break;
    std::size_t wordEnd = wordStart;
    while (wordEnd < paragraph.size() && !IsBlank(paragraph[wordEnd])) ++wordEnd;
    if (lineHasWord && x.empty()) x = CharacterPositions(font, paragraph);
    if (lineHasWord && x[wordEnd] - x[lineStart] > maxWidth) {
      lines.push_back({begin + lineStart, begin + lineEnd});
      lineStart = wordStart;
    }
    lineEnd = wordEnd;
    lineHasWord = true;
    i = wordEnd;
  }
  // The paragraph's last line keeps its text as it stands (trailing blanks included).
  lines.push_back({begin + lineStart, end});
}

// Splits at CR LF, CR and LF (unless DT_SINGLELINE) and wraps each paragraph with
// DT_WORDBREAK. An empty text gives no lines; a text ending with a line break gives an empty
// last line.
std::vector<TLineRange> BreakLines(const TLogFont& font, std::string_view text,
                                   std::uint32_t format, std::int64_t maxWidth) {
  std::vector<TLineRange> lines;
  if (text.empty()) return lines;
  if ((format & DT_SINGLELINE) != 0) {
    lines.push_back({0, text.size()});
    return lines;
  }
  const bool wrap = (format & DT_WORDBREAK) != 0;
  std::size_t begin = 0;
  while (true) {
    std::size_t end = begin;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    if (wrap) {
      WrapParagraph(font, text, begin, end, maxWidth, lines);
    } else {
      lines.push_back({begin, end});
    }
    if (end == text.size()) break;
    begin = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

}  // namespace

TDeviceContext::TDeviceContext()
    : Serial_(NextSerial()), Link_(std::make_shared<TObjectUserLink>(this)) {
  // Every device context measures text sooner or later: the font configuration is read in the
  // background while the caller prepares its drawing. First, so that nothing is registered yet
  // should it fail.
  PrepareText();
  Selected_[std::size_t(TGdiObjectKind::Pen)] = GetStockObject(TStockObject::BlackPen);
  Selected_[std::size_t(TGdiObjectKind::Brush)] = GetStockObject(TStockObject::WhiteBrush);
  Selected_[std::size_t(TGdiObjectKind::Font)] = GetStockObject(TStockObject::DefaultFont);
  Registry().With(this, [this](auto& live) { live.emplace(this, Serial_); });
}

TDeviceContext::~TDeviceContext() {
  StopObjectNotices();
  for (HGDIOBJ selected : Selected_) ReleaseGdiObject(selected);
  Registry().With(this, [this](auto& live) { live.erase(this); });
}

void TDeviceContext::StopObjectNotices() {
  std::lock_guard guard(Link_->Lock);
  Link_->Context.store(nullptr, std::memory_order_release);
}

bool TDeviceContext::IsLive(const TDeviceContext* dc, std::uint64_t serial) {
  if (dc == nullptr) return false;
  return Registry().With(dc, [dc, serial](auto& live) {
    auto it = live.find(dc);
    return it != live.end() && it->second == serial;
  });
}

void TDeviceContext::NotifyObjectDeleted(const TGdiObject& object, const TObjectUsers& users) {
  for (const std::shared_ptr<TObjectUserLink>& link : users) {
    std::lock_guard guard(link->Lock);
    if (TDeviceContext* dc = link->Context.load(std::memory_order_acquire)) {
      dc->ObjectDeleted(object);
    }
  }
}

HGDIOBJ TDeviceContext::SelectObject(HGDIOBJ object) {
  // Counts the selection first: this also proves the handle live before it is read.
  if (!AcquireGdiObject(object, Link_)) return nullptr;
  const auto kind = std::size_t(object->Kind());
  HGDIOBJ previous = Selected_[kind];
  Selected_[kind] = object;
  ReleaseGdiObject(previous);
  DoSelect(*object);
  return previous;
}

HGDIOBJ TDeviceContext::SelectedObject(TGdiObjectKind kind) const {
  const auto index = std::size_t(kind);
  return index < std::size(Selected_) ? Selected_[index] : nullptr;
}

const TLogPen& TDeviceContext::Pen() const {
  return Selected_[std::size_t(TGdiObjectKind::Pen)]->Pen();
}

const TLogBrush& TDeviceContext::Brush() const {
  return Selected_[std::size_t(TGdiObjectKind::Brush)]->Brush();
}

const TLogFont& TDeviceContext::Font() const {
  return Selected_[std::size_t(TGdiObjectKind::Font)]->Font();
}

int TDeviceContext::SetBkMode(int mode) {
  // Like GDI: an unknown mode is refused with 0 and changes nothing.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  const int previous = BkMode_;
  BkMode_ = mode;
  DoBkMode(mode);
  return previous;
}

TColor TDeviceContext::SetBkColor(TColor color) {
  const TColor previous = BkColor_;
  BkColor_ = color;
  DoBkColor(color);
  return previous;
}

TColor TDeviceContext::SetTextColor(TColor color) {
  const TColor previous = TextColor_;
  TextColor_ = color;
  DoTextColor(color);
  return previous;
}

void TDeviceContext::MoveTo(std::int32_t x, std::int32_t y) {
  Position_ = TPoint{x, y};
  DoMoveTo(Position_);
}

void TDeviceContext::LineTo(std::int32_t x, std::int32_t y) {
  const TPoint from = Position_;
  Position_ = TPoint{x, y};
  DoLine(from, Position_);
}

void TDeviceContext::PolylineF(std::span<const TPointF> points) {
  if (points.empty()) return;
  if (KeepsSubpixel()) {
    DoPolylineF(points);
    Position_ = TPoint{RoundToInt(points.back().X), RoundToInt(points.back().Y)};
    return;
  }
  TDeviceContext::DoPolylineF(points);
}

void TDeviceContext::DoPolylineF(std::span<const TPointF> points) {
  MoveTo(RoundToInt(points[0].X), RoundToInt(points[0].Y));
  for (std::size_t i = 1; i < points.size(); ++i) {
    LineTo(RoundToInt(points[i].X), RoundToInt(points[i].Y));
  }
}

void TDeviceContext::Rectangle(const TRect& r) {
  DoRectangle(NormalizedRect(r));
}

void TDeviceContext::Ellipse(const TRect& r) {
  DoEllipse(NormalizedRect(r));
}

void TDeviceContext::Polygon(std::span<const TPoint> points) {
  // Fewer than two points enclose nothing and have no outline.
  if (points.size() < 2) return;
  DoPolygon(points);
}

void TDeviceContext::FillRect(const TRect& r) {
  DoFillRect(NormalizedRect(r));
}

void TDeviceContext::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  const std::string valid = SanitizeUtf8(LaidOutPart(text));
  DoTextOut(x, y, valid);
}

TSize TDeviceContext::TextExtent(std::string_view text) {
  return MeasureText(Font(), text);
}

std::int32_t TDeviceContext::DrawText(std::string_view text, TRect& r, std::uint32_t format) {
  std::string shortened;
  const std::string valid = SanitizeUtf8(WithShortWords(text, shortened));
  const std::string_view all(valid);
  const TRect box = NormalizedRect(r);
  // A copy: a surface's handlers may not change the selection, but the font must stay put
  // for the whole call in any case.
  const TLogFont font = Font();
  const std::int64_t lineHeight = GetTextMetrics(font).Height;
  const std::int64_t boxWidth = std::int64_t(box.Right) - box.Left;
  const std::vector<TLineRange> lines = BreakLines(font, all, format, boxWidth);
  const std::int64_t height = std::int64_t(lines.size()) * lineHeight;
  const bool singleLine = (format & DT_SINGLELINE) != 0;

  if ((format & DT_CALCRECT) != 0) {
    std::int64_t widest = 0;
    for (const TLineRange& line : lines) {
      widest = std::max<std::int64_t>(
          widest, MeasureText(font, all.substr(line.Begin, line.End - line.Begin)).cx);
    }
    r = box;
    r.Bottom = Saturate(std::int64_t(box.Top) + height);
    if (widest > boxWidth) r.Right = Saturate(std::int64_t(box.Left) + widest);
    return Saturate(height);
  }

  const bool clip = (format & DT_NOCLIP) == 0;
  if (clip) PushClip(box);
  // Pops the clip pushed above (a no-op guard object when nothing was pushed).
  struct TPop {
    TDeviceContext* Dc;
    ~TPop() {
      if (Dc != nullptr) Dc->PopClip();
    }
  } pop{clip ? this : nullptr};

  std::int64_t top = box.Top;
  if (singleLine && (format & DT_VCENTER) != 0) {
    top = box.Top + (std::int64_t(box.Bottom) - box.Top - lineHeight) / 2;
  } else if (singleLine && (format & DT_BOTTOM) != 0) {
    top = std::int64_t(box.Bottom) - lineHeight;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::int64_t y = top + std::int64_t(i) * lineHeight;
    // Lines wholly outside the clip draw nothing; skipping them keeps long texts cheap.
    if (clip && y >= box.Bottom) break;
    if (clip && y + lineHeight <= box.Top) continue;
    const std::string_view line = all.substr(lines[i].Begin, lines[i].End - lines[i].Begin);
    if (line.empty()) continue;
    std::int64_t x = box.Left;
    if ((format & (DT_CENTER | DT_RIGHT)) != 0) {
      const std::int64_t width = MeasureText(font, line).cx;
      if ((format & DT_CENTER) != 0) {
        x = box.Left + (boxWidth - width) / 2;
      } else {
        x = std::int64_t(box.Right) - width;
      }
    }
    DoTextOut(Saturate(x), Saturate(y), line);
  }
  return Saturate(height);
}

void TDeviceContext::ObjectDeleted(const TGdiObject&) {}
void TDeviceContext::DoSelect(const TGdiObject&) {}
void TDeviceContext::DoBkMode(int) {}
void TDeviceContext::DoBkColor(TColor) {}
void TDeviceContext::DoTextColor(TColor) {}
void TDeviceContext::DoMoveTo(TPoint) {}

void TDeviceContext::DoBeginGroup(std::string_view /*name*/) {}

void TDeviceContext::DoEndGroup() {}
