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

#include "cli/CliError.h"
#include "cli/InputLimits.h"
#include "cli/JsonBounds.h"
#include "cli/NumberText.h"

using nlohmann::json;

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw DataError((path.empty() ? std::string("top level") : path) + ": " + what).Place(what, path);
}

std::string Member(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

std::string Element(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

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
  if (text.size() > limit)
    Fail(path, "text longer than " + (limit >= (std::size_t(1) << 20)
                                          ? std::to_string(limit >> 20) + " MiB"
                                          : std::to_string(limit >> 10) + " KiB"));
  return text;
}

double ReadNumber(const json& v, const std::string& path) {
  if (!v.is_number()) Expected(path, "a number", v);
  const double value = v.get<double>();
  if (!std::isfinite(value)) Fail(path, "number out of range");
  return value;
}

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

float ReadFloat(const json& v, const std::string& path) {
  const double value = ReadNumber(v, path);
  if (std::fabs(value) > double(FLT_MAX))
    Fail(path, "number out of range of a single: " + v.dump());
  return float(value);
}

TColor ReadColor(const json& v, const std::string& path) {
  const std::string text = ReadString(v, path);
  const bool ok = text.size() == 7 && text[0] == '#' &&
                  std::all_of(text.begin() + 1, text.end(),
                              [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  if (!ok) Fail(path, "expected a colour \"#RRGGBB\", found " + Quoted(text));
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
  if (font.Height == 0) Fail(Member(path, "height"), "a font height cannot be 0");
  if (v.contains("style")) {
    const std::string stylePath = Member(path, "style");
    const json& list = v["style"];
    if (!list.is_array()) Expected(stylePath, "an array of styles", list);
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
  Fail(path, "unknown series kind " + Quoted(name) + " (expected line, smooth or bar)");
}

TSeriesDescription ReadSeries(const json& v, const std::string& path) {
  if (!v.is_object()) Expected(path, "an object", v);
  CheckKeys(v, path, {"kind", "caption", "points"});
  TSeriesDescription series;
  if (v.contains("kind")) series.Kind = ReadKind(v["kind"], Member(path, "kind"));
  if (v.contains("caption"))
    series.Caption = ReadText(v["caption"], Member(path, "caption"), MaxCaptionBytes);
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
    const double x = ReadNumber(point[0], Element(pointPath, 0));
    // null: a missing value, a gap in the series.
    const double y = point[1].is_null() ? std::numeric_limits<double>::quiet_NaN()
                                        : ReadNumber(point[1], Element(pointPath, 1));
    series.Points.emplace_back(x, y);
    if (point.size() == 3) {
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

struct TSyntaxError {
  std::size_t Position;
  std::string What;
};

struct TDuplicateKey {
  std::string Key;
};

// Builds the document like json::parse, but reports where a number too large for a double
// stands, as for any other syntax error, and refuses a property given twice in one object
// (json::parse would keep the last one and drop the other without a word).
class TDomBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  explicit TDomBuilder(json& value) : json_sax_dom_parser(value, true) {}
  bool start_object(std::size_t size) {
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
    if (error.id == 406)  // the position of the number's first byte
      throw TSyntaxError{position + 1 - std::min(position, token.size()),
                         "number out of range: " + Shortened(token)};
    std::string what = error.what();
    const std::size_t cut = what.find(": ", what.find("column"));
    if (cut != std::string::npos) what = what.substr(cut + 2);
    // The parser quotes the whole token it stopped in: keep the start of it.
    const std::size_t read = what.find("last read: '");
    if (read != std::string::npos) {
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

}  // namespace

TChartDescription ChartFromJson(const json& v, bool RequireOutput) {
  if (!v.is_object()) Expected("", "an object describing a chart", v);
  CheckKeys(v, "",
            {"title", "showTitle", "showLegend", "showXGrid", "showYGrid", "axisXTitle",
             "axisYTitle", "axisXOnePerValue", "axisXScale", "axisYScale", "monochrome", "color",
             "titleFont", "width", "height", "scale", "simplify", "output", "series"});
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
  if (has("output")) {
    chart.Output = ReadString(v["output"], "output");
    if (chart.Output.empty()) Fail("output", "an output path cannot be empty");
  } else if (RequireOutput) {
    Fail("output", "missing: every chart of a batch names its output file");
  }
  if (!has("series")) Fail("series", "missing: a chart needs at least one series");
  const json& series = v["series"];
  if (!series.is_array()) Expected("series", "an array of series", series);
  if (series.size() > MaxSeries)
    Fail("series", "more than " + std::to_string(MaxSeries) + " series");
  for (std::size_t i = 0; i < series.size(); ++i)
    chart.Series.push_back(ReadSeries(series[i], Element("series", i)));
  if (std::none_of(chart.Series.begin(), chart.Series.end(), [](const TSeriesDescription& s) {
        return std::any_of(s.Points.begin(), s.Points.end(),
                           [](const auto& p) { return std::isfinite(p.second); });
      }))
    Fail("series", "empty data set: no series has a point");
  return chart;
}

TChartDescription ReadJsonChart(std::string_view Text, const std::string& Name, bool RequireOutput,
                                std::optional<std::int64_t> Line) {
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
    const std::string where = Line ? Name + ":" + std::to_string(*Line) : Name;
    throw e.Located(where);
  }
}
