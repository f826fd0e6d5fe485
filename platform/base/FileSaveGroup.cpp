#include "platform/base/FileSaveGroup.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <utility>

#include "platform/base/FileSaveSteps.h"
#include "platform/base/SysUtils.h"

struct TFileSaveGroup::TEntry {
  std::size_t Tag;
  std::unique_ptr<plume::detail::TPendingSave> Save;
};

namespace {

// Syncs each file system once, names the files, syncs each folder once; returns the failures.
std::vector<TFileSaveGroup::TFailure> CommitEntries(
    const std::vector<std::size_t>& tags,
    const std::vector<std::unique_ptr<plume::detail::TPendingSave>>& saves) {
  std::vector<std::string> errors(saves.size());

  // A file system that reports an error may have lost any of its files' bytes: those saves
  // fail, their targets untouched.
  std::set<dev_t> synced;
  for (const auto& save : saves) {
    const dev_t device = save->Device();
    if (!synced.insert(device).second || ::syncfs(save->Descriptor()) == 0) continue;
    const int error = errno;
    for (std::size_t j = 0; j < saves.size(); ++j) {
      if (saves[j]->Device() != device) continue;
      errors[j] = "Cannot create file \"" + saves[j]->FileName() + "\". " + std::strerror(error);
    }
  }

  std::set<std::string> folders;
  for (std::size_t i = 0; i < saves.size(); ++i) {
    if (!errors[i].empty()) continue;
    try {
      saves[i]->Publish();
      folders.insert(saves[i]->Folder());
    } catch (const Exception& e) {
      errors[i] = e.Message();
    }
  }
  for (const std::string& folder : folders) plume::detail::SyncFolder(folder);

  std::vector<TFileSaveGroup::TFailure> failures;
  for (std::size_t i = 0; i < saves.size(); ++i)
    if (!errors[i].empty()) failures.push_back({tags[i], std::move(errors[i])});
  return failures;
}

}  // namespace

TFileSaveGroup::TFileSaveGroup(TFileSaveOptions options, std::size_t groupSize)
    : Options_(options), GroupSize_(groupSize), MaxWaiting_(groupSize * 4) {
  // Every waiting save holds an open file, and so does every save being committed.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    MaxWaiting_ = std::min<std::size_t>(MaxWaiting_, std::size_t(files.rlim_cur / 4));
  MaxWaiting_ = std::max(MaxWaiting_, GroupSize_);
}

TFileSaveGroup::~TFileSaveGroup() {
  std::lock_guard lock(CommitLock_);
  if (Committer_.joinable()) Committer_.join();
}

void TFileSaveGroup::Add(const std::string& fileName, std::span<const std::uint8_t> bytes,
                         std::size_t tag) {
  auto save = std::make_unique<plume::detail::TPendingSave>(fileName, bytes, Options_);
  std::vector<TEntry> full;
  {
    std::lock_guard lock(Mutex_);
    if (save->NeedsPublish()) Waiting_.push_back({tag, std::move(save)});
    if (GroupSize_ == 0 || Waiting_.size() < GroupSize_) return;
    // While the disk syncs, the next group keeps growing: rendering need not wait for it.
    if (Committing_ && Waiting_.size() < MaxWaiting_) return;
    full.swap(Waiting_);
  }
  std::lock_guard lock(CommitLock_);
  if (Committer_.joinable()) Committer_.join();
  InFlight_ = std::move(full);
  {
    std::lock_guard state(Mutex_);
    Committing_ = true;
  }
  try {
    Committer_ = std::thread([this] { CommitInFlight(); });
  } catch (const std::system_error&) {
    CommitInFlight();  // no thread to spare: commit on this one
  }
}

std::vector<TFileSaveGroup::TFailure> TFileSaveGroup::Commit() {
  std::vector<TEntry> rest;
  {
    std::lock_guard lock(Mutex_);
    rest.swap(Waiting_);
  }
  {
    std::lock_guard lock(CommitLock_);
    if (Committer_.joinable()) Committer_.join();
    InFlight_ = std::move(rest);
    CommitInFlight();
  }
  std::lock_guard lock(Mutex_);
  return std::exchange(Failures_, {});
}

void TFileSaveGroup::CommitInFlight() {
  std::vector<std::size_t> tags;
  std::vector<std::unique_ptr<plume::detail::TPendingSave>> saves;
  for (TEntry& entry : InFlight_) {
    tags.push_back(entry.Tag);
    saves.push_back(std::move(entry.Save));
  }
  InFlight_.clear();
  std::vector<TFailure> failures;
  try {
    failures = CommitEntries(tags, saves);
  } catch (const std::exception& e) {
    // Nothing may leave the group's thread: what is not known to be named fails.
    failures.clear();
    for (std::size_t i = 0; i < saves.size(); ++i)
      failures.push_back(
          {tags[i], "Cannot create file \"" + saves[i]->FileName() + "\". " + e.what()});
  }
  std::lock_guard lock(Mutex_);
  for (TFailure& failure : failures) Failures_.push_back(std::move(failure));
  Committing_ = false;
}
