#pragma once
/// @file
/// The one routine through which the library writes a file: the target ends up holding either
/// all of the new bytes or what it held before, never a partial write, and a save that is
/// stopped at any moment (even killed) leaves no file of its own behind.

#include <cstdint>
#include <span>
#include <string>

#include "platform/base/FileSaveOptions.h"

/// Writes `bytes` to the file, which ends up holding all of them or what it held before:
/// - a symbolic link is followed to the file it names (the link stays a link);
/// - an existing file that this process may not write fails as a plain write would, even
///   where the folder would allow replacing it; a folder fails with EISDIR;
/// - the bytes go to an unnamed temporary file in the target's folder (O_TMPFILE), created
///   with the mode a plain create gets (0666 less the umask) or with the existing file's mode
///   and, where allowed, its owner and group; it is written fully and synced to disk, and
///   only then given a name: linked as the target when there is none yet, otherwise linked
///   beside it and renamed over it; the folder is synced so that the name lasts too. On file
///   systems without unnamed files, a named temporary file beside the target is used;
/// - a writable file in a folder that takes no new files is refused, or rewritten in place
///   when `options.AllowInPlace` is set;
/// - a device or a pipe is written to directly.
/// On any failure the temporary file is removed, the target is left as it was, and
/// EFCreateError "Cannot create file "NAME". REASON" is raised with the system's reason
/// (strerror). The process umask is never changed, so threads may save at the same time.
void SaveFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes,
                        const TFileSaveOptions& options = {});
