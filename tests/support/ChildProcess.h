#pragma once
// Running a piece of a test in a forked child, for what the test process itself must not live
// through: an address-space limit, a failure that may end the process. The child sends back
// text through a pipe; the parent reads it and how the child ended.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace test_support {

// The address space this process uses now, in bytes (the first field of /proc/self/statm).
inline std::uint64_t AddressSpaceInUse() {
  unsigned long long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

struct TChildResult {
  std::string Output;   // what the body returned, as far as it was sent
  bool Exited = false;  // the child ended by _exit, not by a signal
  int Status = 0;       // waitpid's status
};

// Forks; the child runs body and sends back its text. The body catches what it expects: an
// exception that leaves it ends the child, which then did not exit normally.
inline TChildResult RunInChild(const std::function<std::string()>& body) {
  TChildResult result;
  int fds[2];
  if (::pipe(fds) != 0) {
    result.Output = "pipe failed";
    return result;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string text = body();
    if (::write(fds[1], text.data(), text.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
    result.Output.append(buffer, std::size_t(n));
  }
  ::close(fds[0]);
  ::waitpid(pid, &result.Status, 0);
  result.Exited = WIFEXITED(result.Status);
  return result;
}

}  // namespace test_support
