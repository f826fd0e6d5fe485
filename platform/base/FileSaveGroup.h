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
#include <thread>
#include <vector>

#include "platform/base/FileSaveOptions.h"

namespace plume::detail {
class TPendingSave;
}

/// A group of saves; Add may be called from several threads at once.
class TFileSaveGroup {
 public:
  /// A save that failed when the group was committed: the tag given to Add and the message
  /// ("Cannot create file "NAME". REASON"); its target is left as it was.
  struct TFailure {
    std::size_t Tag;      ///< the tag given to Add
    std::string Message;  ///< "Cannot create file "NAME". REASON"
  };

  /// With a group size, once that many saves wait they are committed on a thread of the group's
  /// own while the next ones are written. One commit runs at a time; while it runs, saves go on
  /// collecting into the next group, which grows beyond the group size as long as the disk is
  /// slow, up to four times it (and a quarter of the process's open-file limit), where an Add
  /// waits for the commit. Without a group size (0), only Commit commits.
  explicit TFileSaveGroup(TFileSaveOptions options = {}, std::size_t groupSize = 0);
  /// Waits for a commit under way; saves not yet committed are dropped: their targets stay as
  /// they were, and nothing is left of them.
  ~TFileSaveGroup();
  TFileSaveGroup(const TFileSaveGroup&) = delete;
  TFileSaveGroup& operator=(const TFileSaveGroup&) = delete;

  /// Writes the bytes into a temporary file for the target (which is not touched yet). Raises
  /// EFCreateError as SaveFileAtomically does for what fails before the disk is synced; the
  /// target is then left as it was. A device, a pipe or an allowed write in place is written
  /// at once.
  void Add(const std::string& fileName, std::span<const std::uint8_t> bytes, std::size_t tag);
  /// Syncs, names and syncs the folders of every waiting save, waits for a commit under way,
  /// and returns the saves that failed since the last Commit, in the order they were added.
  std::vector<TFailure> Commit();

 private:
  struct TEntry;
  // Commits InFlight_ (CommitLock_ held) and records its failures.
  void CommitInFlight();

  TFileSaveOptions Options_;
  std::size_t GroupSize_;
  std::size_t MaxWaiting_;  // where an Add waits for the commit under way
  std::mutex Mutex_;        // guards Waiting_, Failures_ and Committing_
  bool Committing_ = false;
  std::vector<TEntry> Waiting_;
  std::vector<TFailure> Failures_;
  std::mutex CommitLock_;  // one commit at a time: guards InFlight_ and Committer_
  std::vector<TEntry> InFlight_;
  std::thread Committer_;
};
