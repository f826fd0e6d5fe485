/*
 * Turns drawing calls into SVG markup, gathered in Out_ and handed to a byte sink in pieces, so a
 * large drawing need not be held whole. Fill and Stroke hold one element back, so that an outline
 * can join the fill beneath it or a solid line the one before it; the other drawing calls write
 * that element first, which keeps the painting order. Open_ records the nesting of clips and
 * groups so that their tags close in order. Finish must come last: it writes what is held back and
 * the closing tags, and drawing calls after it do nothing.
 */
#include "platform/graphics/SvgWriter.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/SvgText.h"
#include "platform/graphics/TextLayout.h"

namespace {

// The buffer is handed to the sink once it holds this much.
constexpr std::size_t kFlushSize = std::size_t(1) << 16;
// Patterns remembered for reuse; a program drawing ever new ones starts afresh after these.
constexpr std::size_t kMaxPatterns = 256;
// Paths longer than this are written when they come instead of waiting to join the next one.
constexpr std::size_t kMaxPendingElements = 4096;
// The font the root element sets for its text: Arial 8 points, as the chart's axes use it.
constexpr std::string_view kDefaultFamily = "Liberation Sans";
constexpr double kDefaultFontSize = 11;

// False makes the fill fall back to its plain colour. The sides are tested before they are
// multiplied, as a negative one would turn into a huge size_t.
bool ValidPattern(const TBrushPattern* p) {
  return p != nullptr && p->Width > 0 && p->Height > 0 &&
         p->Pixels.size() == std::size_t(p->Width) * std::size_t(p->Height);
}

void AppendAttribute(std::string& out, std::string_view name, double v) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendSvgNumber(out, v);
  out += '"';
}

void AppendPair(std::string& out, double x, double y) {
  AppendSvgNumber(out, x);
  out += ' ';
  AppendSvgNumber(out, y);
}

// The id for a group's name: letters, digits, '-' and '_' and any non-ASCII character kept,
// every other run of characters one '-'.
std::string IdOf(std::string_view name) {
  // "CPU load (%)" becomes "series-CPU-load": the space after "load" gives a '-', the three signs
  // after it add none because one is already there, and the trailing '-' is removed. A name with
  // nothing to keep, such as "%%", becomes "series-unnamed".
  std::string id = "series-";
  const std::size_t base = id.size();
  for (const char c : name) {
    const auto u = (unsigned char)c;
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || u >= 0x80;
    if (kept) {
      id += c;
    } else if (id.size() > base && id.back() != '-') {
      id += '-';
    }
  }
  while (id.size() > base && id.back() == '-') id.pop_back();
  if (id.size() == base) id += "unnamed";
  return id;
}

}  // namespace

// Writes the head of the document into the buffer; the sink is not called yet. Sides below 1 are
// raised to 1, so the viewBox is never empty.
TSvgWriter::TSvgWriter(std::int32_t width, std::int32_t height, std::string_view title,
                       std::string_view description, TByteSink sink)
    : Width_(std::max(width, 1)), Height_(std::max(height, 1)), Sink_(std::move(sink)) {
  const std::string w = std::to_string(Width_), h = std::to_string(Height_);
  Out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  Out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "px\" height=\"" + h +
          "px\" viewBox=\"0 0 " + w + ' ' + h + "\" role=\"img\"";
  // The attribute may name only the elements written below, so each id depends on the same test as
  // its element.
  if (!title.empty() || !description.empty()) {
    Out_ += " aria-labelledby=\"";
    if (!title.empty()) Out_ += "chart-title";
    if (!title.empty() && !description.empty()) Out_ += ' ';
    if (!description.empty()) Out_ += "chart-desc";
    Out_ += '"';
  }
  // Cairo's miter limit, so that joins look as they do in the other formats; the text
  // defaults are those of the chart's own font, so most text elements need not repeat them.
  Out_ += " fill=\"none\" stroke-miterlimit=\"10\" xml:space=\"preserve\" font-family=\"";
  Out_ += SvgFontFamilies(kDefaultFamily);
  Out_ += "\" font-size=\"";
  AppendSvgNumber(Out_, kDefaultFontSize);
  Out_ += "\">\n";
  if (!title.empty()) {
    Out_ += "<title id=\"chart-title\">";
    // AppendSvgText decodes without checking and relies on valid UTF-8, so the caller's text is
    // repaired first.
    AppendSvgText(Out_, SanitizeUtf8(title));
    Out_ += "</title>\n";
  }
  if (!description.empty()) {
    Out_ += "<desc id=\"chart-desc\">";
    AppendSvgText(Out_, SanitizeUtf8(description));
    Out_ += "</desc>\n";
  }
}

