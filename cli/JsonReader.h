#pragma once
// Reads chart descriptions written in JSON (the schema is chart.schema.json beside this file).
// Every error names the JSON path of the faulty value, as in "series[2].points[7][1]".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "cli/ChartDescription.h"

// The chart described by one JSON document. Name prefixes every message ("chart.json" gives
// "chart.json: series[0].kind: ..." and, for syntax errors, "chart.json:LINE:COLUMN: ...").
// Line is the line of the file that Text starts on when Text is one line of a larger file:
// messages then begin "NAME:LINE: ..." and "NAME:LINE:COLUMN: ...".
// With RequireOutput the description must name its output file ("output").
TChartDescription ReadJsonChart(std::string_view Text, const std::string& Name, bool RequireOutput,
                                std::optional<std::int64_t> Line = std::nullopt);

// The chart described by a parsed JSON value. Raises a data error "PATH: WHAT".
TChartDescription ChartFromJson(const nlohmann::json& Value, bool RequireOutput);
