#include "platform/graphics/TextLayout.h"

#include <pango/pangocairo.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/base/PixelMath.h"
#include "platform/graphics/NeverDestroyed.h"
#include "platform/graphics/ScaledFontKeeper.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

// Font sizes are kept within this many pixels: larger glyphs would cost memory without
// showing anything a chart needs.
constexpr long double kMinEm = 1.0L;
constexpr long double kMaxEm = 2048.0L;
// A logical font of height 0 asks for the default size: 8 points at 96 pixels per inch.
constexpr long double kDefaultEm = 11.0L;
// The size at which a positive (cell) height is converted into an em size.
constexpr long double kReferenceEm = 1024.0L;
// A font cache that grows past this is emptied: charts use a handful of fonts.
constexpr std::size_t kMaxCachedFonts = 64;

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::size_t kMaxLayoutBytes = std::size_t(1) << 28;

// Decodes one scalar value at text[i]; returns its length in bytes, 0 for an invalid sequence
// (then `bad` is the length of the maximal invalid subsequence to replace, at least 1).
std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t& cp, std::size_t& bad) {
  const auto b0 = (unsigned char)text[i];
  bad = 1;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t length;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= text.size()) {
      bad = k;
      return 0;
    }
    const auto b = (unsigned char)text[i + k];
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      bad = k;
      return 0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  return length;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += char16_t(cp);
  } else {
    cp -= 0x10000;
    out += char16_t(0xD800 + (cp >> 10));
    out += char16_t(0xDC00 + (cp & 0x3FF));
  }
}

// Calls f(codePoint, byteLength, valid) for every character of the text; each maximal invalid
// subsequence comes as one U+FFFD with valid false.
template <class F>
void ForEachCharacter(std::string_view text, F&& f) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    std::size_t bad = 1;
    const std::size_t length = DecodeOne(text, i, cp, bad);
    if (length == 0) {
      f(kReplacement, bad, false);
      i += bad;
    } else {
      f(cp, length, true);
      i += length;
    }
  }
}

// Windows face names and the metric-compatible families installed in their place.
std::string ResolveFamily(const std::string& face) {
  std::string lower;
  for (char c : face) lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  if (lower.empty() || lower == "arial" || lower == "ms sans serif" || lower == "helvetica" ||
      lower == "microsoft sans serif" || lower == "tahoma" || lower == "segoe ui") {
    return "Liberation Sans";
  }
  if (lower == "times new roman" || lower == "times") return "Liberation Serif";
  if (lower == "courier new" || lower == "courier") return "Liberation Mono";
  return face;
}

// What of a logical font affects the layout (escapement turns the output only).
struct TFontKey {
  std::int32_t Height;
  std::int32_t Weight;
  bool Italic;
  bool Underline;
  bool StrikeOut;
  std::string FaceName;
  friend bool operator==(const TFontKey&, const TFontKey&) = default;
};

struct TFontKeyHash {
  std::size_t operator()(const TFontKey& k) const {
    std::size_t h = std::hash<std::string>()(k.FaceName);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(std::size_t(std::uint32_t(k.Height)));
    mix(std::size_t(std::uint32_t(k.Weight)));
    mix(std::size_t(k.Italic) | (std::size_t(k.Underline) << 1) | (std::size_t(k.StrikeOut) << 2));
    return h;
  }
};

struct TGObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct TDescriptionDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};

// Texts longer than this have a layout of their own in each font entry: measuring and
// drawing a long text (a title, a caption) is mixed with measuring short labels in the same
// font, and one shared layout would shape the long text anew after every label.
constexpr std::size_t kMinLongText = 4096;
// A line is laid out only as far as this (in Pango units): four times as far as the largest
// surface reaches, so that every part of a line that a chart can show is placed, and far short
// of 2^21 pixels, where Pango's int positions would wrap around. What lies beyond is never
// shaped, so a long line costs what can be shown, not its length.
constexpr std::int64_t kMaxLineUnits = (std::int64_t(1) << 18) * 1024;
// A line is also laid out only up to this weight of characters, so that characters of little
// or no width cannot make Pango shape an unbounded text. Tabs, variation selectors and the
// characters that are ignored when drawn weigh more: Pango's work grows with the square of the
// length of a run of them.
constexpr std::size_t kMaxLineWeight = std::size_t(1) << 16;
constexpr std::size_t kCostlyWeight = 16;
// The first prefix of a long text laid out to see how far it reaches.
constexpr std::size_t kFirstProbe = 4096;