// Does not call Finish: text still in the buffer is dropped and the closing tags are not written
// unless the owner called it before.
TSvgWriter::~TSvgWriter() = default;

// Once the sink has returned false it is not called again. The buffer is emptied all the same, so
// drawing on after a failure does not use ever more memory.
void TSvgWriter::Flush() {
  if (Out_.empty()) return;
  if (!Failed_ && !Sink_(Out_)) Failed_ = true;
  Out_.clear();
}

void TSvgWriter::Finish() {
  if (Finished_) return;
  // The held element belongs inside the groups still open, so it is written before their end tags.
  WritePending();
  while (!Open_.empty()) {
    Out_ += "</g>\n";
    Open_.pop_back();
  }
  Out_ += "</svg>\n";
  Finished_ = true;
  Flush();
}

namespace {

// A coordinate in hundredths of a unit, the precision the document is written in; huge and
// non-finite values are held to a range every reader takes.
std::int64_t Hundredths(double v) {
  if (!std::isfinite(v)) return 0;
  // The result is at most 10^14 in size, so the sums and differences AppendPathData takes of such
  // values stay far within 64 bits.
  return std::llrint(std::clamp(v, -1e12, 1e12) * 100);
}

// Whole-number arithmetic keeps the text exact: 1250 gives "12.5", 1205 gives "12.05" and -5 gives
// "-0.05". The sign is written apart because -5 / 100 is 0 and would lose it.
void AppendHundredths(std::string& out, std::int64_t v) {
  if (v < 0) {
    out += '-';
    v = -v;
  }
  out += std::to_string(v / 100);
  const auto frac = int(v % 100);
  if (frac != 0) {
    out += '.';
    out += char('0' + frac / 10);
    if (frac % 10 != 0) out += char('0' + frac % 10);
  }
}

// The number of characters AppendHundredths writes for v; the two must change together, or the
// choice between absolute and relative is no longer the shorter one. For 1250 it counts 2 for ".5"
// and 2 for "12", 4 in all.
std::size_t HundredthsLength(std::int64_t v) {
  std::size_t n = v < 0 ? 1 : 0;
  v = v < 0 ? -v : v;
  const auto frac = v % 100;
  n += frac == 0 ? 0 : frac % 10 == 0 ? 2 : 3;
  for (v /= 100; v >= 10; v /= 10) ++n;
  return n + 1;
}

}  // namespace

