/*
 * Turns JSON text into a checked chart description in three passes: TJsonBounds refuses endless
 * values, TDomBuilder builds the document and refuses syntax errors and duplicate keys, and
 * ChartFromJson walks the tree and fills the chart. The readers stop at the first fault by
 * throwing an error that carries the path of the value, so a chart is returned only when the whole
 * description has passed. Properties the text leaves out keep the defaults of the description
 * types. The axes are read before the series because the time zone named there decides what date
 * strings in the points mean.
 */
#include "cli/JsonReader.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "chart/TimeAxis.h"
#include "chart/TimeZone.h"
#include "cli/CliError.h"
#include "cli/InputLimits.h"
#include "cli/JsonBounds.h"
#include "cli/NumberText.h"
#include "platform/base/SysUtils.h"

using nlohmann::json;

namespace {

// An empty path is the document itself and is named "top level" in the message. The path goes to
// Place unchanged.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw DataError((path.empty() ? std::string("top level") : path) + ": " + what).Place(what, path);
}

// Paths grow on the way down: series, series[0], series[0].points, series[0].points[3], then a
// further [1] for the Y value. The empty path adds no dot, so top-level members are named plainly.
std::string Member(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

std::string Element(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// Null is what remains once the other kinds a JSON text can hold are ruled out.
std::string TypeName(const json& v) {
  if (v.is_number()) return "a number";
  if (v.is_boolean()) return "a boolean";
  if (v.is_string()) return "a string";
  if (v.is_array()) return "an array";
  if (v.is_object()) return "an object";
  return "null";
}

[[noreturn]] void Expected(const std::string& path, const std::string& what, const json& v) {
  Fail(path, "expected " + what + ", found " + TypeName(v));
}

// An unknown property is an error, so a misspelt name is not lost without a word. The key is
// shortened for the path because it comes from the input and may be long. A property newly
// supported by a reader must also go into the list that reader passes here, or it is refused
// before it is read.
void CheckKeys(const json& object, const std::string& path,
               std::initializer_list<std::string_view> allowed) {
  for (const auto& [key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
    std::string list;
    for (std::string_view name : allowed) list += (list.empty() ? "" : ", ") + std::string(name);
    Fail(Member(path, Shortened(key)), "unknown property (expected one of " + list + ")");
  }
}

bool ReadBool(const json& v, const std::string& path) {
  if (!v.is_boolean()) Expected(path, "true or false", v);
  return v.get<bool>();
}

std::string ReadString(const json& v, const std::string& path) {
  if (!v.is_string()) Expected(path, "a string", v);
  return v.get<std::string>();
}

// A string of at most Limit bytes.
std::string ReadText(const json& v, const std::string& path, std::size_t limit) {
  std::string text = ReadString(v, path);
  // The limit counts bytes, not characters, after escapes are resolved; TJsonBounds counts the raw
  // text, and against the larger title limit. In the message MaxCaptionBytes prints as 64 KiB and
  // MaxTitleBytes as 1 MiB.
  if (text.size() > limit)
    Fail(path, "text longer than " + (limit >= (std::size_t(1) << 20)
                                          ? std::to_string(limit >> 20) + " MiB"
                                          : std::to_string(limit >> 10) + " KiB"));
  return text;
}

double ReadNumber(const json& v, const std::string& path) {
  if (!v.is_number()) Expected(path, "a number", v);
  const double value = v.get<double>();
  // ReadJsonChart already refuses numbers too large for a double; this also covers a value handed
  // straight to ChartFromJson.
  if (!std::isfinite(value)) Fail(path, "number out of range");
  return value;
}

// Goes through double, so 2, 2.0 and 2e0 are all accepted as 2, while 2.5 is refused. The range is
// tested before the cast, since converting a double outside the target's range is undefined.
std::int64_t ReadInteger(const json& v, const std::string& path, std::int64_t low,
                         std::int64_t high) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  if (!v.is_number()) Expected(path, "a whole number from " + range, v);
  const double value = ReadNumber(v, path);
  if (value != std::trunc(value)) Fail(path, "expected a whole number from " + range);
  if (value < double(low) || value > double(high))
    Fail(path, "out of range: " + v.dump() + " (expected " + range + ")");
  return std::int64_t(value);
}

// Tested before narrowing: a finite double such as 1e300 lies outside a float, and converting it
// would be undefined.
float ReadFloat(const json& v, const std::string& path) {
  const double value = ReadNumber(v, path);
  if (std::fabs(value) > double(FLT_MAX))
    Fail(path, "number out of range of a single: " + v.dump());
  return float(value);
}

TColor ReadColor(const json& v, const std::string& path) {
  const std::string text = ReadString(v, path);
  // The length and digit checks come first, so stoul gets exactly six hex digits and cannot throw.
  const bool ok = text.size() == 7 && text[0] == '#' &&
                  std::all_of(text.begin() + 1, text.end(),
                              [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  if (!ok) Fail(path, "expected a colour \"#RRGGBB\", found " + Quoted(text));
  // Red and blue change places: "#FF8000" is read as 0xFF8000 and returned as 0x0080FF.
  const auto rgb = std::uint32_t(std::stoul(text.substr(1), nullptr, 16));
  // TColor is 0x00BBGGRR.
  return TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

TFontDescription ReadFont(const json& v, const std::string& path) {
  if (!v.is_object()) Expected(path, "an object", v);
  CheckKeys(v, path, {"name", "size", "height", "style", "color", "charset"});
  TFontDescription font;
  if (v.contains("name")) {
    font.Name = ReadString(v["name"], Member(path, "name"));
    if (font.Name->empty()) Fail(Member(path, "name"), "a font name cannot be empty");
  }
  if (v.contains("size") && v.contains("height"))
    Fail(Member(path, "height"), "give the size or the height of a font, not both");
  if (v.contains("size"))
    font.Size = std::int32_t(ReadInteger(v["size"], Member(path, "size"), 1, 500));
  if (v.contains("height"))
    font.Height = std::int32_t(ReadInteger(v["height"], Member(path, "height"), -700, 700));
  // The range -700 to 700 lets 0 through, so an explicit 0 is refused here.
  if (font.Height == 0) Fail(Member(path, "height"), "a font height cannot be 0");
  if (v.contains("style")) {
    const std::string stylePath = Member(path, "style");
    const json& list = v["style"];
    if (!list.is_array()) Expected(stylePath, "an array of styles", list);
    // The styles form a set, so a name given twice counts once. An empty array still sets Style,
    // to no styles, unlike a missing property.
    TFontStyles styles;
    static constexpr std::array<std::pair<std::string_view, TFontStyle>, 4> Names = {
        {{"bold", fsBold},
         {"italic", fsItalic},
         {"underline", fsUnderline},
         {"strikeOut", fsStrikeOut}}};
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string name = ReadString(list[i], Element(stylePath, i));
      auto it =
          std::find_if(Names.begin(), Names.end(), [&](const auto& n) { return n.first == name; });
      if (it == Names.end())
        Fail(Element(stylePath, i), "unknown font style " + Quoted(name) +
                                        " (expected bold, italic, underline or strikeOut)");
      styles.Include(it->second);
    }
    font.Style = styles;
  }
  if (v.contains("color")) font.Color = ReadColor(v["color"], Member(path, "color"));
  if (v.contains("charset"))
    font.Charset = std::uint8_t(ReadInteger(v["charset"], Member(path, "charset"), 0, 255));
  return font;
}

TSeriesKind ReadKind(const json& v, const std::string& path) {
  const std::string name = ReadString(v, path);
  if (name == "line") return skLine;
  if (name == "smooth") return skSmooth;
  if (name == "bar") return skBar;
  if (name == "area") return skArea;
  if (name == "scatter") return skScatter;
  if (name == "pie") return skPie;
  Fail(path, "unknown series kind " + Quoted(name) +
                 " (expected line, smooth, bar, area, scatter or pie)");
}

// Looks the name up in a table and returns its value; the match is exact, case included. The table
// also makes the message, so a new entry shows up there by itself: the four line styles read
// "solid, dot, dash or dash-dot".
template <class T, std::size_t N>
T ReadName(const json& v, const std::string& path, const char* what,
           const std::array<std::pair<std::string_view, T>, N>& names) {
  const std::string name = ReadString(v, path);
  for (const auto& [text, value] : names) {
    if (text == name) return value;
  }
  std::string list;
  for (std::size_t i = 0; i < N; ++i)
    list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(names[i].first);
  Fail(path, "unknown " + std::string(what) + " " + Quoted(name) + " (expected " + list + ")");
}

// Colour, pen, marker, value labels and donut hole of a series.
void ReadSeriesLook(const json& v, const std::string& path, TSeriesDescription& series) {
  static constexpr std::array<std::pair<std::string_view, TPenStyle>, 4> LineStyles = {
      {{"solid", psSolid}, {"dot", psDot}, {"dash", psDash}, {"dash-dot", psDashDot}}};
  static constexpr std::array<std::pair<std::string_view, TValueLabelPosition>, 2> Positions = {
      {{"above", vlAbove}, {"inside", vlInside}}};
  // Relies on ReadSeries having checked the property names, and leaves alone what is not given.
  TSeriesStyle& style = series.Style;
  if (v.contains("color")) style.Color = ReadColor(v["color"], Member(path, "color"));
  if (v.contains("lineWidth"))
    style.LineWidth = std::int32_t(ReadInteger(v["lineWidth"], Member(path, "lineWidth"), 1, 100));
  if (v.contains("lineStyle"))
    style.LineStyle = ReadName(v["lineStyle"], Member(path, "lineStyle"), "line style", LineStyles);
  if (v.contains("marker"))
    style.Marker = ReadName(v["marker"], Member(path, "marker"), "marker", MarkerNames);
  if (v.contains("markerSize"))
    style.MarkerSize =
        std::int32_t(ReadInteger(v["markerSize"], Member(path, "markerSize"), 1, 100));
  if (v.contains("valueLabels")) {
    const json& labels = v["valueLabels"];
    const std::string labelsPath = Member(path, "valueLabels");
    if (labels.is_boolean()) {
      // false is stored as vlNone, an answer of its own, where a missing property leaves the field
      // untouched.
      series.ValueLabels = labels.get<bool>() ? vlAbove : vlNone;
    } else if (labels.is_string()) {
      series.ValueLabels = ReadName(labels, labelsPath, "label position", Positions);
    } else {
      Expected(labelsPath, "true, false, \"above\" or \"inside\"", labels);
    }
  }
  if (v.contains("donutHole")) {
    const double hole = ReadNumber(v["donutHole"], Member(path, "donutHole"));
    if (hole < 0 || hole > 0.95)
      Fail(Member(path, "donutHole"),
           "out of range: " + v["donutHole"].dump() + " (expected 0 to 0.95)");
    series.DonutHole = hole;
  }
  if (v.contains("smooth")) series.Smooth = ReadBool(v["smooth"], Member(path, "smooth"));
}

TReferenceLine ReadReferenceLine(const json& v, const std::string& path) {
  if (!v.is_object()) Expected(path, "an object", v);
  CheckKeys(v, path, {"x", "y", "caption", "color"});
  // Equal answers mean both or neither was given; exactly one must be, as it alone decides the
  // orientation.
  if (v.contains("x") == v.contains("y"))
    Fail(path, "a reference line needs \"x\" (vertical) or \"y\" (horizontal), not both");
  TReferenceLine line;
  line.Orientation = v.contains("x") ? roVertical : roHorizontal;
  const char* key = v.contains("x") ? "x" : "y";
  const json& at = v[key];
  const std::string atPath = Member(path, key);
  if (at.is_array()) {
    if (at.size() != 2) Fail(atPath, "expected a value or a band [from, to]");
    line.Value = ReadNumber(at[0], Element(atPath, 0));
    line.Until = ReadNumber(at[1], Element(atPath, 1));
  } else {
    line.Value = ReadNumber(at, atPath);
  }
  if (v.contains("caption")) line.Caption = ReadString(v["caption"], Member(path, "caption"));
  if (v.contains("color")) line.Color = ReadColor(v["color"], Member(path, "color"));
  return line;
}

TChartNote ReadNote(const json& v, const std::string& path) {
  if (!v.is_object()) Expected(path, "an object", v);
  CheckKeys(v, path, {"x", "y", "text", "arrow"});
  TChartNote note;
  // All three are checked before the first is read: [] on a const json object has no defined
  // result for a missing key.
  for (const char* key : {"x", "y", "text"}) {
    if (!v.contains(key)) Fail(Member(path, key), "missing: a note needs x, y and its text");
  }
  note.X = ReadNumber(v["x"], Member(path, "x"));
  note.Y = ReadNumber(v["y"], Member(path, "y"));
  note.Text = ReadString(v["text"], Member(path, "text"));
  if (v.contains("arrow")) note.Arrow = ReadBool(v["arrow"], Member(path, "arrow"));
  return note;
}

plume::TSeriesAxis ReadSeriesAxis(const json& v, const std::string& path) {
  const std::string name = ReadString(v, path);
  if (name == "left") return plume::saLeft;
  if (name == "right") return plume::saRight;
  Fail(path, "unknown axis " + Quoted(name) + " (expected left or right)");
}

plume::TAxisKind ReadAxisKind(const json& v, const std::string& path) {
  const std::string name = ReadString(v, path);
  if (name == "number") return plume::akNumber;
  if (name == "time") return plume::akTime;
  if (name == "category") return plume::akCategory;
  Fail(path, "unknown axis kind " + Quoted(name) + " (expected number, time or category)");
}

// An X value: a number, or on any axis an ISO 8601 date and time, read in the chart's zone.
double ReadX(const json& v, const std::string& path, const plume::TTimeZone& zone) {
  if (!v.is_string()) return ReadNumber(v, path);
  // The conversion error becomes a data error that names the path of the value.
  try {
    return plume::ParseIso8601(v.get<std::string>(), zone);
  } catch (const EConvertError& e) {
    Fail(path, e.what());
  }
}

// A separator of the number format: a short text of no digits, signs or exponent letters, so
// that labels still read as numbers.
std::string ReadSeparator(const json& v, const std::string& path, bool mayBeEmpty) {
  const std::string text = ReadString(v, path);
  if (text.empty() && !mayBeEmpty) Fail(path, "a decimal separator cannot be empty");
  // Counts characters, not bytes: UTF-8 continuation bytes, 10xxxxxx, are skipped, so a no-break
  // space, bytes C2 A0, counts as one.
  const auto characters = std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  if (characters > 8) Fail(path, "a separator is at most 8 characters, found " + Quoted(text));
  // Bytes of multi-byte characters are 0x80 or more, so they pass these tests; the cast keeps them
  // from comparing as negative and thus below 0x20.
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'E' || c == 'e' ||
        static_cast<unsigned char>(c) < 0x20) {
      Fail(path,
           "a separator cannot hold digits, signs, E or control characters, found " + Quoted(text));
    }
  }
  return text;
}

// The zone is the chart's, needed for X values written as dates. Names either stays empty or runs
// parallel to Points, one entry per point, so an index into one is valid in the other.
TSeriesDescription ReadSeries(const json& v, const std::string& path,
                              const plume::TTimeZone& zone) {
  if (!v.is_object()) Expected(path, "an object", v);
  CheckKeys(v, path,
            {"kind", "caption", "points", "axis", "color", "lineWidth", "lineStyle", "marker",
             "markerSize", "valueLabels", "donutHole", "smooth", "visible"});
  TSeriesDescription series;
  if (v.contains("kind")) series.Kind = ReadKind(v["kind"], Member(path, "kind"));
  if (v.contains("visible")) series.Visible = ReadBool(v["visible"], Member(path, "visible"));
  if (v.contains("axis")) series.Axis = ReadSeriesAxis(v["axis"], Member(path, "axis"));
  if (v.contains("caption"))
    series.Caption = ReadText(v["caption"], Member(path, "caption"), MaxCaptionBytes);
  ReadSeriesLook(v, path, series);
  // Only the points are required; an empty array is accepted here, and ChartFromJson judges the
  // chart as a whole.
  if (!v.contains("points")) Fail(Member(path, "points"), "missing: a series needs its points");
  const std::string pointsPath = Member(path, "points");
  const json& points = v["points"];
  if (!points.is_array()) Expected(pointsPath, "an array of [x, y] points", points);
  series.Points.reserve(points.size());
  bool named = false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string pointPath = Element(pointsPath, i);
    const json& point = points[i];
    if (!point.is_array() || point.size() < 2 || point.size() > 3)
      Fail(pointPath, "expected a point [x, y] or [x, y, \"name\"], found " +
                          (point.is_array() ? "an array of " + std::to_string(point.size())
                                            : TypeName(point)));
    const double x = ReadX(point[0], Element(pointPath, 0), zone);
    // null is a missing value: a gap in a line, curve or area, no bar.
    const double y = point[1].is_null() ? std::numeric_limits<double>::quiet_NaN()
                                        : ReadNumber(point[1], Element(pointPath, 1));
    series.Points.emplace_back(x, y);
    if (point.size() == 3) {
      // The first name may come late: when point 2 is the first with one, Names gets two empty
      // entries for points 0 and 1 before it.
      if (!named) series.Names.resize(i);
      named = true;
      series.Names.push_back(ReadText(point[2], Element(pointPath, 2), MaxCaptionBytes));
    } else if (named) {
      series.Names.emplace_back();
    }
  }
  if (named) series.Names.resize(series.Points.size());
  return series;
}

// Thrown out of the parser with a position counted from 1 in the bytes read, which ReadJsonChart
// turns into a line and column.
struct TSyntaxError {
  std::size_t Position;
  std::string What;
};

// Carries no position, because the key callback is not given one, so the message can only name the
// property.
struct TDuplicateKey {
  std::string Key;
};

// Builds the document like json::parse, but reports where a number too large for a double
// stands, as for any other syntax error, and refuses a property given twice in one object
// (json::parse would keep the last one and drop the other without a word).
class TDomBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  // The tree is built in value, which must outlive the builder. The base class's callbacks are not
  // virtual; sax_parse is a template on the handler's type, so the versions declared here are
  // called when it is given a TDomBuilder pointer.
  explicit TDomBuilder(json& value) : json_sax_dom_parser(value, true) {}
  bool start_object(std::size_t size) {
    // One set of names per open object, innermost last: {"a":{"x":1},"x":2} passes, since the two
    // x belong to different objects.
    Keys_.emplace_back();
    return json_sax_dom_parser::start_object(size);
  }
  bool end_object() {
    Keys_.pop_back();
    return json_sax_dom_parser::end_object();
  }
  bool key(std::string& name) {
    if (!Keys_.back().insert(name).second) throw TDuplicateKey{name};
    return json_sax_dom_parser::key(name);
  }
  template <class E>
  bool parse_error(std::size_t position, const std::string& token, const E& error) {
    // 406 is the library's id for a number overflow. In "[1e999]" the parser has read 6 bytes and
    // the token has 5, so 6 + 1 - 5 = 2, the place of the 1.
    if (error.id == 406)  // the position of the number's first byte
      throw TSyntaxError{position + 1 - std::min(position, token.size()),
                         "number out of range: " + Shortened(token)};
    std::string what = error.what();
    // Drops the library's own prefix up to its line and column, since ReadJsonChart puts the place
    // in front itself. If "column" is not found, the second search fails too and the text stays
    // whole.
    const std::size_t cut = what.find(": ", what.find("column"));
    if (cut != std::string::npos) what = what.substr(cut + 2);
    // The parser quotes the whole token it stopped in: keep the start of it.
    const std::size_t read = what.find("last read: '");
    if (read != std::string::npos) {
      // 12 is the length of the marker "last read: '", so start is the first byte of the quoted
      // token; the closing quote is looked for from the end because the token may hold quotes
      // itself.
      const std::size_t start = read + 12;
      const std::size_t stop = what.rfind('\'');
      if (stop != std::string::npos && stop >= start) {
        what = what.substr(0, start) +
               Shortened(std::string_view(what).substr(start, stop - start)) + what.substr(stop);
      }
    }
    throw TSyntaxError{position, "invalid JSON: " + what};
  }

 private:
  std::vector<std::set<std::string>> Keys_;
};

