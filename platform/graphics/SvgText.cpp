#include "platform/graphics/SvgText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "platform/graphics/TextLayout.h"

namespace {

// The scalar value at text[i] of valid UTF-8, and its length in bytes.
char32_t DecodeValid(std::string_view text, std::size_t i, std::size_t& length) {
  const auto b0 = (unsigned char)text[i];
  length = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  if (i + length > text.size()) {
    length = text.size() - i;
    return 0xFFFD;
  }
  char32_t cp = length == 1 ? b0 : b0 & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | ((unsigned char)text[i + k] & 0x3F);
  return cp;
}

// Characters XML cannot hold (or holds only as a discouraged control): dropped.
bool Dropped(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFFFE || cp == 0xFFFF;
}

// Appends the text escaped for XML content or a quoted attribute; returns the number of
// characters kept and whether one lies beyond the BMP.
std::size_t AppendEscaped(std::string& out, std::string_view text, bool& astral,
                          bool keepLines = false) {
  std::size_t kept = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 1;
    const char32_t cp = DecodeValid(text, i, length);
    if (keepLines && (cp == '\n' || cp == '\t')) {
      out += char(cp);
    } else if (!Dropped(cp)) {
      ++kept;
      astral = astral || cp > 0xFFFF;
      switch (cp) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        default:
          out.append(text.substr(i, length));
      }
    }
    i += length;
  }
  return kept;
}

}  // namespace

std::string SvgFontFamilies(std::string_view family) {
  std::string quoted = "'";
  for (const char c : family) {
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '\'';
  if (family == "Liberation Sans") quoted += ", Arial, Helvetica, sans-serif";
  if (family == "Liberation Serif") quoted += ", 'Times New Roman', Times, serif";
  if (family == "Liberation Mono") quoted += ", 'Courier New', Courier, monospace";
  std::string out;
  bool astral = false;
  AppendEscaped(out, quoted, astral);
  return out;
}

namespace {

// A run of the text element: x of each character (one value for a cluster of several
// characters or one beyond the BMP, which renderers count differently) and its characters.
struct TSegment {
  std::string X;
  std::string Text;
  bool Simple = false;
};

// Whether a box of the cell (left, top, right, bottom from the cell's corner at origin),
// turned about that corner by `degrees` (clockwise on the page), meets the page widened by
// `margin` on each side.
bool OnPage(double left, double top, double right, double bottom, double ox, double oy,
            double degrees, double width, double height, double margin) {
  const double a = degrees * std::numbers::pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const double px : {left, right}) {
    for (const double py : {top, bottom}) {
      const double x = ox + px * c - py * s;
      const double y = oy + px * s + py * c;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  return maxX >= -margin && minX <= width + margin && maxY >= -margin && minY <= height + margin;
}

}  // namespace

void AppendSvgNumber(std::string& out, double v, int decimals) {
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -1e15, 1e15);  // as many digits as the buffer holds
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  std::string_view text(buffer, std::size_t(result.ptr - buffer));
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
  }
  if (text == "-0") text = "0";
  out += text;
}

std::string ReaderText(std::string_view utf8) {
  constexpr std::size_t kMaxReaderText = 4096;
  // Four bytes more decode the last character kept as in the whole text.
  std::string text = SanitizeUtf8(utf8.substr(0, kMaxReaderText + 4));
  if (utf8.size() <= kMaxReaderText) return text;
  std::size_t cut = std::min(text.size(), kMaxReaderText);
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  text += "\xE2\x80\xA6";  // an ellipsis
  return text;
}

void AppendSvgText(std::string& out, std::string_view validUtf8) {
  bool astral = false;
  AppendEscaped(out, validUtf8, astral, true);
}

void AppendSvgColor(std::string& out, TColor color) {
  char fill[16];
  std::snprintf(fill, sizeof fill, "#%02X%02X%02X", unsigned(GetRValue(color)),
                unsigned(GetGValue(color)), unsigned(GetBValue(color)));
  if (fill[1] == fill[2] && fill[3] == fill[4] && fill[5] == fill[6]) {
    fill[2] = fill[3];
    fill[3] = fill[5];
    fill[4] = 0;
  }
  out += fill;
}

void AppendSvgTextElement(std::string& out, std::int32_t x, std::int32_t y,
                          std::string_view validUtf8, const TLogFont& font, TColor color,
                          std::int32_t width, std::int32_t height,
                          const TSvgTextDefaults& inherited) {
  const TTextPlacement p = PlaceText(font, validUtf8);
  const double degrees = -double(font.Escapement) / 10;
  std::vector<TSegment> segments;
  for (const TTextCluster& c : p.Clusters) {
    // Ink may reach beyond the cell by a fraction of the em.
    if (!OnPage(c.X, 0, c.X + c.Width, p.Height, x, y, degrees, width, height, p.Size)) continue;
    std::string text;
    bool astral = false;
    const std::size_t kept =
        AppendEscaped(text, std::string_view(p.Text).substr(c.Begin, c.Length), astral);
    if (kept == 0) continue;
    const bool simple = kept == 1 && !astral;
    if (!simple || segments.empty() || !segments.back().Simple) {
      segments.emplace_back();
      segments.back().Simple = simple;
    } else {
      segments.back().X += ' ';
    }
    // A twentieth of a pixel at most: finer than any reader places glyphs.
    AppendSvgNumber(segments.back().X, double(x) + c.X, 1);
    segments.back().Text += text;
  }
  if (segments.empty()) return;

  out += "<text";
  if (font.Escapement % 3600 != 0) {
    out += " transform=\"rotate(";
    AppendSvgNumber(out, degrees);
    out += ' ' + std::to_string(x) + ' ' + std::to_string(y) + ")\"";
  }
  if (segments.size() == 1) out += " x=\"" + segments[0].X + '"';
  out += " y=\"" + std::to_string(std::int64_t(y) + p.Baseline) + '"';
  if (p.Family != inherited.Family) out += " font-family=\"" + SvgFontFamilies(p.Family) + '"';
  if (p.Size != inherited.Size) {
    out += " font-size=\"";
    AppendSvgNumber(out, p.Size);
    out += '"';
  }
  const std::int32_t weight = std::clamp((p.Weight + 50) / 100 * 100, 100, 900);
  if (weight != 400) out += " font-weight=\"" + std::to_string(weight) + '"';
  if (p.Italic) out += " font-style=\"italic\"";
  if (p.Underline || p.StrikeOut) {
    out += " text-decoration=\"";
    out += p.Underline && p.StrikeOut ? "underline line-through"
           : p.Underline              ? "underline"
                                      : "line-through";
    out += '"';
  }
  out += " fill=\"";
  AppendSvgColor(out, color);
  out += "\">";
  if (segments.size() == 1) {
    out += segments[0].Text;
  } else {
    for (const TSegment& s : segments) out += "<tspan x=\"" + s.X + "\">" + s.Text + "</tspan>";
  }
  out += "</text>";
}
