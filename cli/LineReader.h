#pragma once
// The lines of a file or a pipe as they arrive: a batch read from a pipe starts its first job
// while the writer is still writing, and holds one line at a time, not the whole input.

#include <cstddef>
#include <string>

class TLineReader {
 public:
  enum TStatus { lsLine, lsTooLong, lsEnd, lsCancelled };

  // Reads the open descriptor Fd (not closed here). A line longer than MaxLine bytes is
  // skipped up to its end and reported as too long, so that no input can take all memory.
  TLineReader(int Fd, std::size_t MaxLine);
  ~TLineReader();
  TLineReader(const TLineReader&) = delete;
  TLineReader& operator=(const TLineReader&) = delete;

  // The next line, without its "\n" (a last line without one counts too). Waits for the input
  // until a line is whole, the input ends or Cancel is called. Raises a data error "read
  // error: REASON" when the system cannot read.
  TStatus Next(std::string& Line);
  // Wakes a Next that waits, and makes every later one return lsCancelled. Safe to call from
  // any thread.
  void Cancel();

 private:
  // Fills the buffer; false at the end of the input or when cancelled.
  bool Fill();

  int Fd_;
  int WakeFd_;
  std::size_t MaxLine_;
  std::string Buffer_;
  std::size_t Start_ = 0;  // the unread part of Buffer_ begins here
  bool Ended_ = false;
  bool Cancelled_ = false;
};
