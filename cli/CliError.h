#pragma once
// The one error type of the command-line program: a message for the user and the exit code it
// ends the program with.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

// Exit codes of plumechart: 0 success, 1 bad data or an output that cannot be written,
// 2 a command line that cannot be understood.
enum TExitCode : int { ecSuccess = 0, ecDataError = 1, ecUsageError = 2 };

class ECliError : public std::runtime_error {
 public:
  ECliError(TExitCode code, const std::string& message)
      : std::runtime_error(message), Code_(code), Reason_(message) {}
  TExitCode Code() const { return Code_; }

  // What went wrong without where: the message less the file, line and JSON path that
  // precede it. A batch report gives the place in fields of their own.
  const std::string& Reason() const { return Reason_; }
  // The JSON path of the faulty value of a chart description ("series[2].kind"; empty for the
  // description as a whole), or nothing when the fault is no value of one.
  const std::optional<std::string>& JsonPath() const { return JsonPath_; }
  // The column of a JSON syntax error on its line, or 0.
  std::int64_t Column() const { return Column_; }

  // This error with its reason and place set apart (the message stays as it is).
  ECliError& Place(std::string reason, std::optional<std::string> jsonPath,
                   std::int64_t column = 0) {
    Reason_ = std::move(reason);
    JsonPath_ = std::move(jsonPath);
    Column_ = column;
    return *this;
  }
  // The same error with Where and ": " before its message.
  ECliError Located(const std::string& where) const {
    ECliError located(Code_, where + ": " + what());
    located.Place(Reason_, JsonPath_, Column_);
    return located;
  }

 private:
  TExitCode Code_;
  std::string Reason_;
  std::optional<std::string> JsonPath_;
  std::int64_t Column_ = 0;
};

// A data or output error (exit code 1).
inline ECliError DataError(const std::string& message) {
  return {ecDataError, message};
}
// A usage error (exit code 2).
inline ECliError UsageError(const std::string& message) {
  return {ecUsageError, message};
}
