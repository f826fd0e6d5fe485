#pragma once
// The one error type of the command-line program: a message for the user and the exit code it
// ends the program with.

#include <stdexcept>
#include <string>

// Exit codes of plumechart: 0 success, 1 bad data or an output that cannot be written,
// 2 a command line that cannot be understood.
enum TExitCode : int { ecSuccess = 0, ecDataError = 1, ecUsageError = 2 };

class ECliError : public std::runtime_error {
 public:
  ECliError(TExitCode code, const std::string& message)
      : std::runtime_error(message), Code_(code) {}
  TExitCode Code() const { return Code_; }

 private:
  TExitCode Code_;
};

// A data or output error (exit code 1).
inline ECliError DataError(const std::string& message) {
  return {ecDataError, message};
}
// A usage error (exit code 2).
inline ECliError UsageError(const std::string& message) {
  return {ecUsageError, message};
}