// The axes' ranges, kinds and number format; ends and separators are checked against each
// other, so that a chart is never given an empty range or labels that cannot be read.
void ReadAxes(const json& v, TChartDescription& chart) {
  auto has = [&](const char* key) { return v.contains(key); };
  if (has("axisYIncludesZero"))
    chart.AxisYIncludesZero = ReadBool(v["axisYIncludesZero"], "axisYIncludesZero");
  if (has("axisRoundSteps")) chart.AxisRoundSteps = ReadBool(v["axisRoundSteps"], "axisRoundSteps");
  if (has("axisYLog")) chart.AxisYLog = ReadBool(v["axisYLog"], "axisYLog");
  if (has("axisXKind")) chart.AxisXKind = ReadAxisKind(v["axisXKind"], "axisXKind");
  if (has("axisXTimeZone")) {
    chart.AxisXTimeZone = ReadString(v["axisXTimeZone"], "axisXTimeZone");
    // A trial lookup, so that an unknown zone is reported under axisXTimeZone; the zone itself is
    // located again below.
    try {
      (void)plume::TTimeZone::Locate(*chart.AxisXTimeZone);
    } catch (const EConvertError& e) {
      Fail("axisXTimeZone", e.what());
    }
  }
  // Needed before the ends of the X axis, which may be dates. Without a named zone a default-built
  // TTimeZone is used.
  const plume::TTimeZone zone =
      chart.AxisXTimeZone ? plume::TTimeZone::Locate(*chart.AxisXTimeZone) : plume::TTimeZone();
  if (has("axisXMin")) chart.AxisXMin = ReadX(v["axisXMin"], "axisXMin", zone);
  if (has("axisXMax")) chart.AxisXMax = ReadX(v["axisXMax"], "axisXMax", zone);
  if (has("axisYMin")) chart.AxisYMin = ReadNumber(v["axisYMin"], "axisYMin");
  if (has("axisYMax")) chart.AxisYMax = ReadNumber(v["axisYMax"], "axisYMax");
  // Checked only when both ends are given; the negated < refuses equal ends as well.
  if (chart.AxisXMin && chart.AxisXMax && !(*chart.AxisXMin < *chart.AxisXMax))
    Fail("axisXMax", "must be above axisXMin");
  if (chart.AxisYMin && chart.AxisYMax && !(*chart.AxisYMin < *chart.AxisYMax))
    Fail("axisYMax", "must be above axisYMin");
  // Zero and negative numbers have no logarithm, so each end that is given must be above 0;
  // without axisYLog they are accepted.
  if (chart.AxisYLog.value_or(false)) {
    if (chart.AxisYMin && !(*chart.AxisYMin > 0))
      Fail("axisYMin", "a logarithmic axis starts above 0");
    if (chart.AxisYMax && !(*chart.AxisYMax > 0))
      Fail("axisYMax", "a logarithmic axis ends above 0");
  }
  if (has("axisY2Title")) chart.AxisY2Title = ReadString(v["axisY2Title"], "axisY2Title");
  if (has("decimalSeparator"))
    chart.DecimalSeparator = ReadSeparator(v["decimalSeparator"], "decimalSeparator", false);
  if (has("thousandSeparator"))
    chart.ThousandSeparator = ReadSeparator(v["thousandSeparator"], "thousandSeparator", true);
  // A missing decimal separator counts as ".": thousandSeparator "." alone is refused, but passes
  // together with decimalSeparator ",". An empty one cannot clash.
  if (chart.ThousandSeparator && !chart.ThousandSeparator->empty() &&
      chart.ThousandSeparator == chart.DecimalSeparator.value_or("."))
    Fail("thousandSeparator", "must differ from the decimal separator");
}

}  // namespace

