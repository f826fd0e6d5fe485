#include "platform/base/FileSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/SysUtils.h"

namespace {

[[noreturn]] void RaiseCreateError(const std::string& fileName, int error) {
  throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(error));
}

// Closes the descriptor when it goes out of scope.
class TFd {
 public:
  explicit TFd(int fd = -1) : Fd_(fd) {}
  ~TFd() { Close(); }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  void Reset(int fd) {
    Close();
    Fd_ = fd;
  }
  int Get() const { return Fd_; }
  bool Valid() const { return Fd_ >= 0; }
  // Closes now; returns the errno of a failed close, 0 otherwise.
  int Close() {
    if (Fd_ < 0) return 0;
    const int result = ::close(Fd_);
    Fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int Fd_;
};

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows symbolic links in the last component until a name that is not a link (an existing
// file or one yet to be created). Returns 0 or the errno of the failure (ELOOP after as many
// links as the system follows).
int ResolveLinks(std::string& path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    std::string target(std::size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    target.resize(std::size_t(n));
    path = !target.empty() && target[0] == '/' ? target : DirectoryOf(path) + target;
  }
  return ELOOP;
}

// Writes everything; returns 0 or the errno of the failure.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= std::size_t(n);
  }
  return 0;
}

// Writes, then syncs the file to disk: the bytes must be on disk before the rename makes them
// the target, or a crash could leave an empty target. Returns 0 or the errno.
int WriteAndSync(int fd, std::span<const std::uint8_t> bytes) {
  if (const int error = WriteAll(fd, bytes.data(), bytes.size())) return error;
  if (::fsync(fd) != 0) return errno;
  return 0;
}

// A name for the temporary file beside the target, hidden, short enough to be valid wherever
// the target's name is, and different on every call (threads save at the same time).
std::string TemporaryName(const std::string& target) {
  static std::atomic<std::uint64_t> counter{0};
  const std::size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::uint64_t stamp =
      std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::uint64_t unique =
      (stamp * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(::getpid()) << 32) ^ counter.fetch_add(1);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012llx",
                (unsigned long long)(unique & 0xFFFFFFFFFFFFull));
  return DirectoryOf(target) + "." + base.substr(0, 64) + suffix + ".tmp";
}

// Rewrites a file in place, as a plain write does, for a writable file in a folder where no
// temporary file can be made. The space is reserved first, so that a full disk fails before
// anything is overwritten where the file system can reserve space.
void WriteInPlace(const std::string& fileName, int fd, std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) {
    const int reserved = ::posix_fallocate(fd, 0, off_t(bytes.size()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
      RaiseCreateError(fileName, reserved);
    }
  }
  if (::lseek(fd, 0, SEEK_SET) < 0) RaiseCreateError(fileName, errno);
  if (const int error = WriteAll(fd, bytes.data(), bytes.size())) RaiseCreateError(fileName, error);
  if (::ftruncate(fd, off_t(bytes.size())) != 0) RaiseCreateError(fileName, errno);
  if (::fsync(fd) != 0) RaiseCreateError(fileName, errno);
}

}  // namespace

void SaveFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes) {
  if (fileName.empty()) RaiseCreateError(fileName, ENOENT);
  if (fileName.back() == '/') RaiseCreateError(fileName, EISDIR);

  std::string target = fileName;
  if (const int error = ResolveLinks(target)) RaiseCreateError(fileName, error);

  // An existing target must be writable by this process, as for a plain write: a read-only
  // file is not replaced just because its folder is writable. Opening it for writing checks
  // exactly that (and refuses a folder) without changing it.
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  TFd current;
  if (exists) {
    current.Reset(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!current.Valid()) RaiseCreateError(fileName, errno);
    // A device or a pipe is written to, never replaced by a regular file.
    if (!S_ISREG(existing.st_mode)) {
      if (const int error = WriteAll(current.Get(), bytes.data(), bytes.size())) {
        RaiseCreateError(fileName, error);
      }
      if (const int error = current.Close()) RaiseCreateError(fileName, error);
      return;
    }
  } else if (errno != ENOENT) {
    RaiseCreateError(fileName, errno);
  }

  // The temporary file gets the mode a plain create would give (0666 less the umask), or the
  // existing file's mode and, where the process may set them, owner and group.
  std::string temp;
  TFd fd;
  for (int attempt = 0; attempt < 16 && !fd.Valid(); ++attempt) {
    temp = TemporaryName(target);
    fd.Reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd.Valid() && errno != EEXIST) break;
  }
  if (!fd.Valid()) {
    const int error = errno;
    // A writable file in a folder that takes no new files is updated as a plain write would.
    if (exists && (error == EACCES || error == EPERM)) {
      WriteInPlace(fileName, current.Get(), bytes);
      if (const int closeError = current.Close()) RaiseCreateError(fileName, closeError);
      return;
    }
    RaiseCreateError(fileName, error);
  }
  current.Close();

  auto fail = [&](int error) {
    fd.Close();
    ::unlink(temp.c_str());
    RaiseCreateError(fileName, error);
  };
  if (exists) {
    mode_t mode = existing.st_mode & 07777;
    if (::fchown(fd.Get(), existing.st_uid, existing.st_gid) != 0) {
      // Not allowed to keep the owner: never hand set-id bits to the new owner.
      mode &= ~mode_t(S_ISUID | S_ISGID);
    }
    if (::fchmod(fd.Get(), mode) != 0) fail(errno);
  }
  if (const int error = WriteAndSync(fd.Get(), bytes)) fail(error);
  if (const int error = fd.Close()) fail(error);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno);
  // Makes the rename itself durable; a folder that cannot be synced changes nothing above.
  const TFd folder(::open(DirectoryOf(target).empty() ? "." : DirectoryOf(target).c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid()) ::fsync(folder.Get());
}
