// Bad input of every kind: each case names the expected message fragment and exit code, and
// leaves no output file behind (and an existing one as it was).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/cli/CliRun.h"

using namespace cli_test;

namespace {

// Runs the program on a table of faulty inputs and checks that each run fails in the same orderly
// way. Cases() builds the rows, and the single test turns each row into files in a folder and a
// command line, then compares the exit code, both output streams and the folder's contents with
// what the row and the common rules demand. Each row runs twice, first with no output file and
// then over an existing one. The folder is listed after the inputs are written and again after the
// run, so that order must be kept.
struct TBadCase {
  // Shown by SCOPED_TRACE when a check fails. Labels need not be unique: "scale out of range"
  // names both a JSON row and a command line row, so look at the printed error text as well.
  const char* Label;
  // What happens to the text depends on InputName. With a name, the file is written even when the
  // text is empty, as in the "empty file" row; without a name, a non-empty text becomes standard
  // input; with both empty, the run gets no input.
  std::string Input;  // written to the file named by InputName unless empty
  // Relative to the test folder, and also passed as the first argument after "render". The
  // extension matters: the same good table fails as "data.txt" because the format cannot be told
  // from it.
  std::string InputName;
  // Words passed on in their order after the input name. The word "NOOUT" is taken out and stops
  // the test from adding its default "-o out.png"; an "-o" in the list stops that too.
  std::vector<std::string> Args;  // "OUT" stands for the output path
  // Searched for anywhere in standard error, so a row may leave out the file name or the end of
  // the message. Line breaks count: one row expects a series name that has a line break in it.
  std::string Fragment;
  // In these rows 1 goes with faulty data or a file that cannot be opened or created, and 2 with a
  // command line that cannot be carried out as given.
  int Code;
};

// A valid "series" member without the braces around it. Rows put it beside one faulty property, so
// that the property is the only fault and an "empty data set" message cannot hide it.
const std::string Series = R"("series": [{"kind": "bar", "points": [[1, 2], [2, 3]]}])";

std::vector<TBadCase> Cases() {
  return {
      // CSV and TSV data.
      {"malformed number",
       "x,a\n1,2\n2,abc\n",
       "bad.csv",
       {},
       "bad.csv:3:3: expected a number, found \"abc\" in series \"a\"",
       1},
      {"too many cells",
       "x,a\n1,2,3\n",
       "bad.csv",
       {},
       "bad.csv:2:5: row has 3 cells, expected 2",
       1},
      {"infinite value",
       "x,a\n1,inf\n",
       "bad.csv",
       {},
       "bad.csv:2:3: expected a finite number, found \"inf\"",
       1},
      {"only missing values",
       "x,a,b\n1,NA,-\n2\n3,null,N/A\n",
       "bad.csv",
       {},
       "bad.csv: empty data set: no series has a value",
       1},
      {"infinite X",
       "x,a\n-inf,1\n",
       "bad.csv",
       {},
       "bad.csv:2:1: expected a finite number, found \"-inf\" for X",
       1},
      {"number beyond a double",
       "x,a\n1,1e999\n",
       "bad.csv",
       {},
       "bad.csv:2:3: number out of range: \"1e999\"",
       1},
      {"empty X",
       "x,a\n,1\n",
       "bad.csv",
       {},
       "bad.csv:2:1: expected a number, found an empty cell",
       1},
      {"hexadecimal", "x,a\n1,0x10\n", "bad.csv", {}, "found \"0x10\"", 1},
      {"decimal comma where a point is given",
       "x\ta\n1\t2,5\n",
       "bad.tsv",
       {"--decimal", "."},
       "bad.tsv:2:3: expected a number, found \"2,5\"",
       1},
      {"decimal point where a comma is given",
       "x;a\n1;2.5\n",
       "bad.csv",
       {"--decimal", ","},
       "bad.csv:2:3: expected a number, found \"2.5\"",
       1},
      {"header only",
       "x,a\n",
       "bad.csv",
       {},
       "bad.csv: empty data set: no rows after the header",
       1},
      {"no values",
       "x,a\n1,\n2,\n",
       "bad.csv",
       {},
       "bad.csv: empty data set: no series has a value",
       1},
      {"empty file", "", "bad.csv", {}, "bad.csv: empty data set", 1},
      {"no series column",
       "x\n1\n",
       "bad.csv",
       {},
       "bad.csv:1:1: the header needs a column for X",
       1},
      {"unterminated quote",
       "x,\"a\n1,2\n",
       "bad.csv",
       {},
       "bad.csv:1:3: quoted cell without its closing quote",
       1},
      {"text after a closing quote",
       "x,\"a\"b\n1,2\n",
       "bad.csv",
       {},
       "bad.csv:1:6: expected a separator or the end of the line after a quoted cell",
       1},
      {"position after a quoted line break",
       "x,\"a\nb\"\n1,q\n",
       "bad.csv",
       {},
       "bad.csv:3:3: expected a number, found \"q\" in series \"a\nb\"",
       1},
      // Bounds: nothing too long is read whole or echoed whole.
      {"number longer than 4 KiB",
       "x,a\n1," + std::string(5000, '7') + "\n",
       "bad.csv",
       {},
       "bad.csv:2:3: number longer than 4 KiB",
       1},
      {"caption longer than 64 KiB",
       "x,a," + std::string(70000, 'c') + "\n1,2,3\n",
       "bad.csv",
       {},
       "bad.csv:1:5: cell longer than 64 KiB",
       1},
      {"quoted caption longer than 64 KiB",
       "x,\"" + std::string(70000, 'c') + "\"\n1,2\n",
       "bad.csv",
       {},
       "bad.csv:1:3: cell longer than 64 KiB",
       1},
      {"more than 1000 series",
       [] {
         // The caption "x" takes column 1 and each ",s" adds two columns, so series n starts at
         // column 2n + 1. Series 1001 is the first one over the limit, which gives the expected
         // column 2003.
         std::string header = "x";
         for (int i = 0; i < 1001; ++i) header += ",s";
         return header + "\n";
       }(),
       "bad.csv",
       {},
       "bad.csv:1:2003: more than 1000 series",
       1},
      {"more than 100000 cells in a row",
       [] {
         // The first cell plus 100000 more makes 100001, one over the limit, and the last starts
         // at column 2 * 100000 + 1 = 200001. The header has only two cells, so the row also has
         // the wrong length; the expected message requires the limit to be reported rather than
         // the mismatch.
         std::string row = "1";
         for (int i = 0; i < 100000; ++i) row += ",2";
         return "x,a\n" + row + "\n";
       }(),
       "bad.csv",
       {},
       "bad.csv:2:200001: more than 100000 cells in a row",
       1},
      {"long text quoted in part",
       "x,a\n1," + std::string(300, 'z') + "\n",
       "bad.csv",
       {},
       "found \"" + std::string(60, 'z') + "...\" in series",
       1},
      {"JSON number longer than 4 KiB",
       R"({"series": [{"points": [[1, )" + std::string(5000, '1') + "]]}]}",
       "bad.json",
       {},
       "bad.json:1:29: number longer than 4 KiB",
       1},
      {"JSON text longer than 1 MiB",
       R"({"title": ")" + std::string((1 << 20) + 1, 't') + "\", " + Series + "}",
       "bad.json",
       {},
       "bad.json:1:11: text longer than 1 MiB",
       1},
      {"JSON caption longer than 64 KiB",
       R"({"series": [{"caption": ")" + std::string(70000, 'c') + R"(", "points": [[1, 2]]}]})",
       "bad.json",
       {},
       "bad.json: series[0].caption: text longer than 64 KiB",
       1},
      {"JSON axis title longer than 64 KiB",
       R"({"axisXTitle": ")" + std::string(70000, 'c') + "\", " + Series + "}",
       "bad.json",
       {},
       "bad.json: axisXTitle: text longer than 64 KiB",
       1},
      {"more than 1000 JSON series",
       [] {
         // All 1001 series have empty points, which alone would be an "empty data set". The row
         // therefore also fixes the order of the checks: the number of series comes before the
         // search for a value.
         std::string series = R"({"series": [)";
         // The comma goes before each element but the first, since JSON allows none after the
         // last. The std::string is needed because two literals cannot be joined with +.
         for (int i = 0; i < 1001; ++i) series += std::string(i ? "," : "") + R"({"points": []})";
         return series + "]}";
       }(),
       "bad.json",
       {},
       "bad.json: series: more than 1000 series",
       1},
      {"long JSON literal quoted in part",
       R"({"series": )" + std::string(3000, 't') + "}",
       "bad.json",
       {},
       "invalid JSON: syntax error",
       1},
      {"long unknown key quoted in part",
       "{\"" + std::string(3000, 'k') + "\": 1, " + Series + "}",
       "bad.json",
       {},
       "bad.json: " + std::string(60, 'k') + "...: unknown property",
       1},
      {"axis title on the command line longer than 64 KiB",
       "x,a\n1,2\n",
       "ok.csv",
       {"--x-title", std::string(65537, 'x')},
       "--x-title: longer than 64 KiB",
       2},
      {"long kind quoted in part",
       "x,a\n1,2\n",
       "ok.csv",
       {"--kind", std::string(3000, 'k')},
       "--kind: unknown series kind \"" + std::string(60, 'k') + "...\"",
       2},
      // JSON descriptions.
      {"JSON syntax", "{\"series\": [}", "bad.json", {}, "bad.json:1:13: invalid JSON", 1},
      {"JSON syntax on a later line",
       "{\n  \"title\": \"a\",\n  oops\n}",
       "bad.json",
       {},
       "bad.json:3:3: invalid JSON",
       1},
      {"unknown series kind",
       R"({"series": [{"kind": "pie", "points": [[1, 2]]}]})",
       "bad.json",
       {},
       "bad.json: series[0].kind: unknown series kind \"pie\" (expected line, smooth or bar)",
       1},
      {"property given twice",
       "{\"title\": \"a\", \"titleFont\": {\"size\": 9, \"size\": 10}, " + Series + "}",
       "bad.json",
       {},
       "bad.json: property \"size\" appears twice in one object",
       1},
      {"unknown chart property",
       "{\"colour\": \"#FF0000\", " + Series + "}",
       "bad.json",
       {},
       "bad.json: colour: unknown property",
       1},
      {"unknown series property",
       R"({"series": [{"points": [[1, 2]]}, {"points": [[1, 2]], "style": 1}]})",
       "bad.json",
       {},
       "bad.json: series[1].style: unknown property",
       1},
      {"point value not a number",
       R"({"series": [{"points": [[1, 2]]}, {"points": [[1, 2], [2, "3"]]}]})",
       "bad.json",
       {},
       "bad.json: series[1].points[1][1]: expected a number, found a string",
       1},
      {"point not a pair",
       R"({"series": [{"points": [[1, 2], [3]]}]})",
       "bad.json",
       {},
       "bad.json: series[0].points[1]: expected a point [x, y]",
       1},
      {"number beyond a double in JSON",
       R"({"series": [{"points": [[1, 1e400]]}]})",
       "bad.json",
       {},
       "bad.json:1:29: number out of range: 1e400",
       1},
      {"point name not a string",
       R"({"series": [{"points": [[1, 2, 3]]}]})",
       "bad.json",
       {},
       "series[0].points[0][2]: expected a string, found a number",
       1},
      {"width out of range",
       "{\"width\": 0, " + Series + "}",
       "bad.json",
       {},
       "bad.json: width: out of range: 0 (expected 8 to 8192)",
       1},
      {"height not whole",
       "{\"height\": 600.5, " + Series + "}",
       "bad.json",
       {},
       "bad.json: height: expected a whole number from 8 to 8192",
       1},
      {"scale out of range",
       "{\"scale\": 100, " + Series + "}",
       "bad.json",
       {},
       "bad.json: scale: out of range: 100",
       1},
      {"axis scale beyond a single",
       "{\"axisYScale\": 1e300, " + Series + "}",
       "bad.json",
       {},
       "axisYScale: number out of range of a single",
       1},
      {"no series", R"({"series": []})", "bad.json", {}, "bad.json: series: empty data set", 1},
      {"only null values",
       R"({"series": [{"points": [[1, null]]}]})",
       "bad.json",
       {},
       "bad.json: series: empty data set",
       1},
      {"null X",
       R"({"series": [{"points": [[null, 1]]}]})",
       "bad.json",
       {},
       "series[0].points[0][0]: expected a number, found null",
       1},
      {"series without points",
       R"({"series": [{"points": []}]})",
       "bad.json",
       {},
       "bad.json: series: empty data set",
       1},
      {"series missing", R"({"title": "x"})", "bad.json", {}, "bad.json: series: missing", 1},
      {"not an object", "[1, 2]", "bad.json", {}, "bad.json: top level: expected an object", 1},
      {"title not a string",
       "{\"title\": 5, " + Series + "}",
       "bad.json",
       {},
       "bad.json: title: expected a string, found a number",
       1},
      {"flag not a boolean",
       "{\"monochrome\": \"yes\", " + Series + "}",
       "bad.json",
       {},
       "bad.json: monochrome: expected true or false, found a string",
       1},
      {"unknown font style",
       "{\"titleFont\": {\"style\": [\"bold\", \"wide\"]}, " + Series + "}",
       "bad.json",
       {},
       "bad.json: titleFont.style[1]: unknown font style \"wide\"",
       1},
      {"font size and height",
       "{\"titleFont\": {\"size\": 9, \"height\": 12}, " + Series + "}",
       "bad.json",
       {},
       "titleFont.height: give the size or the height of a font, not both",
       1},
      {"colour not #RRGGBB",
       "{\"color\": \"red\", " + Series + "}",
       "bad.json",
       {},
       "bad.json: color: expected a colour \"#RRGGBB\", found \"red\"",
       1},
      // Files.
      {"missing input", "", "", {"missing.csv"}, "cannot open \"missing.csv\": No such file", 1},
      {"input is a folder", "", "", {"."}, "cannot tell the format", 2},
      {"unwritable output",
       "x,a\n1,2\n",
       "ok.csv",
       {"-o", "no/such/folder/out.png"},
       "Cannot create file",
       1},
      // The command line.
      {"input format unknown",
       "x,a\n1,2\n",
       "data.txt",
       {},
       "cannot tell the format of \"data.txt\"",
       2},
      {"output format unknown",
       "x,a\n1,2\n",
       "ok.csv",
       {"-o", "out.gif"},
       "cannot tell the format of \"out.gif\"",
       2},
      {"standard input without --format",
       "x,a\n1,2\n",
       "",
       {"-"},
       "reading standard input needs --format",
       2},
      {"standard output without --to",
       "x,a\n1,2\n",
       "ok.csv",
       {"-o", "-"},
       "writing standard output needs --to",
       2},
      {"no output", "x,a\n1,2\n", "ok.csv", {"NOOUT"}, "render needs an output file: -o OUTPUT", 2},
      {"size zero", "x,a\n1,2\n", "ok.csv", {"--size", "0x600"}, "--size: out of range: 0x600", 2},
      {"size too large",
       "x,a\n1,2\n",
       "ok.csv",
       {"--size", "800x100000"},
       "--size: out of range",
       2},
      {"size malformed",
       "x,a\n1,2\n",
       "ok.csv",
       {"--size", "800"},
       "--size: expected WIDTHxHEIGHT",
       2},
      {"scale out of range", "x,a\n1,2\n", "ok.csv", {"--scale", "0"}, "--scale: out of range", 2},
      {"unknown kind",
       "x,a\n1,2\n",
       "ok.csv",
       {"--kind", "pie"},
       "--kind: unknown series kind \"pie\"",
       2},
      {"kinds do not fit the series",
       "x,a,b,c\n1,2,3,4\n",
       "ok.csv",
       {"--kind", "bar,line"},
       "--kind: 2 kinds for 3 series",
       2},
      {"unknown option", "x,a\n1,2\n", "ok.csv", {"--colour", "red"}, "--colour", 2},
      {"unknown --to", "x,a\n1,2\n", "ok.csv", {"--to", "gif"}, "--to", 2},
      {"jobs zero", "", "", {"--batch", "jobs.jsonl", "--jobs", "0", "NOOUT"}, "--jobs", 2},
      {"batch and an input", "x,a\n1,2\n", "ok.csv", {"--batch", "jobs.jsonl"}, "--batch", 2},
  };
}

