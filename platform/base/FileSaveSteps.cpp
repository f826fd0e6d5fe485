#include "platform/base/FileSaveSteps.h"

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

namespace plume::detail {

namespace {

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* FolderOrDot(const std::string& folder) {
  return folder.empty() ? "." : folder.c_str();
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

// A name for a temporary file beside the target, hidden, short enough to be valid wherever
// the target's name is, and different on every call (threads save at the same time).
std::string TemporaryName(const std::string& target) {
  static std::atomic<std::uint64_t> counter{0};
  const std::uint64_t stamp =
      std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::uint64_t unique =
      (stamp * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(::getpid()) << 32) ^ counter.fetch_add(1);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012llx",
                (unsigned long long)(unique & 0xFFFFFFFFFFFFull));
  return DirectoryOf(target) + "." + BaseNameOf(target).substr(0, 64) + suffix + ".tmp";
}

// Unnamed files are linked through /proc/self/fd, which any process may do; without /proc
// (a bare chroot) the named temporary file is used instead.
bool CanLinkUnnamedFiles() {
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

// The errors with which a file system or kernel says it has no unnamed files.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// Links the open unnamed file as `name`; returns 0 or the errno.
int LinkUnnamed(int fd, const std::string& name) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Rewrites a file in place, as a plain write does. The space is reserved first, so that a
// full disk fails before anything is overwritten where the file system can reserve space.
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

int TFd::Close() {
  if (Fd_ < 0) return 0;
  const int result = ::close(Fd_);
  Fd_ = -1;
  return result == 0 ? 0 : errno;
}

void RaiseCreateError(const std::string& fileName, int error) {
  throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(error));
}

TPendingSave::TPendingSave(const std::string& fileName, std::span<const std::uint8_t> bytes,
                           const TFileSaveOptions& options)
    : FileName_(fileName), Target_(fileName) {
  if (fileName.empty()) RaiseCreateError(fileName, ENOENT);
  if (fileName.back() == '/') RaiseCreateError(fileName, EISDIR);
  if (const int error = ResolveLinks(Target_)) RaiseCreateError(fileName, error);
  Folder_ = DirectoryOf(Target_);

  // An existing target must be writable by this process, as for a plain write: a read-only
  // file is not replaced just because its folder is writable. Opening it for writing checks
  // exactly that (and refuses a folder) without changing it.
  struct stat existing {};
  Exists_ = ::stat(Target_.c_str(), &existing) == 0;
  TFd current;
  if (Exists_) {
    current.Reset(::open(Target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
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
  // existing file's mode and, where the process may set them, owner and group. An unnamed file
  // vanishes by itself when the process dies before it is named.
  int error = EOPNOTSUPP;
  if (CanLinkUnnamedFiles()) {
    Temp_.Reset(
        ::open(FolderOrDot(Folder_), O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, mode_t(0666)));
    if (!Temp_.Valid()) error = errno;
  }
  if (!Temp_.Valid() && NoUnnamedFiles(error)) {
    for (int attempt = 0; attempt < 16 && !Temp_.Valid(); ++attempt) {
      NamedTemp_ = TemporaryName(Target_);
      Temp_.Reset(
          ::open(NamedTemp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
      error = errno;
      if (!Temp_.Valid() && error != EEXIST) break;
    }
    if (!Temp_.Valid()) NamedTemp_.clear();
  }
  if (!Temp_.Valid()) {
    if (Exists_ && (error == EACCES || error == EPERM)) {
      // A writable file in a folder that takes no new files can only be rewritten in place,
      // which a crash can leave torn: only when the caller allows it.
      if (!options.AllowInPlace) {
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(error) +
                            ": its folder takes no new files, so it cannot be replaced whole; "
                            "allow writing in place to rewrite it");
      }
      WriteInPlace(fileName, current.Get(), bytes);
      if (const int closeError = current.Close()) RaiseCreateError(fileName, closeError);
      return;
    }
    RaiseCreateError(fileName, error);
  }
  current.Close();

  struct stat made {};
  if (::fstat(Temp_.Get(), &made) != 0) Fail(errno);
  Device_ = made.st_dev;
  if (Exists_) {
    mode_t mode = existing.st_mode & 07777;
    if (::fchown(Temp_.Get(), existing.st_uid, existing.st_gid) != 0) {
      // Not allowed to keep the owner: never hand set-id bits to the new owner.
      mode &= ~mode_t(S_ISUID | S_ISGID);
    }
    if (::fchmod(Temp_.Get(), mode) != 0) Fail(errno);
  }
  if (const int writeError = WriteAll(Temp_.Get(), bytes.data(), bytes.size())) Fail(writeError);
}

TPendingSave::~TPendingSave() {
  if (Temp_.Valid()) Temp_.Close();
  if (!NamedTemp_.empty()) ::unlink(NamedTemp_.c_str());
}

void TPendingSave::Fail(int error) {
  Temp_.Close();
  if (!NamedTemp_.empty()) ::unlink(NamedTemp_.c_str());
  NamedTemp_.clear();
  RaiseCreateError(FileName_, error);
}

void TPendingSave::Sync() {
  // The bytes must be on disk before the name makes them the target, or a crash could leave
  // an empty target.
  if (::fsync(Temp_.Get()) != 0) Fail(errno);
}

void TPendingSave::Publish() {
  if (NamedTemp_.empty()) {
    // A new target gets the finished file's name in one step. An existing one cannot be
    // linked over: the file is linked beside it and renamed over it, the two steps as close
    // together as they can be.
    if (!Exists_) {
      const int error = LinkUnnamed(Temp_.Get(), Target_);
      if (error == 0) {
        Temp_.Close();
        return;
      }
      if (error != EEXIST) Fail(error);
    }
    for (int attempt = 0; attempt < 16 && NamedTemp_.empty(); ++attempt) {
      const std::string name = TemporaryName(Target_);
      const int error = LinkUnnamed(Temp_.Get(), name);
      if (error == 0) {
        NamedTemp_ = name;
      } else if (error != EEXIST) {
        Fail(error);
      }
    }
    if (NamedTemp_.empty()) Fail(EEXIST);
  }
  if (::rename(NamedTemp_.c_str(), Target_.c_str()) != 0) Fail(errno);
  NamedTemp_.clear();
  // The target is the new file now; its bytes were synced before, so a late close error
  // changes nothing.
  Temp_.Close();
}

void SyncFolder(const std::string& folder) {
  const TFd fd(::open(FolderOrDot(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) ::fsync(fd.Get());
}

}  // namespace plume::detail
