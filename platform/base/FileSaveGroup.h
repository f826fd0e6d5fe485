#pragma once
/// @file
/// Saves of many files that wait for the disk once: each file is written as SaveFileAtomically
/// writes it, but the group syncs each file system once (`syncfs`) instead of every file, then
/// names the files, then syncs each folder once. After a crash every target holds its old
/// content or all of its new content.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/base/FileSave.h"

namespace plume::detail {
class TPendingSave;
}

/// A group of saves; Add may be called from several threads at once, Commit from one.
class TFileSaveGroup {
 public:
  /// A save that failed when the group was committed: the tag given to Add and the message
  /// ("Cannot create file "NAME". REASON"); its target is left as it was.
  struct TFailure {
    std::size_t Tag;
    std::string Message;
  };

  explicit TFileSaveGroup(TFileSaveOptions options = {});
  /// Saves not yet committed are dropped: their targets stay as they were, nothing is left.
  ~TFileSaveGroup();
  TFileSaveGroup(const TFileSaveGroup&) = delete;
  TFileSaveGroup& operator=(const TFileSaveGroup&) = delete;

  /// Writes the bytes into a temporary file for the target (which is not touched yet) and
  /// returns the number of saves now waiting. Raises EFCreateError as SaveFileAtomically does
  /// for what fails before the disk is synced; the target is then left as it was. A device, a
  /// pipe or an allowed write in place is written at once.
  std::size_t Add(const std::string& fileName, std::span<const std::uint8_t> bytes,
                  std::size_t tag);
  /// Syncs, names and syncs the folders of every waiting save; the group is empty afterwards.
  /// Returns the saves that failed, in the order they were added.
  std::vector<TFailure> Commit();

 private:
  struct TEntry;
  TFileSaveOptions Options_;
  std::mutex Mutex_;
  std::vector<TEntry> Waiting_;
};
