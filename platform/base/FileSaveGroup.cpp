#include "platform/base/FileSaveGroup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "platform/base/FileSaveSteps.h"
#include "platform/base/SysUtils.h"

struct TFileSaveGroup::TEntry {
  std::size_t Tag;
  std::unique_ptr<plume::detail::TPendingSave> Save;
};

TFileSaveGroup::TFileSaveGroup(TFileSaveOptions options) : Options_(options) {}

TFileSaveGroup::~TFileSaveGroup() = default;

std::size_t TFileSaveGroup::Add(const std::string& fileName, std::span<const std::uint8_t> bytes,
                                std::size_t tag) {
  auto save = std::make_unique<plume::detail::TPendingSave>(fileName, bytes, Options_);
  std::lock_guard lock(Mutex_);
  if (save->NeedsPublish()) Waiting_.push_back({tag, std::move(save)});
  return Waiting_.size();
}

std::vector<TFileSaveGroup::TFailure> TFileSaveGroup::Commit() {
  std::vector<TEntry> entries;
  {
    std::lock_guard lock(Mutex_);
    entries.swap(Waiting_);
  }
  std::vector<std::string> errors(entries.size());

  // One sync of each file system that holds a waiting file. A file system that reports an
  // error may have lost any of its files' bytes: those saves fail, their targets untouched.
  std::set<dev_t> synced;
  for (const TEntry& entry : entries) {
    const dev_t device = entry.Save->Device();
    if (!synced.insert(device).second || ::syncfs(entry.Save->Descriptor()) == 0) continue;
    const int error = errno;
    for (std::size_t j = 0; j < entries.size(); ++j) {
      if (entries[j].Save->Device() != device) continue;
      errors[j] =
          "Cannot create file \"" + entries[j].Save->FileName() + "\". " + std::strerror(error);
    }
  }

  std::set<std::string> folders;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!errors[i].empty()) continue;
    try {
      entries[i].Save->Publish();
      folders.insert(entries[i].Save->Folder());
    } catch (const Exception& e) {
      errors[i] = e.Message();
    }
  }
  for (const std::string& folder : folders) plume::detail::SyncFolder(folder);

  std::vector<TFailure> failures;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!errors[i].empty()) failures.push_back({entries[i].Tag, std::move(errors[i])});
  return failures;
}
