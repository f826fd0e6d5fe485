#!/usr/bin/env python3
"""The JSON Schema of chart descriptions against the program: every description below is valid
by the schema exactly when plumechart renders it, and rejected with exit code 1 otherwise.

usage: check_schema.py SCHEMA PLUMECHART WORKDIR"""
import json
import os
import subprocess
import sys

import jsonschema

S = [{"points": [[1, 2], [2, 3]]}]

CASES = [
    ("minimal", {"series": S}, True),
    ("every property", {
        "title": "All\nof them", "showTitle": True, "showLegend": False, "showXGrid": False,
        "showYGrid": True, "axisXTitle": "x", "axisYTitle": "y", "axisXOnePerValue": True,
        "axisXScale": 0, "axisYScale": -1000.5, "monochrome": True, "color": "#a0B0c0",
        "titleFont": {"name": "Liberation Serif", "size": 12, "style": ["bold", "strikeOut"],
                      "color": "#000000", "charset": 0},
        "width": 8, "height": 8192, "scale": 1, "output": "ignored.png",
        "series": [{"kind": "bar", "caption": "a", "points": [[1, 2, "one"], [2, -3]]},
                   {"kind": "smooth", "points": []}, {"kind": "line", "points": [[0.5, 1e300]]}]},
     True),
    ("font height", {"titleFont": {"height": -19}, "series": S}, True),
    ("control defaults", {"controlDefaults": True, "series": S}, True),
    ("control defaults as text", {"controlDefaults": "yes", "series": S}, False),
    ("unknown property", {"colour": "#000000", "series": S}, False),
    ("unknown series property", {"series": [{"points": [[1, 2]], "colour": "#000000"}]}, False),
    ("business-chart properties", {
        "stacking": "stacked",
        "referenceLines": [{"y": 2, "caption": "target", "color": "#00FF00"}, {"x": [1, 2]}],
        "notes": [{"x": 1, "y": 2, "text": "here", "arrow": True}],
        "series": [{"kind": "bar", "points": [[1, 2], [2, None]], "color": "#123456",
                    "lineWidth": 2, "lineStyle": "dash-dot", "marker": "cross", "markerSize": 4,
                    "valueLabels": "inside"},
                   {"kind": "line", "points": [[1, 3]], "valueLabels": True}]},
     True),
    ("unknown stacking", {"stacking": "stack", "series": S}, False),
    ("unknown marker", {"series": [{"points": [[1, 2]], "marker": "star"}]}, False),
    ("line width 0", {"series": [{"points": [[1, 2]], "lineWidth": 0}]}, False),
    ("donut hole too large", {"series": [{"points": [[1, 2]], "donutHole": 0.96}]}, False),
    ("a hidden series", {"series": [{"points": [[1, 2]], "visible": False}]}, True),
    ("visible as text", {"series": [{"points": [[1, 2]], "visible": "no"}]}, False),
    ("value labels as a number", {"series": [{"points": [[1, 2]], "valueLabels": 1}]}, False),
    ("reference line at x and y", {"referenceLines": [{"x": 1, "y": 2}], "series": S}, False),
    ("reference band of three", {"referenceLines": [{"y": [1, 2, 3]}], "series": S}, False),
    ("note without text", {"notes": [{"x": 1, "y": 2}], "series": S}, False),
    ("unknown font property", {"titleFont": {"weight": 700}, "series": S}, False),
    ("unknown kind", {"series": [{"kind": "donut", "points": [[1, 2]]}]}, False),
    ("width too small", {"width": 7, "series": S}, False),
    ("height too large", {"height": 8193, "series": S}, False),
    ("width not whole", {"width": 100.5, "series": S}, False),
    ("scale too large", {"scale": 9, "series": S}, False),
    ("colour name", {"color": "red", "series": S}, False),
    ("short colour", {"color": "#FFF", "series": S}, False),
    ("font size and height", {"titleFont": {"size": 9, "height": 12}, "series": S}, False),
    ("font height 0", {"titleFont": {"height": 0}, "series": S}, False),
    ("font size 0", {"titleFont": {"size": 0}, "series": S}, False),
    ("empty font name", {"titleFont": {"name": ""}, "series": S}, False),
    ("unknown style", {"titleFont": {"style": ["wide"]}, "series": S}, False),
    ("charset too large", {"titleFont": {"charset": 256}, "series": S}, False),
    ("one-number point", {"series": [{"points": [[1]]}]}, False),
    ("four-element point", {"series": [{"points": [[1, 2, "a", "b"]]}]}, False),
    ("name not a string", {"series": [{"points": [[1, 2, 3]]}]}, False),
    ("text value", {"series": [{"points": [[1, "2"]]}]}, False),
    ("no series", {"series": []}, False),
    ("only empty series", {"series": [{"points": []}]}, False),
    ("missing values", {"series": [{"points": [[1, None], [2, 3], [3, None, "gap"]]}]}, True),
    ("only missing values", {"series": [{"points": [[1, None]]}, {"points": [[2, None]]}]}, False),
    ("missing x", {"series": [{"points": [[None, 1], [2, 3]]}]}, False),
    ("series missing", {"title": "t"}, False),
    ("points missing", {"series": [{"kind": "bar"}]}, False),
    ("flag as text", {"showLegend": "no", "series": S}, False),
    ("axis scale beyond a single", {"axisYScale": 1e39, "series": S}, False),
    ("empty output", {"output": "", "series": S}, False),
    ("not an object", [1, 2], False),
    ("axes for real data", {
        "axisYIncludesZero": True, "axisRoundSteps": True, "axisXKind": "time",
        "axisXTimeZone": "Europe/Berlin", "axisXMin": "2026-01-01", "axisXMax": 1798243200,
        "axisYMin": 1, "axisYMax": 1000, "axisYLog": True, "axisY2Title": "Rate",
        "decimalSeparator": ",", "thousandSeparator": "\u2009",
        "series": [{"points": [["2026-03-01T12:00+01:00", 5], [1780000000, 50]]},
                   {"axis": "right", "points": [["2026-06-01 08:30:05.250", 0.5]]}]},
     True),
    ("category axis", {"axisXKind": "category",
                       "series": [{"points": [[0, 2, "bookworm"], [0, 3, "trixie"]]}]}, True),
    ("unknown axis kind", {"axisXKind": "date", "series": S}, False),
    ("unknown series axis", {"series": [{"axis": "top", "points": [[1, 2]]}]}, False),
    ("X as text that is no date", {"series": [{"points": [["March", 2]]}]}, False),
    ("digit as separator", {"decimalSeparator": "0", "series": S}, False),
    ("empty decimal separator", {"decimalSeparator": "", "series": S}, False),
    ("long separator", {"thousandSeparator": "123456789", "series": S}, False),
    ("range as text", {"axisYMin": "0", "series": S}, False),
]


def main():
    schema_path, exe, workdir = sys.argv[1:4]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    os.makedirs(workdir, exist_ok=True)
    failures = 0
    for label, description, expected in CASES:
        valid = validator.is_valid(description)
        path = os.path.join(workdir, "case.json")
        out = os.path.join(workdir, "case.png")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(description, f)
        if os.path.exists(out):
            os.remove(out)
        run = subprocess.run([exe, "render", path, "-o", out], capture_output=True, text=True)
        rendered = run.returncode == 0
        problems = []
        if valid != expected:
            problems.append(f"schema says {'valid' if valid else 'invalid'}")
        if rendered != expected:
            problems.append(f"plumechart exits {run.returncode}: {run.stderr.strip()}")
        if not rendered and (run.returncode != 1 or os.path.exists(out)):
            problems.append(f"a rejected description must exit 1 and write nothing")
        if problems:
            failures += 1
            print(f"FAIL {label}: " + "; ".join(problems))
    print(f"{len(CASES) - failures} of {len(CASES)} descriptions agree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