// Builds the chart from a parsed document; a fault is thrown with its path but without a file
// name, which ReadJsonChart adds. With RequireOutput a missing output is an error, otherwise the
// field keeps its default.
TChartDescription ChartFromJson(const json& v, bool RequireOutput) {
  if (!v.is_object()) Expected("", "an object describing a chart", v);
  CheckKeys(v, "",
            {"title",
             "showTitle",
             "showLegend",
             "showXGrid",
             "showYGrid",
             "axisXTitle",
             "axisYTitle",
             "axisXOnePerValue",
             "axisXScale",
             "axisYScale",
             "monochrome",
             "color",
             "titleFont",
             "width",
             "height",
             "scale",
             "simplify",
             "controlDefaults",
             "output",
             "series",
             "axisYIncludesZero",
             "axisXMin",
             "axisXMax",
             "axisYMin",
             "axisYMax",
             "axisRoundSteps",
             "axisXKind",
             "axisXTimeZone",
             "axisYLog",
             "axisY2Title",
             "decimalSeparator",
             "thousandSeparator",
             "stacking",
             "referenceLines",
             "notes"});
  TChartDescription chart;
  auto has = [&](const char* key) { return v.contains(key); };
  if (has("title")) chart.Title = ReadText(v["title"], "title", MaxTitleBytes);
  if (has("showTitle")) chart.ShowTitle = ReadBool(v["showTitle"], "showTitle");
  if (has("showLegend")) chart.ShowLegend = ReadBool(v["showLegend"], "showLegend");
  if (has("showXGrid")) chart.ShowXGrid = ReadBool(v["showXGrid"], "showXGrid");
  if (has("showYGrid")) chart.ShowYGrid = ReadBool(v["showYGrid"], "showYGrid");
  if (has("axisXTitle"))
    chart.AxisXTitle = ReadText(v["axisXTitle"], "axisXTitle", MaxCaptionBytes);
  if (has("axisYTitle"))
    chart.AxisYTitle = ReadText(v["axisYTitle"], "axisYTitle", MaxCaptionBytes);
  if (has("axisXOnePerValue"))
    chart.AxisXOnePerValue = ReadBool(v["axisXOnePerValue"], "axisXOnePerValue");
  if (has("axisXScale")) chart.AxisXScale = ReadFloat(v["axisXScale"], "axisXScale");
  if (has("axisYScale")) chart.AxisYScale = ReadFloat(v["axisYScale"], "axisYScale");
  if (has("monochrome")) chart.Monochrome = ReadBool(v["monochrome"], "monochrome");
  if (has("color")) chart.Color = ReadColor(v["color"], "color");
  if (has("titleFont")) chart.TitleFont = ReadFont(v["titleFont"], "titleFont");
  if (has("stacking")) {
    static constexpr std::array<std::pair<std::string_view, TStacking>, 3> Modes = {
        {{"none", stNone}, {"stacked", stStacked}, {"percent", stPercent}}};
    chart.Stacking = ReadName(v["stacking"], "stacking", "stacking", Modes);
  }
  // Appends one element at a time with the given reader, passing each its path, such as notes[2];
  // a missing key leaves the list as it was.
  const auto readList = [&](const char* key, auto read, auto& into) {
    if (!has(key)) return;
    const json& list = v[key];
    if (!list.is_array()) Expected(key, "an array", list);
    for (std::size_t i = 0; i < list.size(); ++i) into.push_back(read(list[i], Element(key, i)));
  };
  readList("referenceLines", ReadReferenceLine, chart.ReferenceLines);
  readList("notes", ReadNote, chart.Notes);
  if (has("width"))
    chart.Width = std::int32_t(ReadInteger(v["width"], "width", MinChartSide, MaxChartSide));
  if (has("height"))
    chart.Height = std::int32_t(ReadInteger(v["height"], "height", MinChartSide, MaxChartSide));
  if (has("scale")) {
    chart.Scale = ReadNumber(v["scale"], "scale");
    if (chart.Scale < MinOutputScale || chart.Scale > MaxOutputScale)
      Fail("scale", "out of range: " + v["scale"].dump() + " (expected 0.25 to 8)");
  }
  if (has("simplify")) chart.Simplify = ReadBool(v["simplify"], "simplify");
  if (has("controlDefaults"))
    chart.ControlDefaults = ReadBool(v["controlDefaults"], "controlDefaults");
  if (has("output")) {
    chart.Output = ReadString(v["output"], "output");
    // Refused whether or not an output is required: to give none, leave out the property.
    if (chart.Output.empty()) Fail("output", "an output path cannot be empty");
  } else if (RequireOutput) {
    Fail("output", "missing: every chart of a batch names its output file");
  }
  // Must come before the zone is taken from the chart: it sets AxisXTimeZone and has proved that
  // the zone can be located.
  ReadAxes(v, chart);
  plume::TTimeZone zone;
  if (chart.AxisXTimeZone) zone = plume::TTimeZone::Locate(*chart.AxisXTimeZone);
  if (!has("series")) Fail("series", "missing: a chart needs at least one series");
  const json& series = v["series"];
  if (!series.is_array()) Expected("series", "an array of series", series);
  // Counted before the first series is read, so an oversized list costs no further work.
  if (series.size() > MaxSeries)
    Fail("series", "more than " + std::to_string(MaxSeries) + " series");
  for (std::size_t i = 0; i < series.size(); ++i)
    chart.Series.push_back(ReadSeries(series[i], Element("series", i), zone));
  // Null values were stored as NaN, so a series of nothing but gaps has no value.
  const auto noValue = [](const TSeriesDescription& s) {
    return std::none_of(s.Points.begin(), s.Points.end(),
                        [](const auto& p) { return std::isfinite(p.second); });
  };
  // all_of is also true for no series at all, so "series": [] fails here too. One finite Y
  // anywhere is enough, even in a series that is not visible.
  if (std::all_of(chart.Series.begin(), chart.Series.end(), noValue))
    Fail("series", "empty data set: no series has a point");
  return chart;
}

