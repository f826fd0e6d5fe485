#pragma once
// The steps of an atomic save, shared by the single save and the grouped one: prepare and
// write a temporary file, sync it (alone or with its whole file system), give it its name,
// sync the folder.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/base/FileSaveOptions.h"

namespace plume::detail {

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
  int Close();

 private:
  int Fd_;
};

// [[noreturn]] EFCreateError "Cannot create file "NAME". strerror(error)".
[[noreturn]] void RaiseCreateError(const std::string& fileName, int error);

// One file being saved. The constructor checks the target, creates the temporary file and
// writes every byte into it (or, for a device, a pipe or an allowed write in place, writes the
// target itself, and then nothing is left to do). Raises EFCreateError; whatever it created is
// removed again. A save that is dropped before Publish leaves the target as it was and no file
// behind (a named temporary file is removed by the destructor).
class TPendingSave {
 public:
  TPendingSave(const std::string& fileName, std::span<const std::uint8_t> bytes,
               const TFileSaveOptions& options);
  ~TPendingSave();
  TPendingSave(const TPendingSave&) = delete;
  TPendingSave& operator=(const TPendingSave&) = delete;

  // False when the constructor already wrote the target.
  bool NeedsPublish() const { return Temp_.Valid(); }
  // The temporary file's descriptor (for syncfs) and the device of its file system.
  int Descriptor() const { return Temp_.Get(); }
  dev_t Device() const { return Device_; }
  // The target's folder, "" for the working folder.
  const std::string& Folder() const { return Folder_; }
  const std::string& FileName() const { return FileName_; }

  // Syncs the temporary file's bytes to disk; raises EFCreateError.
  void Sync();
  // Gives the (synced) temporary file the target's name; raises EFCreateError and leaves the
  // target as it was.
  void Publish();

 private:
  void Fail(int error);

  std::string FileName_;   // as given, for messages
  std::string Target_;     // after following links
  std::string Folder_;     // of Target_
  std::string NamedTemp_;  // the named temporary file, when no unnamed one could be made
  bool Exists_ = false;
  dev_t Device_ = 0;
  TFd Temp_;
};

// Syncs a folder so that a rename in it lasts; a folder that cannot be synced changes nothing.
void SyncFolder(const std::string& folder);

}  // namespace plume::detail