// Only EXPECT checks are used here, so a failing row is reported and the remaining rows still run.
TEST(BadInput, EachIsReportedAndWritesNothing) {
  for (const TBadCase& c : Cases()) {
    SCOPED_TRACE(c.Label);
    // The first pass shows that a failed run creates nothing; the second shows that it does not
    // empty, replace or delete a picture that was there before.
    for (const bool outputExists : {false, true}) {
      SCOPED_TRACE(outputExists ? "over an existing output" : "no output before");
      const fs::path dir = TestFolder();
      std::vector<std::string> args = {"render"};
      if (!c.InputName.empty()) {
        // Written through the full path but passed by its bare name, so the program has to run
        // inside dir, and its messages quote the name as the row expects it.
        WriteText(dir / c.InputName, c.Input);
        args.push_back(c.InputName);
      }
      // Stays empty unless the row has text for standard input.
      std::string stdinFile;
      // True for the row "standard input without --format", whose "-" comes from Args: the command
      // becomes render - -o out.png. An empty name with an empty Input, as for "missing input",
      // writes nothing.
      if (c.InputName.empty() && !c.Input.empty()) {
        WriteText(dir / "stdin.txt", c.Input);
        stdinFile = (dir / "stdin.txt").string();
      }
      // Both flags are collected over all of Args before the default output is added, because "-o"
      // or "NOOUT" may stand anywhere in the list.
      bool explicitOutput = false;
      bool noOutput = false;
      for (const std::string& a : c.Args) {
        // Only the exact word "-o" counts. A row that used another spelling of the option would
        // get the default output as well.
        explicitOutput = explicitOutput || a == "-o";
        // Example: {"--batch", "jobs.jsonl", "--jobs", "0", "NOOUT"} runs render --batch
        // jobs.jsonl --jobs 0. No row creates jobs.jsonl, so code 2 also shows that the options
        // are checked before the jobs file is opened.
        if (a == "NOOUT") {
          noOutput = true;
        } else {
          args.push_back(a);
        }
      }
      // Most rows rely on this default. Without it they would fail for the missing output and
      // never reach the fault they are about.
      if (!explicitOutput && !noOutput) args.insert(args.end(), {"-o", "out.png"});
      // Written also for rows that send their output elsewhere, such as "out.gif"; for those it is
      // a bystander that must stay untouched.
      if (outputExists) WriteText(dir / "out.png", "earlier picture");
      // Taken after the input, stdin.txt and out.png are in place, so that they count as present
      // before the run. A set is used because directory_iterator gives the entries in no fixed
      // order.
      std::set<fs::path> before;
      for (const auto& entry : fs::directory_iterator(dir)) before.insert(entry.path());

      const TRun run = RunPlumechart(dir, args, stdinFile);
      EXPECT_EQ(run.Code, c.Code) << run.Err;
      // The prefix has to be the very start of standard error, so nothing may be printed ahead of
      // the message.
      EXPECT_TRUE(run.Err.starts_with("plumechart: ")) << run.Err;
      // The printed text is cut at 1000 characters, since a run that echoed its input could
      // otherwise put up to a mebibyte into the test log.
      EXPECT_NE(run.Err.find(c.Fragment), std::string::npos) << run.Err.substr(0, 1000);
      // Holds for every row, however long its input. A quoted text is cut to 60 characters and
      // "...", so 300 letters z show as 63 characters, while an echo of the 5000 digits would
      // break the bound.
      EXPECT_LT(run.Err.size(), 500u) << "input quoted at length";
      // This matters most for "-o -", where a picture would go to standard output.
      EXPECT_EQ(run.Out, "");
      std::set<fs::path> after;
      for (const auto& entry : fs::directory_iterator(dir)) after.insert(entry.path());
      // Comparing whole sets also catches a leftover temporary file under any name and an input
      // that was deleted. The listing is not recursive, so it sees direct entries of dir only.
      EXPECT_EQ(after, before) << "a file was written or removed";
      if (outputExists) {
        // The sets compare names only; a file emptied or overwritten in place shows up here.
        EXPECT_EQ(ReadText(dir / "out.png"), "earlier picture");
      }
    }
  }
}

}  // namespace
