#pragma once
// The report of a batch (--report): JSON Lines, one record per job in the order of the input,
// then one summary record, for programs that collect the results of many batches.
//
//   {"line":3,"output":"out/3.png","status":"ok","seconds":0.0123,"bytes":20480}
//   {"line":4,"output":"out/4.png","status":"error","error":"unknown series kind \"pie\" ...",
//    "path":"series[0].kind","seconds":0.0004}
//   {"summary":{"lines":9,"jobs":7,"ok":6,"failed":1,"blank":2,"skipped":0,"seconds":0.21}}

#include <cstdint>
#include <optional>
#include <string>

struct TJobRecord {
  std::int64_t Line = 0;              // in the input, counted from 1
  std::optional<std::string> Output;  // nothing when the job names none that can be read
  bool Ok = false;
  std::string Error;                    // the reason, without file and line
  std::optional<std::string> JsonPath;  // of the faulty value ("" for the whole description)
  std::int64_t Column = 0;              // of a JSON syntax error, else 0
  double Seconds = 0;                   // reading, drawing and writing the job
  std::uint64_t Bytes = 0;              // of the file written
};

struct TBatchSummary {
  std::int64_t Lines = 0;  // read from the input
  std::int64_t Jobs = 0;   // lines of this shard that are not blank: Ok + Failed
  std::int64_t Ok = 0;
  std::int64_t Failed = 0;
  std::int64_t Blank = 0;            // lines with nothing but spaces
  std::int64_t Skipped = 0;          // lines of the other shards
  std::optional<std::string> Shard;  // "K/N" when the batch had one
  bool Stopped = false;              // the batch ended before its input did
  double Seconds = 0;
};

// Each record as one line of JSON with its "\n". Text that is not UTF-8 is written with
// U+FFFD in place of the bytes that are not.
std::string ReportLine(const TJobRecord& Record);
std::string ReportLine(const TBatchSummary& Summary);

// Writes whole lines to a file or to standard output, each with one system call as soon as it
// is given, so that a reader of a pipe sees every line when its job is done.
class TReportWriter {
 public:
  // Creates (or empties) Path; "-" is standard output. Raises a data error naming the file
  // and the reason when it cannot.
  explicit TReportWriter(const std::string& Path);
  ~TReportWriter();
  TReportWriter(const TReportWriter&) = delete;
  TReportWriter& operator=(const TReportWriter&) = delete;

  // False once a write has failed (a closed pipe gives EPIPE): then Error says why, and
  // nothing more is written.
  bool Write(const std::string& Line);
  // "cannot write the report to NAME: REASON".
  const std::string& Error() const { return Error_; }

 private:
  std::string Name_;
  int Fd_ = -1;
  bool Owned_ = false;
  std::string Error_;
};
