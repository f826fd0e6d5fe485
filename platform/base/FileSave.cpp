/*
 * Drives one pending save through its steps in order; an exception from one skips the rest.
 */
#include "platform/base/FileSave.h"

#include "platform/base/FileSaveSteps.h"

void SaveFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes,
                        const TFileSaveOptions& options) {
  plume::detail::TPendingSave save(fileName, bytes, options);
  // Devices, pipes and in-place rewrites were already written by the constructor, without a
  // temporary file.
  if (!save.NeedsPublish()) return;
  save.Sync();
  save.Publish();
  // Makes the name itself durable.
  plume::detail::SyncFolder(save.Folder());
}