// Each piece absolute or relative, whichever is shorter, the relative ones measured from the
// written (rounded) position so that they add up exactly; a command repeated needs no letter,
// and horizontal or vertical lines take one number.
void TSvgWriter::AppendPathData(const TVectorPath& path) {
  const auto& e = path.Elements();
  // Zero means nothing is written yet, which makes the first move absolute.
  char last = 0;                                // the command in force
  std::int64_t cx = 0, cy = 0, sx = 0, sy = 0;  // the pen and the figure's start
  const auto command = [&](char c) {
    if (last != c) {
      Out_ += c;
    } else {
      Out_ += ' ';
    }
    // Number pairs that follow a move are read as lines, so a line of the same kind after it needs
    // no letter.
    last = c == 'M' ? 'L' : c == 'm' ? 'l' : c;
  };
  const auto pair = [&](std::int64_t x, std::int64_t y) {
    AppendHundredths(Out_, x);
    // A minus sign separates the numbers by itself.
    if (y >= 0) Out_ += ' ';
    AppendHundredths(Out_, y);
  };
  // From (100, 50) to (103.5, 50) the relative "3.5" is shorter than "103.5", so "h3.5" is
  // written. A line of no length goes to the last branch and is kept, as a pair of numbers.
  const auto lineTo = [&](std::int64_t x, std::int64_t y) {
    const std::int64_t dx = x - cx, dy = y - cy;
    if (dy == 0 && dx != 0) {
      const bool rel = HundredthsLength(dx) < HundredthsLength(x);
      command(rel ? 'h' : 'H');
      AppendHundredths(Out_, rel ? dx : x);
    } else if (dx == 0 && dy != 0) {
      const bool rel = HundredthsLength(dy) < HundredthsLength(y);
      command(rel ? 'v' : 'V');
      AppendHundredths(Out_, rel ? dy : y);
    } else {
      const bool rel =
          HundredthsLength(dx) + HundredthsLength(dy) < HundredthsLength(x) + HundredthsLength(y);
      command(rel ? 'l' : 'L');
      rel ? pair(dx, dy) : pair(x, y);
    }
    cx = x;
    cy = y;
  };
  const auto moveTo = [&](std::int64_t x, std::int64_t y) {
    const bool rel = last != 0 && HundredthsLength(x - cx) + HundredthsLength(y - cy) <
                                      HundredthsLength(x) + HundredthsLength(y);
    // The letter is written even after another move, since a bare pair there would be read as a
    // line.
    Out_ += rel ? 'm' : 'M';
    last = rel ? 'l' : 'L';
    rel ? pair(x - cx, y - cy) : pair(x, y);
    cx = sx = x;
    cy = sy = y;
  };
  for (std::size_t i = 0; i < e.size(); ++i) {
    // Safe between two elements: the sink gets the bytes in order, and the path's state is in
    // local variables, not in the buffer.
    if (Out_.size() >= kFlushSize) Flush();  // a long path streams as well
    const std::int64_t x = Hundredths(e[i].X), y = Hundredths(e[i].Y);
    switch (e[i].Op) {
      case TVectorPath::opMove:
        moveTo(x, y);
        break;
      case TVectorPath::opLine:
        lineTo(x, y);
        break;
      case TVectorPath::opClose:
        Out_ += 'Z';
        last = 'Z';
        // Closing takes the pen back to the figure's start, and the next relative piece is
        // measured from there.
        cx = sx;
        cy = sy;
        break;
      case TVectorPath::opRect:
        // A rectangle takes two elements, its corner and then its size; one without the second is
        // skipped. Z draws the fourth side and returns to the corner, where moveTo has already
        // left the pen.
        if (i + 1 < e.size()) {
          const std::int64_t w = Hundredths(e[i + 1].X), h = Hundredths(e[i + 1].Y);
          moveTo(x, y);
          Out_ += 'h';
          AppendHundredths(Out_, w);
          Out_ += 'v';
          AppendHundredths(Out_, h);
          Out_ += 'h';
          AppendHundredths(Out_, -w);
          Out_ += 'Z';
          last = 'Z';
        }
        ++i;
        break;
      case TVectorPath::opEllipse:
        if (i + 1 < e.size()) {
          // Two half turns from the rightmost point, left and back again, because an arc that ends
          // where it starts is not drawn. The rotation is 0, and both halves sweep the same way to
          // make a full outline.
          const std::int64_t rx = Hundredths(e[i + 1].X), ry = Hundredths(e[i + 1].Y);
          moveTo(x + rx, y);
          for (const std::int64_t dx : {-2 * rx, 2 * rx}) {
            Out_ += 'a';
            pair(rx, ry);
            Out_ += " 0 1 0 ";
            pair(dx, 0);
          }
          Out_ += 'Z';
          last = 'Z';
        }
        ++i;
        break;
      case TVectorPath::opSize:
        break;
    }
  }
}

// A lone rectangle or ellipse as its own element, anything else as a path; the attributes
// for paint follow.
void TSvgWriter::AppendShape(const TVectorPath& path) {
  // Leaves the tag open: the caller adds the paint attributes and the closing "/>". A path of
  // exactly two elements is one shape; with more, even several rectangles share one path.
  const auto& e = path.Elements();
  if (e.size() == 2 && e[0].Op == TVectorPath::opRect) {
    Out_ += "<rect";
    AppendAttribute(Out_, "x", e[0].X);
    AppendAttribute(Out_, "y", e[0].Y);
    AppendAttribute(Out_, "width", e[1].X);
    AppendAttribute(Out_, "height", e[1].Y);
  } else if (e.size() == 2 && e[0].Op == TVectorPath::opEllipse) {
    Out_ += "<ellipse";
    AppendAttribute(Out_, "cx", e[0].X);
    AppendAttribute(Out_, "cy", e[0].Y);
    AppendAttribute(Out_, "rx", e[1].X);
    AppendAttribute(Out_, "ry", e[1].Y);
  } else {
    Out_ += "<path d=\"";
    AppendPathData(path);
    Out_ += '"';
  }
}