bool IsCostly(char32_t c) {
  return c == '\t' || c == 0xAD || c == 0x34F || c == 0x61C || (c >= 0x115F && c <= 0x1160) ||
         (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
         (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

// The length of the longest prefix of valid UTF-8 whose characters weigh at most
// kMaxLineWeight.
std::size_t WeightedPrefix(std::string_view validUtf8) {
  std::size_t weight = 0;
  std::size_t i = 0;
  while (i < validUtf8.size()) {
    char32_t c = 0;
    std::size_t bad = 1;
    const std::size_t length = std::max<std::size_t>(1, DecodeOne(validUtf8, i, c, bad));
    weight += IsCostly(c) ? kCostlyWeight : 1;
    if (weight > kMaxLineWeight) break;
    i += length;
  }
  return i;
}

// One cached font: its description, the layouts set up with it and its metrics.
struct TFontEntry {
  std::unique_ptr<PangoFontDescription, TDescriptionDeleter> Description;
  std::unique_ptr<PangoLayout, TGObjectDeleter> Layout;
  std::unique_ptr<PangoLayout, TGObjectDeleter> LongLayout;  // made when first needed
  std::string LongText;  // the text LongLayout was given (it may hold a prefix of it)
  TTextMetrics Metrics;
  long double Em = kDefaultEm;  // the size in pixels
  // Widths of short texts measured before: labels are measured again at every layout.
  std::unordered_map<std::string, std::int32_t> Widths;
  // Layouts of short texts, each holding its text laid out (TTextEngine::ShortLayout).
  std::unordered_map<std::string, std::unique_ptr<PangoLayout, TGObjectDeleter>> ShortLayouts;
};

// Texts up to this many bytes have their widths cached, up to this many per font, and their
// layouts, up to this many per font.
constexpr std::size_t kMaxCachedText = 64;
constexpr std::size_t kMaxCachedWidths = 1024;
constexpr std::size_t kMaxCachedLayouts = 128;

// Set once a font has been loaded: Pango has finished reading the font configuration.
std::atomic<bool> ConfigurationRead{false};

// Pango reads the font configuration on a thread of its own, started by the process's first
// font map. A process forked while that thread works would wait for it forever the first time
// it needs a font: so a fork waits for the reading to end first. A font map of its own asks
// for it, as the engines belong to their threads.
void WaitForConfiguration() {
  if (ConfigurationRead.load(std::memory_order_acquire)) return;
  PangoFontMap* map = pango_cairo_font_map_new();
  pango_font_map_get_family(map, "Liberation Sans");  // returns when the reading has ended
  g_object_unref(map);
  ConfigurationRead.store(true, std::memory_order_release);
}

// Pango's objects are not shared between threads: every thread that measures or draws text
// gets its own font map, context and font cache.
class TTextEngine {
 public:
  TTextEngine() {
    static const bool guarded = pthread_atfork(WaitForConfiguration, nullptr, nullptr) == 0;
    (void)guarded;
    FontMap_.reset(pango_cairo_font_map_new());
    Context_.reset(pango_font_map_create_context(FontMap_.get()));
    PangoContext* context = Context_.get();
    // Unhinted metrics and outlines: advances scale linearly with the size and do not depend
    // on the surface, so a text measured here has the same extent wherever it is drawn.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 96.0);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    pango_context_set_language(context, pango_language_from_string("en-us"));
  }

  TFontEntry& Font(const TLogFont& font) {
    TFontKey key = KeyOf(font);
    auto it = Fonts_.find(key);
    if (it != Fonts_.end()) return it->second;
    if (Fonts_.size() >= kMaxCachedFonts) Fonts_.clear();
    return Fonts_.emplace(std::move(key), MakeEntry(font)).first->second;
  }

  // Asks Pango for the fonts of the logical font, without waiting for them: fontconfig matches
  // it on Pango's threads while this thread goes on, and the entry made later finds it ready.
  // Of a cell height, the font at the reference size that turns it into an em size.
  void Prefetch(const TLogFont& font) {
    if (Fonts_.contains(KeyOf(font))) return;
    if (Prefetched_.size() >= kMaxCachedFonts) Prefetched_.clear();
    const long double em = font.Height > 0 ? kReferenceEm : GivenEm(font);
    std::unique_ptr<PangoFontDescription, TDescriptionDeleter> d(NewDescription(font, em));
    PangoFontset* fonts = pango_font_map_load_fontset(FontMap_.get(), Context_.get(), d.get(),
                                                      pango_context_get_language(Context_.get()));
    if (fonts != nullptr) Prefetched_.emplace_back(fonts);
  }

  // The entry's layout holding the text: single paragraph, so that line breaks and other
  // control characters stay on the one line, as text output does.
  PangoLayout* Layout(const TLogFont& font, std::string_view validUtf8) {
    return Layout(Font(font), validUtf8);
  }
  PangoLayout* Layout(TFontEntry& entry, std::string_view validUtf8) {
    if (validUtf8.size() <= kMaxCachedText) return ShortLayout(entry, validUtf8);
    if (validUtf8.size() >= kMinLongText) {
      // A copy keeps the font, the attributes and the settings of the entry's layout.
      if (!entry.LongLayout) entry.LongLayout.reset(pango_layout_copy(entry.Layout.get()));
      // The part of the text that the layout holds, measured and then drawn, is that text's
      // layout too.
      if (entry.LongText != validUtf8 && !Holds(entry.LongLayout.get(), validUtf8)) {
        entry.LongText.clear();
        std::string copy;
        SetReachableText(entry.LongLayout.get(), Prepared(validUtf8, copy));
        entry.LongText.assign(validUtf8);
      }
      return entry.LongLayout.get();
    }
    PangoLayout* layout = entry.Layout.get();
    Fill(entry, layout, validUtf8);
    return layout;
  }

 private:
  // A short text (a label) has a layout of its own that keeps it shaped: labels are measured at
  // every layout of a chart and drawn at every painting, with other texts measured in between,
  // and the shared layout would shape each of them anew every time.
  PangoLayout* ShortLayout(TFontEntry& entry, std::string_view validUtf8) {
    std::string key(validUtf8);
    auto it = entry.ShortLayouts.find(key);
    if (it != entry.ShortLayouts.end()) return it->second.get();
    if (entry.ShortLayouts.size() >= kMaxCachedLayouts) entry.ShortLayouts.clear();
    // A copy keeps the font, the attributes and the settings of the entry's layout.
    PangoLayout* layout = pango_layout_copy(entry.Layout.get());
    entry.ShortLayouts.emplace(std::move(key), layout);
    Fill(entry, layout, validUtf8);
    return layout;
  }

  static void Fill(const TFontEntry& entry, PangoLayout* layout, std::string_view validUtf8) {
    std::string copy;
    // Only a text long for its size can reach the end of a line.
    const long double reach = (long double)validUtf8.size() * entry.Em * kCostlyWeight;
    if (reach * PANGO_SCALE > (long double)kMaxLineUnits) {
      SetReachableText(layout, Prepared(validUtf8, copy));
    } else {
      SetText(layout, Prepared(validUtf8, copy));
    }
  }

  // Lays out the longest prefix of the text, ending before a cluster, whose glyphs stay within
  // kMaxLineUnits and whose characters within kMaxLineWeight: the whole text when it is
  // narrower and lighter. Prefixes are tried growing towards that
  // width as far as the one before suggests, so that the work follows what can be placed, not
  // the length of the text.
  static void SetReachableText(PangoLayout* layout, std::string_view text) {
    text = text.substr(0, WeightedPrefix(text));
    std::size_t probe = std::min(text.size(), kFirstProbe);
    while (true) {
      std::size_t end = probe;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      SetText(layout, text.substr(0, end));
      const std::int64_t width = GlyphWidth(layout, nullptr);
      if (width > kMaxLineUnits) {
        std::vector<std::int64_t> widths;  // of the cluster starting at each byte, or -1
        GlyphWidth(layout, &widths);
        std::int64_t sum = 0;
        std::size_t cut = 0;
        for (; cut < end; ++cut) {
          if (widths[cut] < 0) continue;
          if (sum + widths[cut] > kMaxLineUnits) break;
          sum += widths[cut];
        }
        SetText(layout, text.substr(0, cut));
        return;
      }
      if (end == text.size()) return;
      const long double grow =
          width > 0 ? 1.125L * (long double)kMaxLineUnits / (long double)width : 8.0L;
      probe = std::size_t(
          std::min<long double>((long double)text.size(), (long double)end * std::max(2.0L, grow)));
    }
  }

  // The sum of the glyph widths of the layout's line in Pango units, without the overflow of
  // Pango's own extents; with `clusters`, also the width of each cluster at the byte where it
  // starts (-1 at bytes where none starts).
  static std::int64_t GlyphWidth(PangoLayout* layout, std::vector<std::int64_t>* clusters) {
    const std::size_t length = std::strlen(pango_layout_get_text(layout));
    if (clusters != nullptr) clusters->assign(length, -1);
    std::int64_t sum = 0;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (line == nullptr) return 0;
    for (GSList* l = line->runs; l != nullptr; l = l->next) {
      const auto* run = static_cast<const PangoGlyphItem*>(l->data);
      for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
        const std::int64_t w = run->glyphs->glyphs[i].geometry.width;
        sum += w;
        if (clusters == nullptr) continue;
        const auto at = std::size_t(run->item->offset + run->glyphs->log_clusters[i]);
        if (at < length) (*clusters)[at] = std::max<std::int64_t>((*clusters)[at], 0) + w;
      }
    }
    return sum;
  }

  // The text as Pango gets it: an embedded NUL, at which Pango would stop, becomes a
  // replacement character, and a text longer than Pango's int can count is cut.
  static std::string_view Prepared(std::string_view validUtf8, std::string& copy) {
    std::string_view text = validUtf8;
    if (validUtf8.find('\0') != std::string_view::npos) {
      copy.reserve(validUtf8.size() + 8);
      for (char c : validUtf8) {
        if (c == '\0') {
          copy += "\xEF\xBF\xBD";
        } else {
          copy += c;
        }
      }
      text = copy;
    }
    // Pango takes the length as an int: longer texts are laid out up to a character boundary
    // within this limit.
    if (text.size() > kMaxLayoutBytes) {
      std::size_t cut = kMaxLayoutBytes;
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
      text = text.substr(0, cut);
    }
    return text;
  }

  static bool Holds(PangoLayout* layout, std::string_view text) {
    const char* current = pango_layout_get_text(layout);
    return std::strlen(current) == text.size() &&
           std::memcmp(current, text.data(), text.size()) == 0;
  }

  static void SetText(PangoLayout* layout, std::string_view text) {
    // Measuring a text and then drawing it (or measuring it again) is the common pattern:
    // the layout keeps its shaped text while the text is the same.
    if (Holds(layout, text)) return;
    pango_layout_set_text(layout, text.data(), int(text.size()));
  }

  PangoFontDescription* NewDescription(const TLogFont& font, long double em) const {
    PangoFontDescription* d = pango_font_description_new();
    const std::string family = ResolveFamily(font.FaceName);
    pango_font_description_set_family(d, family.c_str());
    std::int32_t weight = font.Weight <= 0 ? FW_NORMAL : std::clamp(font.Weight, 100, 1000);
    pango_font_description_set_weight(d, PangoWeight(weight));
    pango_font_description_set_style(d, font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, double(em * PANGO_SCALE));
    return d;
  }

  // Ascent and descent in pixels, unrounded. Pango's context metrics take the largest of
  // every font its sample text needs, and looking those up (and shaping the sample) is most of
  // the cost of a new font. When the font itself holds every character of the sample, they
  // are the font's own extents, read here straight from it.
  std::pair<long double, long double> RawMetrics(const PangoFontDescription* d) const {
    std::unique_ptr<PangoFont, TGObjectDeleter> font(pango_context_load_font(Context_.get(), d));
    ConfigurationRead.store(true, std::memory_order_release);
    hb_font_t* hb = font != nullptr ? pango_font_get_hb_font(font.get()) : nullptr;
    if (hb != nullptr && CoversSample(font.get())) {
      hb_font_extents_t extents{};
      hb_font_get_h_extents(hb, &extents);
      return {(long double)extents.ascender / PANGO_SCALE,
              (long double)-extents.descender / PANGO_SCALE};
    }
    PangoFontMetrics* m = pango_context_get_metrics(Context_.get(), d, nullptr);
    const long double ascent = (long double)pango_font_metrics_get_ascent(m) / PANGO_SCALE;
    const long double descent = (long double)pango_font_metrics_get_descent(m) / PANGO_SCALE;
    pango_font_metrics_unref(m);
    return {ascent, descent};
  }

  bool CoversSample(PangoFont* font) const {
    const char* sample =
        pango_language_get_sample_string(pango_context_get_language(Context_.get()));
    for (const char* p = sample; *p != '\0'; p = g_utf8_next_char(p)) {
      if (!pango_font_has_char(font, g_utf8_get_char(p))) return false;
    }
    return true;
  }

  static TFontKey KeyOf(const TLogFont& font) {
    return TFontKey{font.Height,    font.Weight,    font.Italic,
                    font.Underline, font.StrikeOut, font.FaceName};
  }

  // The em size of a font whose height is not a cell height: its size, or the default size.
  static long double GivenEm(const TLogFont& font) {
    const long double em = font.Height < 0 ? -(long double)font.Height : kDefaultEm;
    return std::clamp(em, kMinEm, kMaxEm);
  }

  TFontEntry MakeEntry(const TLogFont& font) const {
    long double em = GivenEm(font);
    if (font.Height > 0) {
      // A cell height: the em size whose ascent plus descent is that height.
      std::unique_ptr<PangoFontDescription, TDescriptionDeleter> reference(
          NewDescription(font, kReferenceEm));
      const auto [ascent, descent] = RawMetrics(reference.get());
      const long double cell = ascent + descent;
      em = cell > 0 ? (long double)font.Height * kReferenceEm / cell : (long double)font.Height;
      em = std::clamp(em, kMinEm, kMaxEm);
    }

    TFontEntry entry;
    entry.Em = em;
    entry.Description.reset(NewDescription(font, em));
    const auto [ascent, descent] = RawMetrics(entry.Description.get());
    // Whole pixels, rounded up (within a small tolerance) so that the cell holds the glyphs.
    constexpr long double kTolerance = 1.0L / 64;
    entry.Metrics.Ascent = std::max(0, RoundToInt(std::ceil(ascent - kTolerance)));
    entry.Metrics.Descent = std::max(0, RoundToInt(std::ceil(descent - kTolerance)));
    entry.Metrics.Height = entry.Metrics.Ascent + entry.Metrics.Descent;

    PangoLayout* layout = pango_layout_new(Context_.get());
    entry.Layout.reset(layout);
    pango_layout_set_font_description(layout, entry.Description.get());
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_width(layout, -1);
    if (font.Underline || font.StrikeOut) {
      PangoAttrList* attributes = pango_attr_list_new();
      if (font.Underline)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (font.StrikeOut) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
      pango_layout_set_attributes(layout, attributes);
      pango_attr_list_unref(attributes);
    }
    return entry;
  }

  std::unique_ptr<PangoFontMap, TGObjectDeleter> FontMap_;
  std::unique_ptr<PangoContext, TGObjectDeleter> Context_;
  std::unordered_map<TFontKey, TFontEntry, TFontKeyHash> Fonts_;
  // Font sets asked for ahead (Prefetch), held so that Pango keeps them until they are used.
  std::vector<std::unique_ptr<PangoFontset, TGObjectDeleter>> Prefetched_;
};

// The main thread's engine. The exit frees the main thread's own objects before it destroys
// the static ones and runs the exit handlers, and those (a static canvas, a window) may still
// measure and draw: so this engine is freed by an exit handler, after every object made since
// it, and one made during the exit is freed by an exit handler of its own.
TTextEngine& MainEngine() {
  static TNeverDestroyed<std::unique_ptr<TTextEngine>> engine;
  std::unique_ptr<TTextEngine>& main = engine.Get();
  if (main == nullptr) {
    main = std::make_unique<TTextEngine>();
    std::atexit([] { engine.Get().reset(); });
  }
  return *main;
}

TTextEngine& Engine() {
  thread_local const bool isMain = gettid() == getpid();
  if (isMain) return MainEngine();
  thread_local TTextEngine engine;
  return engine;
}

std::int32_t ToPixels(long double pangoUnits) {
  return RoundToInt(pangoUnits / PANGO_SCALE);
}

// Logical width of the layout's text in Pango units.
int LogicalWidth(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return logical.width;
}

// Fast check for the common case of text that needs no replacement.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if ((unsigned char)text[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    std::size_t bad;
    const std::size_t length = DecodeOne(text, i, cp, bad);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// The text as valid UTF-8, copied only when it needs replacements.
class TValidText {
 public:
  explicit TValidText(std::string_view text) {
    if (IsValidUtf8(text)) {
      View_ = text;
    } else {
      Copy_ = SanitizeUtf8(text);
      View_ = Copy_;
    }
  }
  std::string_view View() const { return View_; }

 private:
  std::string Copy_;
  std::string_view View_;
};

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig 2.14 loses a few hundred bytes while it parses its configuration, once per
// process; the leak checker of sanitizer builds is told so that it keeps watching the rest.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

std::string_view LaidOutPart(std::string_view utf8) {
  // Each character weighs at least 1 and takes at most 4 bytes, also when it replaces an
  // invalid sequence; 4 more bytes let the last one decode as in the whole text.
  constexpr std::size_t kMaxLineBytes = 4 * kMaxLineWeight + 4;
  return utf8.substr(0, kMaxLineBytes);
}

std::string SanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  ForEachCharacter(text, [&](char32_t, std::size_t length, bool valid) {
    if (valid) {
      out.append(text.substr(i, length));
    } else {
      AppendUtf8(out, kReplacement);
    }
    i += length;
  });
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  ForEachCharacter(text, [&](char32_t cp, std::size_t, bool) { AppendUtf16(out, cp); });
  return out;
}

void PrepareText() {
  Engine();
}

void PrepareFonts(std::span<const TLogFont> fonts) {
  TTextEngine& engine = Engine();
  for (const TLogFont& font : fonts) engine.Prefetch(font);
}

TTextMetrics GetTextMetrics(const TLogFont& font) {
  return Engine().Font(font).Metrics;
}

TSize MeasureText(const TLogFont& font, std::string_view utf8) {
  utf8 = LaidOutPart(utf8);
  TTextEngine& engine = Engine();
  TFontEntry& entry = engine.Font(font);
  const std::int32_t height = entry.Metrics.Height;
  if (utf8.empty()) return TSize{0, height};
  const bool cacheable = utf8.size() <= kMaxCachedText;
  if (cacheable) {
    auto it = entry.Widths.find(std::string(utf8));
    if (it != entry.Widths.end()) return TSize{it->second, height};
  }
  const TValidText valid(utf8);
  const std::int32_t width = ToPixels(LogicalWidth(engine.Layout(entry, valid.View())));
  if (cacheable) {
    if (entry.Widths.size() >= kMaxCachedWidths) entry.Widths.clear();
    entry.Widths.emplace(std::string(utf8), width);
  }
  return TSize{width, height};
}

std::size_t LaidOutLength(const TLogFont& font, std::string_view validUtf8) {
  // As TextAdvances reads it.
  const TValidText valid(LaidOutPart(validUtf8));
  const std::string_view text = valid.View();
  if (text.empty()) return 0;
  // The layout holds a prefix of the text as prepared, where an embedded NUL is three bytes.
  std::size_t held = std::strlen(pango_layout_get_text(Engine().Layout(font, text)));
  std::size_t i = 0;
  while (i < text.size() && held > 0) {
    held -= std::min<std::size_t>(held, text[i] == '\0' ? 3 : 1);
    ++i;
  }
  return i;
}

std::vector<std::int32_t> TextAdvances(const TLogFont& font, std::string_view utf8,
                                       std::u16string& utf16) {
  const TValidText valid(LaidOutPart(utf8));
  const std::string_view text = valid.View();
  utf16.clear();
  // The UTF-16 unit at which each character's bytes begin, in the text the layout holds
  // (embedded NULs are three bytes there; see TTextEngine::SetText).
  std::vector<std::size_t> unitAt;
  unitAt.reserve(text.size() + 1);
  ForEachCharacter(text, [&](char32_t cp, std::size_t length, bool) {
    const std::size_t layoutLength = cp == 0 ? 3 : length;
    for (std::size_t k = 0; k < layoutLength; ++k) unitAt.push_back(utf16.size());
    AppendUtf16(utf16, cp);
  });
  unitAt.push_back(utf16.size());
  std::vector<std::int32_t> advances(utf16.size(), 0);
  if (text.empty()) return advances;

  PangoLayout* layout = Engine().Layout(font, text);
  // Each cluster's width goes to the first unit of its text, in Pango units.
  std::vector<long double> width(utf16.size(), 0.0L);
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (run == nullptr) continue;  // the end of the line
    const auto index = std::size_t(pango_layout_iter_get_index(iter));
    PangoRectangle logical;
    pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
    if (index < unitAt.size() - 1) width[unitAt[index]] += logical.width;
  } while (pango_layout_iter_next_cluster(iter));
  pango_layout_iter_free(iter);

  // Rounded running sums, so that the advances add up to the rounded total.
  long double sum = 0;
  std::int32_t placed = 0;
  for (std::size_t k = 0; k < width.size(); ++k) {
    sum += width[k];
    const std::int32_t edge = ToPixels(sum);
    advances[k] = edge - placed;
    placed = edge;
  }
  // Cluster widths and the line's logical width can differ by rounding inside Pango; the
  // last advance takes up any difference so that the sum is MeasureText's width exactly.
  const std::int32_t total = ToPixels(LogicalWidth(layout));
  if (total != placed) advances.back() += total - placed;
  return advances;
}

