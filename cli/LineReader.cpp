/*
 * Splits the bytes of a descriptor into lines through one buffer: Next looks there for a newline
 * and calls Fill when it finds none. Fill waits for the input and an eventfd together, so that a
 * Cancel from another thread ends the wait. Start_ marks where the unread bytes begin; Fill moves
 * them to the front before it reads, so an offset into the buffer does not survive the call.
 */
#include "cli/LineReader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "cli/CliError.h"

namespace {
constexpr std::size_t ReadSize = 64 * 1024;
}

TLineReader::TLineReader(int Fd, std::size_t MaxLine)
    : Fd_(Fd), WakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), MaxLine_(MaxLine) {
  if (WakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

TLineReader::~TLineReader() {
  close(WakeFd_);
}

void TLineReader::Cancel() {
  const std::uint64_t one = 1;
  // The counter is not read back, so the eventfd stays readable and the poll of a later Fill sees
  // the cancel too.
  [[maybe_unused]] const ssize_t written = write(WakeFd_, &one, sizeof one);
}

bool TLineReader::Fill() {
  if (Ended_ || Cancelled_) return false;
  pollfd fds[2] = {{Fd_, POLLIN, 0}, {WakeFd_, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0)
    if (errno != EINTR) throw DataError(std::string("read error: ") + std::strerror(errno));
  if (fds[1].revents & POLLIN) {
    Cancelled_ = true;
    return false;
  }
  if (Start_ > 0) {
    Buffer_.erase(0, Start_);
    Start_ = 0;
  }
  const std::size_t size = Buffer_.size();
  Buffer_.resize(size + ReadSize);
  ssize_t got = 0;
  do got = read(Fd_, Buffer_.data() + size, ReadSize);
  while (got < 0 && errno == EINTR);
  if (got < 0) {
    // Saved first, since the resize may change errno.
    const int error = errno;
    Buffer_.resize(size);
    throw DataError(std::string("read error: ") + std::strerror(error));
  }
  Buffer_.resize(size + std::size_t(got));
  if (got == 0) Ended_ = true;
  return got > 0;
}

TLineReader::TStatus TLineReader::Next(std::string& Line) {
  bool tooLong = false;
  std::size_t searched = Start_;
  for (;;) {
    if (Cancelled_) return lsCancelled;
    const std::size_t end = Buffer_.find('\n', searched);
    if (end != std::string::npos) {
      if (tooLong || end - Start_ > MaxLine_) {
        Start_ = end + 1;
        Line.clear();
        return lsTooLong;
      }
      Line.assign(Buffer_, Start_, end - Start_);
      Start_ = end + 1;
      return lsLine;
    }
    // A line too long so far is dropped as it is read, so the buffer stays small.
    if (Buffer_.size() - Start_ > MaxLine_) {
      tooLong = true;
      Buffer_.clear();
      Start_ = 0;
    }
    // Counts the unread bytes already searched, because Fill may move them: with Start_ 10 and 15
    // bytes in the buffer, the next search begins at offset 5.
    const std::size_t scanned = Buffer_.size() - Start_;
    const bool filled = Fill();
    searched = Start_ + scanned;
    if (!filled) {
      if (Cancelled_) return lsCancelled;
      if (tooLong) {
        Buffer_.clear();
        Start_ = 0;
        Line.clear();
        return lsTooLong;
      }
      if (Start_ == Buffer_.size()) return lsEnd;
      Line.assign(Buffer_, Start_);
      Start_ = Buffer_.size();
      return lsLine;
    }
  }
}
