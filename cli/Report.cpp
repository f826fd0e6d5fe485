/*
 * Formats job records and the batch summary as single lines of JSON, and writes such lines to a
 * file or standard output through a raw descriptor. The ordered JSON type keeps fields in the
 * order they are assigned, so moving an assignment changes the report's layout.
 */
#include "cli/Report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "cli/CliError.h"

namespace {

using TJson = nlohmann::ordered_json;

// Microseconds are enough, and keep the lines short.
double Rounded(double seconds) {
  // 0.12345678 becomes 123457 / 1e6 = 0.123457.
  return std::nearbyint(seconds * 1e6) / 1e6;
}

std::string Line(const TJson& value) {
  // Paths and messages may hold bytes that are not UTF-8; by default dump would throw on them,
  // while replace substitutes U+FFFD.
  return value.dump(-1, ' ', false, TJson::error_handler_t::replace) + "\n";
}

}  // namespace

std::string ReportLine(const TJobRecord& R) {
  TJson record;
  record["line"] = R.Line;
  record["output"] = R.Output ? TJson(*R.Output) : TJson(nullptr);
  record["status"] = R.Ok ? "ok" : "error";
  if (!R.Ok) {
    record["error"] = R.Error;
    if (R.JsonPath) record["path"] = *R.JsonPath;
    if (R.Column > 0) record["column"] = R.Column;
  }
  record["seconds"] = Rounded(R.Seconds);
  if (R.Ok) record["bytes"] = R.Bytes;
  return Line(record);
}

std::string ReportLine(const TBatchSummary& S) {
  TJson summary;
  summary["lines"] = S.Lines;
  summary["jobs"] = S.Jobs;
  summary["ok"] = S.Ok;
  summary["failed"] = S.Failed;
  summary["blank"] = S.Blank;
  summary["skipped"] = S.Skipped;
  if (S.Shard) summary["shard"] = *S.Shard;
  if (S.Stopped) summary["stopped"] = true;
  summary["seconds"] = Rounded(S.Seconds);
  TJson record;
  record["summary"] = std::move(summary);
  return Line(record);
}

TReportWriter::TReportWriter(const std::string& Path)
    : Name_(Path == "-" ? "standard output" : "\"" + Path + "\"") {
  if (Path == "-") {
    Fd_ = STDOUT_FILENO;
    return;
  }
  Fd_ = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (Fd_ < 0)
    throw DataError("cannot create the report \"" + Path + "\": " + std::strerror(errno));
  Owned_ = true;
}

TReportWriter::~TReportWriter() {
  // Standard output is borrowed and stays open.
  if (Owned_) close(Fd_);
}

bool TReportWriter::Write(const std::string& Line) {
  // The first failure is kept and ends all writing, so nothing follows a line that was cut off.
  if (!Error_.empty()) return false;
  std::size_t written = 0;
  while (written < Line.size()) {
    const ssize_t n = write(Fd_, Line.data() + written, Line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO stands in.
      Error_ = "cannot write the report to " + Name_ + ": " + std::strerror(n < 0 ? errno : EIO);
      return false;
    }
    written += std::size_t(n);
  }
  return true;
}