void ShowText(cairo_t* cr, const TLogFont& font, std::string_view utf8) {
  if (cr == nullptr || utf8.empty()) return;
  TTextEngine& engine = Engine();
  const TValidText valid(LaidOutPart(utf8));
  TFontEntry& entry = engine.Font(font);
  PangoLayout* layout = engine.Layout(entry, valid.View());
  // The baseline GetTextMetrics' Ascent below the cell's top, whatever line height Pango
  // gives a line that needed fallback fonts.
  const long double baseline = (long double)pango_layout_get_baseline(layout) / PANGO_SCALE;
  cairo_move_to(cr, 0.0, double(entry.Metrics.Ascent - baseline));
  plume::detail::ShowGlyphsSafely(cr, layout);
}

TTextPlacement PlaceText(const TLogFont& font, std::string_view utf8) {
  TTextPlacement placement;
  TTextEngine& engine = Engine();
  const TValidText valid(LaidOutPart(utf8));
  TFontEntry& entry = engine.Font(font);
  const PangoFontDescription* d = entry.Description.get();
  const char* family = pango_font_description_get_family(d);
  placement.Family = family == nullptr ? "" : family;
  placement.Size = double(pango_font_description_get_size(d)) / PANGO_SCALE;
  placement.Weight = std::int32_t(pango_font_description_get_weight(d));
  placement.Italic = pango_font_description_get_style(d) != PANGO_STYLE_NORMAL;
  placement.Underline = font.Underline;
  placement.StrikeOut = font.StrikeOut;
  placement.Baseline = entry.Metrics.Ascent;
  placement.Height = entry.Metrics.Height;
  if (valid.View().empty()) return placement;
  PangoLayout* layout = engine.Layout(entry, valid.View());
  placement.Text = pango_layout_get_text(layout);
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    if (pango_layout_iter_get_run_readonly(iter) == nullptr) continue;  // the end of the line
    PangoRectangle logical;
    pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
    placement.Clusters.push_back(TTextCluster{std::size_t(pango_layout_iter_get_index(iter)), 0,
                                              double(logical.x) / PANGO_SCALE,
                                              double(logical.width) / PANGO_SCALE});
  } while (pango_layout_iter_next_cluster(iter));
  pango_layout_iter_free(iter);
  // Clusters come in visual order; their lengths reach to the next one in text order.
  std::stable_sort(placement.Clusters.begin(), placement.Clusters.end(),
                   [](const TTextCluster& a, const TTextCluster& b) { return a.Begin < b.Begin; });
  for (std::size_t k = 0; k < placement.Clusters.size(); ++k) {
    const std::size_t end =
        k + 1 < placement.Clusters.size() ? placement.Clusters[k + 1].Begin : placement.Text.size();
    placement.Clusters[k].Length = end - std::min(end, placement.Clusters[k].Begin);
  }
  return placement;
}