// The tile: its most frequent colour as the background, then one path per other colour of
// unit-high runs.
std::size_t TSvgWriter::PatternId(const std::shared_ptr<const TBrushPattern>& pattern) {
  // The pointer is compared first as the cheap test, then the pixels, so that equal patterns in
  // separate objects share one definition. The caller must have checked the pattern with
  // ValidPattern, as it is dereferenced here.
  for (const TPatternId& p : Patterns_) {
    if (p.Pattern == pattern || *p.Pattern == *pattern) return p.Id;
  }
  if (Patterns_.size() >= kMaxPatterns) Patterns_.clear();
  const std::size_t id = Patterns_.empty() ? 1 : Patterns_.back().Id + 1;
  Patterns_.push_back({pattern, id});
  const TBrushPattern& p = *pattern;
  const std::vector<TColor> colours = plume::ColoursByFrequency(p);
  Out_ += "<defs><pattern id=\"hatch-" + std::to_string(id) + "\" width=\"" +
          std::to_string(p.Width) + "\" height=\"" + std::to_string(p.Height) +
          "\" patternUnits=\"userSpaceOnUse\"><rect width=\"" + std::to_string(p.Width) +
          "\" height=\"" + std::to_string(p.Height) + "\" fill=\"";
  // A valid pattern has at least one pixel, so there is a first colour. Painting the commonest one
  // as the background leaves the fewest pixels to the paths.
  AppendSvgColor(Out_, colours[0]);
  Out_ += "\"/>";
  for (std::size_t k = 1; k < colours.size(); ++k) {
    const TColor colour = colours[k];
    Out_ += "<path fill=\"";
    AppendSvgColor(Out_, colour);
    Out_ += "\" d=\"";
    plume::ForEachRunOf(p, colour, [this](std::int32_t x, std::int32_t y, std::int32_t length) {
      Out_ += 'M' + std::to_string(x) + ' ' + std::to_string(y) + 'h' + std::to_string(length) +
              "v1h-" + std::to_string(length) + 'Z';
    });
    Out_ += "\"/>";
  }
  Out_ += "</pattern></defs>\n";
  return id;
}

void TSvgWriter::AppendFill(const TVectorFill& fill) {
  Out_ += " fill=\"";
  if (ValidPattern(fill.Pattern.get())) {
    // The caller has already had PatternId define this pattern, so the call here only looks it up.
    // Without that, the definition would land inside the tag being written.
    Out_ += "url(#hatch-" + std::to_string(PatternId(fill.Pattern)) + ')';
  } else {
    AppendSvgColor(Out_, fill.Color);
  }
  Out_ += '"';
  // SVG fills by the nonzero rule by default, so only the other rule is named.
  if (fill.EvenOdd) Out_ += " fill-rule=\"evenodd\"";
}

void TSvgWriter::AppendStroke(const TVectorStroke& stroke) {
  Out_ += " stroke=\"";
  AppendSvgColor(Out_, stroke.Color);
  Out_ += '"';
  // A width of 1 is the SVG default and is left out.
  if (stroke.Width != 1) AppendAttribute(Out_, "stroke-width", stroke.Width);
  // No dash length means a solid line, whatever the dot fields hold. A dash of 6, a gap of 3, a
  // dot of 1 and a gap of 3 give "6 3 1 3".
  if (stroke.DashOn > 0) {
    Out_ += " stroke-dasharray=\"";
    AppendPair(Out_, stroke.DashOn, stroke.DashOff);
    if (stroke.DotOn > 0) {
      Out_ += ' ';
      AppendPair(Out_, stroke.DotOn, stroke.DotOff);
    }
    Out_ += '"';
  }
}

// Writes the element held back, if there is one. A method that adds markup calls this first, or
// its output would end up beneath an element drawn earlier.
void TSvgWriter::WritePending() {
  if (Pending_ == pkNone) return;
  const TPendingKind kind = Pending_;
  Pending_ = pkNone;
  // A pattern's <defs> goes before the element that uses it.
  if (kind == pkFill && ValidPattern(PendingFill_.Pattern.get())) PatternId(PendingFill_.Pattern);
  AppendShape(PendingPath_);
  if (kind == pkFill) {
    AppendFill(PendingFill_);
  } else {
    AppendStroke(PendingStroke_);
  }
  Out_ += "/>\n";
  if (Out_.size() >= kFlushSize) Flush();
}

// The fill is copied and waits, since a Stroke that comes next with a matching outline can share
// its element.
void TSvgWriter::Fill(const TVectorPath& path, const TVectorFill& fill) {
  if (Finished_ || path.Empty()) return;
  WritePending();
  Pending_ = pkFill;
  PendingPath_ = path;
  PendingFill_ = fill;
}