// Line, when given, is the number reported for the first line of Text, and later lines count on
// from it; without it, counting starts at 1 and faults in the values name only the file.
TChartDescription ReadJsonChart(std::string_view Text, const std::string& Name, bool RequireOutput,
                                std::optional<std::int64_t> Line) {
  // Runs before the parser, so an oversized value is refused before memory is spent on a tree for
  // it.
  TJsonBounds(Name, Line.value_or(1)).Feed(Text);
  json value;
  TDomBuilder builder(value);
  try {
    json::sax_parse(Text.begin(), Text.end(), &builder);
  } catch (const TSyntaxError& e) {
    // The position counts the bytes read, the one where the parser stopped included.
    const std::size_t stop =
        std::min<std::size_t>(e.Position > 0 ? e.Position - 1 : 0, Text.size());
    const std::string_view before = Text.substr(0, stop);
    const auto line = std::count(before.begin(), before.end(), '\n') + Line.value_or(1);
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = stop - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    throw DataError(Name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                    e.What)
        .Place(e.What, std::nullopt, std::int64_t(column));
  } catch (const TDuplicateKey& e) {
    const std::string what = "property " + Quoted(e.Key) + " appears twice in one object";
    throw DataError((Line ? Name + ":" + std::to_string(*Line) : Name) + ": " + what)
        .Place(what, std::nullopt);
  }
  try {
    return ChartFromJson(value, RequireOutput);
  } catch (const ECliError& e) {
    // The tree gives no positions here, so a fault found in it is placed by its path, with the
    // file name and, if given, Line.
    const std::string where = Line ? Name + ":" + std::to_string(*Line) : Name;
    throw e.Located(where);
  }
}
