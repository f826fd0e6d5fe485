#include "cli/Batch.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliError.h"
#include "cli/JsonReader.h"
#include "cli/LineReader.h"
#include "cli/Progress.h"
#include "cli/Render.h"
#include "cli/Report.h"
#include "platform/base/FileSaveGroup.h"
#include "platform/base/SysUtils.h"

namespace {

using TClock = std::chrono::steady_clock;

// A longer line is a failed job, not a reason to hold gigabytes.
constexpr std::size_t MaxJobLine = std::size_t(256) << 20;

// Outputs written before the disk is synced once for all of them: enough to make the sync's
// cost small. While one group syncs, the next grows (up to four times this), so that the
// drawing waits for the disk only when the disk is much slower than the drawing.
constexpr std::size_t BatchSaveGroup = 64;

struct TJob {
  std::int64_t Line = 0;
  std::uint64_t Seq = 0;  // the job's place among the jobs, from 0
  std::string Text;
  bool TooLong = false;
  std::optional<TChartDescription> Chart;
  TChartFormat Format = cfPng;
  TJobRecord Record;
  std::string Message;  // for standard error; empty while the job is good
  bool Saving = false;  // its output waits in the save group
  std::string Key;      // the output as an absolute path
};

// The threads this process may run at once: its affinity mask, else the machine's.
std::size_t MachineThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return std::size_t(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t BatchThreads(const TRenderOptions& O) {
  const std::size_t machine = MachineThreads();
  if (O.Jobs <= 0) return machine;
  if (std::size_t(O.Jobs) <= machine) return std::size_t(O.Jobs);
  std::fprintf(
      stderr,
      "plumechart: --jobs %d is more than the %zu threads this machine runs at once: using %zu\n",
      O.Jobs, machine, machine);
  return machine;
}

bool Blank(const std::string& text) {
  return text.find_first_not_of(" \t\r") == std::string::npos;
}

// The job's error: its message for standard error, and its reason and place for the report.
void Fail(TJob& job, const std::exception_ptr& error, const std::string& where,
          std::optional<std::string> jsonPath = std::nullopt) {
  job.Record.Ok = false;
  try {
    std::rethrow_exception(error);
  } catch (const ECliError& e) {
    job.Message = where + e.what();
    job.Record.Error = e.Reason();
    job.Record.JsonPath = e.JsonPath() ? e.JsonPath() : jsonPath;
    job.Record.Column = e.Column();
    return;
  } catch (const Exception& e) {
    job.Record.Error = e.Message();
  } catch (const std::bad_alloc&) {
    job.Record.Error = "out of memory";
  } catch (const std::exception& e) {
    job.Record.Error = e.what();
  } catch (...) {
    job.Record.Error = "unknown error";
  }
  job.Message = where + job.Record.Error;
  job.Record.JsonPath = std::move(jsonPath);
}

void FailWith(TJob& job, const ECliError& error, const std::string& where,
              std::optional<std::string> jsonPath = std::nullopt) {
  Fail(job, std::make_exception_ptr(error), where, std::move(jsonPath));
}

// The "output" of a description that failed to read, for the report; nothing when the text is
// no JSON object with a string there.
std::optional<std::string> OutputOf(const std::string& text) {
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  const auto it = value.find("output");
  if (it == value.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The jobs of one batch: a reader thread takes lines from the input into a queue, the workers
// read, draw and write the charts, and the calling thread reports the finished jobs in the
// order of the input. The queue is short and at most Window jobs are between the reader and
// the report, so memory follows the jobs in flight and not the length of the input (but for
// the output path of every job, kept to refuse a second job writing the same file).
class TBatch {
 public:
  TBatch(const TRenderOptions& O, int Fd)
      : O_(O),
        Name_(O.Batch == "-" ? "<stdin>" : O.Batch),
        Shard_(BatchShard(O)),
        Reader_(Fd, MaxJobLine),
        Outputs_(TFileSaveOptions{.AllowInPlace = O.InPlace}, BatchSaveGroup) {
    if (!O.Report.empty()) Report_.emplace(O.Report);
  }

  int Run(std::size_t Threads, std::optional<std::size_t> Total);

 private:
  void ReadInput();
  void Work();
  void Process(TJob& job);
  // Two jobs that name one output: the earlier line writes it, the later one fails. A job
  // claims its output once read (and is not drawn when an earlier line has it), and before
  // writing waits until every earlier job has claimed its own: so the rare wait is at the end
  // of a job, not between reading and drawing, and the line named in the message is the
  // earliest whatever the order the threads ran in. MayWrite is false when the job must not
  // write (then it has failed, or the batch stops).
  void ClaimOutput(TJob& job);
  bool MayWrite(TJob& job);
  // Reports the job (standard error, the report file, the counts).
  void Emit(TJob& job);
  // Commits the held jobs' saves, fails those that did not last, and reports them all.
  void EmitHeld();
  void StopAll();
  std::string Where(const TJob& job) const { return Name_ + ":" + std::to_string(job.Line) + ": "; }

  const TRenderOptions& O_;
  const std::string Name_;
  const TShard Shard_;
  TLineReader Reader_;
  std::optional<TReportWriter> Report_;
  std::optional<TProgressBar> Bar_;
  // The outputs are saved in groups that wait for the disk once, in the background; a job is
  // reported once its group is committed.
  TFileSaveGroup Outputs_;
  std::size_t Threads_ = 1;
  std::string StartError_;                   // set before the reader starts, or by it
  std::vector<std::unique_ptr<TJob>> Held_;  // finished, in order, waiting for the report
  std::size_t HeldSaves_ = 0;                // of them, saves not committed yet
  TClock::time_point HeldSince_;
  std::size_t Waiting_ = 1;  // the most jobs queued for the workers
  std::size_t Window_ = 1;   // the most jobs between the reader and the report

  std::mutex Mutex_;
  std::condition_variable SpaceFree_;  // for the reader
  std::condition_variable WorkReady_;  // for the workers
  std::condition_variable JobDone_;    // for the report
  std::condition_variable Claimed_;    // for workers waiting for earlier jobs' claims
  std::deque<std::unique_ptr<TJob>> Queue_;
  std::map<std::uint64_t, std::unique_ptr<TJob>> Finished_;
  std::uint64_t Pushed_ = 0;
  std::uint64_t Emitted_ = 0;
  std::uint64_t AllClaimed_ = 0;          // every job before this one has claimed its output
  std::set<std::uint64_t> ClaimedAhead_;  // jobs at or past AllClaimed_ that have claimed
  std::size_t WaitingToWrite_ = 0;
  std::size_t Busy_ = 0;
  bool InputDone_ = false;
  bool Stop_ = false;
  // The reader counts the lines, the report the jobs; read once both are done.
  TBatchSummary Summary_;
  std::int64_t NonBlank_ = 0;
  std::string ReadError_;
  // Outputs of the jobs so far, to fail a job that would overwrite another's picture.
  std::unordered_map<std::string, std::int64_t> Owners_;
  std::int64_t LastEmittedLine_ = 0;
  // Started by the reader as jobs come, up to Threads_; last, so that they end first.
  std::vector<std::jthread> Workers_;
};

void TBatch::StopAll() {
  {
    std::lock_guard lock(Mutex_);
    Stop_ = true;
  }
  Reader_.Cancel();
  SpaceFree_.notify_all();
  WorkReady_.notify_all();
  Claimed_.notify_all();
  JobDone_.notify_all();
}

void TBatch::ReadInput() {
  std::string text;
  std::size_t jobs = 0;
  for (std::int64_t line = 1;; ++line) {
    TLineReader::TStatus status = TLineReader::lsEnd;
    try {
      status = Reader_.Next(text);
    } catch (const ECliError& e) {
      ReadError_ = Name_ + ": " + e.what();
    }
    if (status == TLineReader::lsEnd || status == TLineReader::lsCancelled) break;
    ++Summary_.Lines;
    if (status == TLineReader::lsLine && Blank(text)) {
      ++Summary_.Blank;
      continue;
    }
    ++NonBlank_;
    if (!Shard_.Takes(line)) {
      ++Summary_.Skipped;
      continue;
    }
    auto job = std::make_unique<TJob>();
    job->Line = line;
    job->Record.Line = line;
    job->TooLong = status == TLineReader::lsTooLong;
    job->Text = std::move(text);
    text = std::string();
    {
      std::unique_lock lock(Mutex_);
      SpaceFree_.wait(lock, [&] {
        return Stop_ || (Queue_.size() < Waiting_ && Pushed_ - Emitted_ < Window_);
      });
      if (Stop_) break;
      job->Seq = Pushed_++;
      Queue_.push_back(std::move(job));
    }
    WorkReady_.notify_one();
    // No more threads than jobs: each thread costs address space (its stack, its heap), which
    // a process under a limit may not have for threads that would find no work.
    if (Workers_.size() < Threads_ && Workers_.size() < std::size_t(++jobs)) {
      try {
        Workers_.emplace_back([this] { Work(); });
      } catch (const std::exception& e) {
        StartError_ = "cannot start thread " + std::to_string(Workers_.size() + 2) +
                      " of the batch: " + e.what();
        StopAll();
        break;
      }
    }
  }
  {
    std::lock_guard lock(Mutex_);
    InputDone_ = true;
  }
  WorkReady_.notify_all();
  JobDone_.notify_all();
}

void TBatch::Work() {
  for (;;) {
    std::unique_ptr<TJob> job;
    {
      std::unique_lock lock(Mutex_);
      WorkReady_.wait(lock, [&] { return Stop_ || !Queue_.empty() || InputDone_; });
      if (Stop_ || Queue_.empty()) return;
      job = std::move(Queue_.front());
      Queue_.pop_front();
      ++Busy_;
    }
    SpaceFree_.notify_one();
    Process(*job);
    {
      std::lock_guard lock(Mutex_);
      --Busy_;
      const std::uint64_t seq = job->Seq;
      Finished_.emplace(seq, std::move(job));
    }
    JobDone_.notify_one();
  }
}

void TBatch::ClaimOutput(TJob& job) {
  if (job.Chart) {
    std::error_code ec;
    job.Key = std::filesystem::absolute(job.Chart->Output, ec).lexically_normal().string();
    if (ec) job.Key = job.Chart->Output;
  }
  std::int64_t owner = 0;
  bool wake = false;
  {
    std::lock_guard lock(Mutex_);
    if (job.Chart) {
      const auto [it, added] = Owners_.emplace(job.Key, job.Line);
      if (!added && job.Line < it->second) it->second = job.Line;
      owner = it->second;
    }
    ClaimedAhead_.insert(job.Seq);
    for (auto it = ClaimedAhead_.begin(); it != ClaimedAhead_.end() && *it == AllClaimed_;
         it = ClaimedAhead_.erase(it))
      ++AllClaimed_;
    wake = WaitingToWrite_ > 0;
  }
  if (wake) Claimed_.notify_all();
  // An earlier line has it: no need to draw, but the earliest line of all is known only once
  // every earlier job has claimed.
  if (job.Chart && owner != job.Line) {
    MayWrite(job);
    job.Chart.reset();
  }
}

bool TBatch::MayWrite(TJob& job) {
  std::int64_t owner = 0;
  {
    std::unique_lock lock(Mutex_);
    ++WaitingToWrite_;
    Claimed_.wait(lock, [&] { return Stop_ || AllClaimed_ > job.Seq; });
    --WaitingToWrite_;
    if (Stop_) return false;
    owner = Owners_.at(job.Key);
  }
  if (owner == job.Line) return true;
  FailWith(job,
           DataError("output \"" + job.Chart->Output + "\" is already the output of line " +
                     std::to_string(owner)),
           Where(job), "output");
  return false;
}

void TBatch::Process(TJob& job) {
  const auto start = TClock::now();
  if (job.TooLong) {
    FailWith(job,
             DataError("line too long: more than " + std::to_string(MaxJobLine >> 20) + " MiB"),
             Where(job));
  } else {
    try {
      job.Chart = ReadJsonChart(job.Text, Name_, true, job.Line);
    } catch (...) {
      Fail(job, std::current_exception(), "");
      job.Record.Output = OutputOf(job.Text);
    }
  }
  std::string().swap(job.Text);
  if (job.Chart) {
    job.Record.Output = job.Chart->Output;
    std::optional<std::string> path;
    try {
      ApplyChartOptions(O_, *job.Chart);
      path = "output";
      std::string problem;
      const std::optional<TChartFormat> format =
          ChooseOutputFormat(job.Chart->Output, O_.To, problem);
      if (!format) throw DataError(problem);
      if (job.Chart->Output == "-") throw DataError("a batch job cannot write to standard output");
      job.Format = *format;
    } catch (...) {
      Fail(job, std::current_exception(), Where(job), path);
      job.Chart.reset();
    }
  }
  ClaimOutput(job);
  auto waiting = TClock::now();
  auto waited = waiting;
  if (job.Chart) {
    try {
      const std::vector<std::uint8_t> bytes = RenderChartBytes(*job.Chart, job.Format);
      // The wait for earlier jobs is no time this job takes.
      waiting = TClock::now();
      const bool mayWrite = MayWrite(job);
      waited = TClock::now();
      if (!mayWrite) {
        job.Chart.reset();
        job.Record.Seconds = std::chrono::duration<double>(waiting - start).count();
        return;
      }
      Outputs_.Add(job.Chart->Output, bytes, job.Seq);
      job.Saving = true;
      job.Record.Ok = true;
      job.Record.Bytes = bytes.size();
    } catch (...) {
      Fail(job, std::current_exception(), Where(job));
    }
    job.Chart.reset();
  }
  job.Record.Seconds =
      std::chrono::duration<double>((waiting - start) + (TClock::now() - waited)).count();
}

void TBatch::Emit(TJob& job) {
  LastEmittedLine_ = job.Line;
  ++Summary_.Jobs;
  if (job.Record.Ok) {
    ++Summary_.Ok;
  } else {
    ++Summary_.Failed;
    if (Bar_) Bar_->Finish();
    std::fprintf(stderr, "plumechart: %s\n", job.Message.c_str());
  }
  if (Report_ && !Report_->Write(ReportLine(job.Record))) StopAll();
}

void TBatch::EmitHeld() {
  if (HeldSaves_ > 0) {
    std::map<std::uint64_t, TJob*> bySeq;
    for (const auto& job : Held_) bySeq.emplace(job->Seq, job.get());
    for (const TFileSaveGroup::TFailure& f : Outputs_.Commit()) {
      const auto it = bySeq.find(f.Tag);
      if (it == bySeq.end()) continue;
      TJob& job = *it->second;
      job.Record.Ok = false;
      job.Record.Bytes = 0;
      job.Record.Error = f.Message;
      job.Message = Where(job) + f.Message;
    }
  }
  std::size_t emitted = 0;
  for (const auto& job : Held_) {
    if (Stop_) break;
    Emit(*job);
    ++emitted;
  }
  {
    std::lock_guard lock(Mutex_);
    Emitted_ += emitted;
  }
  Held_.clear();
  HeldSaves_ = 0;
  SpaceFree_.notify_one();
}

int TBatch::Run(std::size_t Threads, std::optional<std::size_t> Total) {
  const auto start = TClock::now();
  // A job waiting for the workers holds its text; a finished one waiting for the report, only
  // its record. So few wait for the workers, and many more may finish past a slow job before
  // the reader waits for it.
  Waiting_ = std::max<std::size_t>(8, 2 * Threads);
  Window_ = 1024 + 16 * Threads;
  Bar_.emplace(Total, !O_.NoProgress && isatty(STDERR_FILENO));
  Threads_ = Threads;
  Workers_.reserve(Threads);
  {
    std::jthread reader;
    try {
      reader = std::jthread([this] { ReadInput(); });
    } catch (const std::exception& e) {
      StartError_ = std::string("cannot start thread 1 of the batch: ") + e.what();
      StopAll();
    }
    auto lastTick = TClock::now();
    for (;;) {
      bool inputDone = false, allFinished = false, stopped = false;
      {
        std::unique_lock lock(Mutex_);
        JobDone_.wait_for(lock, std::chrono::milliseconds(100), [&] {
          const std::uint64_t next = Emitted_ + Held_.size();
          return (Stop_ && Busy_ == 0) || Finished_.contains(next) ||
                 (InputDone_ && next == Pushed_);
        });
        for (auto it = Finished_.begin();
             it != Finished_.end() && it->first == Emitted_ + Held_.size();
             it = Finished_.erase(it)) {
          if (Held_.empty()) HeldSince_ = TClock::now();
          HeldSaves_ += it->second->Saving ? 1 : 0;
          Held_.push_back(std::move(it->second));
        }
        inputDone = InputDone_;
        allFinished = Emitted_ + Held_.size() == Pushed_;
        stopped = Stop_ && Busy_ == 0;
      }
      if (stopped) break;
      // Saves wait for a full group, or for the end, or at most a second.
      if (!Held_.empty() && (HeldSaves_ == 0 || HeldSaves_ >= BatchSaveGroup || allFinished ||
                             TClock::now() - HeldSince_ >= std::chrono::seconds(1)))
        EmitHeld();
      if (TClock::now() - lastTick >= std::chrono::milliseconds(100)) {
        Bar_->Show(std::size_t(Summary_.Jobs), std::size_t(Summary_.Failed));
        lastTick = TClock::now();
      }
      if (inputDone && allFinished && Held_.empty()) break;
    }
    Bar_->Show(std::size_t(Summary_.Jobs), std::size_t(Summary_.Failed));
    Bar_->Finish();
    if (reader.joinable()) reader.join();
    Workers_.clear();  // joins them: the input has ended, or the batch stopped
  }
  Summary_.Seconds = std::chrono::duration<double>(TClock::now() - start).count();
  Summary_.Shard = O_.Shard;
  Summary_.Stopped = Stop_;
  if (Report_) Report_->Write(ReportLine(Summary_));

  bool failed = Summary_.Failed > 0;
  if (!StartError_.empty()) {
    std::fprintf(stderr, "plumechart: %s\n", StartError_.c_str());
    failed = true;
  } else if (Report_ && !Report_->Error().empty()) {
    std::fprintf(stderr, "plumechart: %s; the batch stopped after line %lld\n",
                 Report_->Error().c_str(), static_cast<long long>(LastEmittedLine_));
    failed = true;
  }
  if (!ReadError_.empty()) {
    std::fprintf(stderr, "plumechart: %s\n", ReadError_.c_str());
    failed = true;
  } else if (NonBlank_ == 0 && StartError_.empty() && !Summary_.Stopped) {
    std::fprintf(stderr, "plumechart: %s: empty batch: no jobs\n", Name_.c_str());
    failed = true;
  }
  std::string skipped;
  if (Summary_.Shard)
    skipped = std::to_string(Summary_.Skipped) + " skipped (shard " + *Summary_.Shard + "), ";
  std::fprintf(stderr, "plumechart: %lld rendered, %lld failed, %s%.2f s\n",
               static_cast<long long>(Summary_.Ok), static_cast<long long>(Summary_.Failed),
               skipped.c_str(), Summary_.Seconds);
  return failed ? ecDataError : ecSuccess;
}

// The jobs of a regular file that this shard renders, for the progress bar; nothing for a pipe.
std::optional<std::size_t> CountJobs(int fd, const std::string& path, const TShard& shard) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::size_t jobs = 0;
  std::string text;
  for (std::int64_t line = 1; std::getline(in, text); ++line)
    if (!Blank(text) && shard.Takes(line)) ++jobs;
  return jobs;
}

// The input of a batch, open: standard input for "-".
class TInput {
 public:
  explicit TInput(const std::string& path) {
    if (path == "-") return;
    Fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd_ < 0) throw DataError("cannot open \"" + path + "\": " + std::strerror(errno));
    Owned_ = true;
    struct stat info {};
    if (fstat(Fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
      close(Fd_);
      throw DataError("cannot read \"" + path + "\": it is a directory");
    }
  }
  ~TInput() {
    if (Owned_) close(Fd_);
  }
  TInput(const TInput&) = delete;
  TInput& operator=(const TInput&) = delete;
  int Fd() const { return Fd_; }

 private:
  int Fd_ = STDIN_FILENO;
  bool Owned_ = false;
};

}  // namespace

int RunBatch(const TRenderOptions& O) {
  const TShard shard = BatchShard(O);
  TInput input(O.Batch);
  // The report is emptied when created: it must not be the jobs file.
  struct stat jobs {
  }, report{};
  if (!O.Report.empty() && O.Report != "-" && fstat(input.Fd(), &jobs) == 0 &&
      stat(O.Report.c_str(), &report) == 0 && jobs.st_dev == report.st_dev &&
      jobs.st_ino == report.st_ino)
    throw UsageError("--report: \"" + O.Report + "\" is the jobs file of the batch");
  // A report on a closed pipe fails its write (EPIPE) and stops the batch cleanly instead of
  // killing the process between two files.
  std::signal(SIGPIPE, SIG_IGN);
  const std::size_t threads = BatchThreads(O);
  std::optional<std::size_t> total;
  if (!O.NoProgress && isatty(STDERR_FILENO)) total = CountJobs(input.Fd(), O.Batch, shard);
  TBatch batch(O, input.Fd());
  return batch.Run(threads, total);
}