namespace {

bool SamePath(const TVectorPath& a, const TVectorPath& b) {
  const auto& x = a.Elements();
  const auto& y = b.Elements();
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The comparison is exact; a small difference, or a NaN, only costs a separate element for the
    // outline.
    if (x[i].Op != y[i].Op || x[i].X != y[i].X || x[i].Y != y[i].Y) return false;
  }
  return true;
}

// Whether `inner` is the rectangle `outer` less half the stroke width on every side: the box
// filled and outlined in one element covers what the fill and the outline cover.
bool Inset(const TVectorPath& outer, const TVectorPath& inner, double width) {
  const auto& o = outer.Elements();
  const auto& i = inner.Elements();
  if (o.size() != 2 || i.size() != 2 || o[0].Op != i[0].Op) return false;
  // With a stroke 2 wide, a 20 x 20 box at (10, 10) matches an 18 x 18 one at (11, 11): the
  // outline reaches 1 beyond the inner box on each side, back to the outer edge.
  const double h = width / 2;
  if (o[0].Op == TVectorPath::opRect) {
    return i[0].X == o[0].X + h && i[0].Y == o[0].Y + h && i[1].X == o[1].X - width &&
           i[1].Y == o[1].Y - width && i[1].X > 0 && i[1].Y > 0;
  }
  // The second element of an ellipse holds radii, so each is smaller by half the width, not by the
  // whole width as a rectangle's sides are.
  return o[0].Op == TVectorPath::opEllipse && i[0].X == o[0].X && i[0].Y == o[0].Y &&
         i[1].X == o[1].X - h && i[1].Y == o[1].Y - h && i[1].X > 0 && i[1].Y > 0;
}

}  // namespace

// Tries three ways in turn: to share the element of a waiting fill, to join a waiting stroke, or
// else to write what waits and then hold this stroke back or write it at once.
void TSvgWriter::Stroke(const TVectorPath& path, const TVectorStroke& stroke) {
  if (Finished_ || path.Empty()) return;
  if (Pending_ == pkFill &&
      (SamePath(PendingPath_, path) || Inset(PendingPath_, path, stroke.Width))) {
    Pending_ = pkNone;
    // Defines the pattern before the shape's tag is opened, as WritePending does.
    if (ValidPattern(PendingFill_.Pattern.get())) PatternId(PendingFill_.Pattern);
    // The stroke's path is written and not the fill's, because for an inset box the outline has to
    // stay where it was asked for.
    AppendShape(path);
    AppendFill(PendingFill_);
    AppendStroke(stroke);
    Out_ += "/>\n";
    if (Out_.size() >= kFlushSize) Flush();
    return;
  }
  // Solid lines of one colour and width look the same in one path: nothing was drawn between them,
  // and the colour has no opacity that would show where they overlap.
  if (Pending_ == pkStroke && stroke.DashOn == 0 && PendingStroke_.DashOn == 0 &&
      stroke.Color == PendingStroke_.Color && stroke.Width == PendingStroke_.Width) {
    const auto& e = path.Elements();
    for (std::size_t i = 0; i < e.size(); ++i) {
      switch (e[i].Op) {
        case TVectorPath::opMove:
          PendingPath_.MoveTo(e[i].X, e[i].Y);
          break;
        case TVectorPath::opLine:
          PendingPath_.LineTo(e[i].X, e[i].Y);
          break;
        case TVectorPath::opClose:
          PendingPath_.Close();
          break;
        case TVectorPath::opRect:
        case TVectorPath::opEllipse:
          // The second element, with the size or the radii, is read together with the first and
          // then skipped, so it is not taken for a piece of its own.
          if (i + 1 < e.size()) {
            if (e[i].Op == TVectorPath::opRect) {
              PendingPath_.Rect(e[i].X, e[i].Y, e[i + 1].X, e[i + 1].Y);
            } else {
              PendingPath_.Ellipse(e[i].X, e[i].Y, e[i + 1].X, e[i + 1].Y);
            }
          }
          ++i;
          break;
        case TVectorPath::opSize:
          break;
      }
    }
    return;
  }
  WritePending();
  if (path.Elements().size() > kMaxPendingElements) {
    // A long line is written at once, not copied to wait for company.
    AppendShape(path);
    AppendStroke(stroke);
    Out_ += "/>\n";
    if (Out_.size() >= kFlushSize) Flush();
    return;
  }
  Pending_ = pkStroke;
  PendingPath_ = path;
  PendingStroke_ = stroke;
}

