#include "platform/base/FileSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/SysUtils.h"

namespace {

[[noreturn]] void RaiseCreateError(const std::string& fileName, int error) {
  throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(error));
}

// The permissions a newly created file would get, or those of the file being replaced.
mode_t TargetMode(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void SaveFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes) {
  if (fileName.empty()) RaiseCreateError(fileName, ENOENT);

  // The temporary file lives in the target's directory so that the rename cannot cross file
  // systems; its name is short enough to be valid wherever the target's is.
  const std::size_t slash = fileName.rfind('/');
  const std::string dir =
      slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  if (base.empty()) RaiseCreateError(fileName, EISDIR);
  std::string temp = dir + "." + base.substr(0, 64) + ".XXXXXX";
  const mode_t mode = TargetMode(fileName);

  const int fd = ::mkstemp(temp.data());
  if (fd < 0) RaiseCreateError(fileName, errno);
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    RaiseCreateError(fileName, error);
  };
  if (::fchmod(fd, mode) != 0) fail(errno);
  if (!WriteAll(fd, bytes.data(), bytes.size())) fail(errno);
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    RaiseCreateError(fileName, error);
  }
  if (::rename(temp.c_str(), fileName.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    RaiseCreateError(fileName, error);
  }
  // Make the rename itself durable; a directory that cannot be synced changes nothing above.
  const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}