void TSvgWriter::Text(const TVectorText& text) {
  if (Finished_) return;
  WritePending();
  // The font must not be null.
  const TLogFont& font = *text.Font;
  if (text.Opaque) {
    // The extent is that of the unturned text; the box is then turned about the same corner as the
    // text, so that it lies behind it.
    const TSize extent = MeasureText(font, text.Utf8);
    Out_ += "<rect";
    AppendAttribute(Out_, "x", text.X);
    AppendAttribute(Out_, "y", text.Y);
    AppendAttribute(Out_, "width", extent.cx);
    AppendAttribute(Out_, "height", extent.cy);
    if (font.Escapement % 3600 != 0) {
      Out_ += " transform=\"rotate(";
      // Escapement counts tenths of a degree counter-clockwise while SVG turns clockwise, hence
      // the sign: 900 gives rotate(-90 ...).
      AppendSvgNumber(Out_, -double(font.Escapement) / 10);
      Out_ += ' ' + std::to_string(text.X) + ' ' + std::to_string(text.Y) + ")\"";
    }
    Out_ += " fill=\"";
    AppendSvgColor(Out_, text.Background);
    Out_ += "\"/>\n";
  }
  // Taken after the background box, so that the line break is added only when a text element was
  // really written; a text wholly off the page adds none.
  const std::size_t before = Out_.size();
  // These defaults must match the font set on the root element by the constructor, because a text
  // element leaves out whatever equals them.
  AppendSvgTextElement(Out_, text.X, text.Y, text.Utf8, font, text.Color, Width_, Height_,
                       {kDefaultFamily, kDefaultFontSize});
  if (Out_.size() != before) Out_ += '\n';
  if (Out_.size() >= kFlushSize) Flush();
}

void TSvgWriter::PushClip(double x, double y, double w, double h) {
  if (Finished_) return;
  WritePending();
  // The counter is raised first, so the ids run from clip-1 and are not used twice within the
  // document.
  const std::string id = "clip-" + std::to_string(++Clips_);
  Out_ += "<clipPath id=\"" + id + "\"><rect";
  AppendAttribute(Out_, "x", x);
  AppendAttribute(Out_, "y", y);
  AppendAttribute(Out_, "width", w);
  AppendAttribute(Out_, "height", h);
  Out_ += "/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
  // In Open_, true stands for a clip and false for a named group; both are closed by the same tag,
  // so only this entry tells them apart.
  Open_.push_back(true);
}

void TSvgWriter::PopClip() {
  if (Finished_) return;
  WritePending();
  // Closes a tag only when the innermost open element is a clip, so a stray call cannot end a
  // named group.
  if (!Open_.empty() && Open_.back()) {
    Out_ += "</g>\n";
    Open_.pop_back();
  } else if (OrphanPops_ > 0) {
    --OrphanPops_;
  }
}

void TSvgWriter::BeginGroup(std::string_view name) {
  if (Finished_) return;
  WritePending();
  const std::string shown = ReaderText(name);
  const std::string base = IdOf(shown);
  std::string id = base;
  // The ids stay in the set after their group ends, as they must differ throughout the document: a
  // second group named "CPU" gets "series-CPU-2", a third "series-CPU-3".
  for (std::size_t n = 2; !GroupIds_.insert(id).second; ++n) id = base + '-' + std::to_string(n);
  Out_ += "<g id=\"";
  AppendSvgText(Out_, id);
  Out_ += "\" class=\"series\"><title>";
  AppendSvgText(Out_, shown);
  Out_ += "</title>\n";
  Open_.push_back(false);
}

// Clips opened within the group and still open end with it.
void TSvgWriter::EndGroup() {
  if (Finished_) return;
  WritePending();
  // Looks for the innermost named group from the end. If none is open, nothing is closed, and
  // clips outside any group stay open.
  const auto group = std::find(Open_.rbegin(), Open_.rend(), false);
  if (group == Open_.rend()) return;
  // The index of the group's own entry. With a clip, a group and a clip open, the search stops one
  // step from the end, so keep is 2 - 1 = 1: two tags are closed and the outer clip remains.
  const std::size_t keep = std::size_t(Open_.rend() - group) - 1;
  OrphanPops_ += Open_.size() - keep - 1;
  while (Open_.size() > keep) {
    Out_ += "</g>\n";
    Open_.pop_back();
  }
}
