#pragma once
/// @file
/// The one routine through which the library writes a file: the target ends up holding either
/// all of the new bytes or what it held before, never a partial write.

#include <cstdint>
#include <span>
#include <string>

/// Writes `bytes` to the file, which ends up holding all of them or what it held before:
/// - a symbolic link is followed to the file it names (the link stays a link);
/// - an existing file that this process may not write fails as a plain write would, even
///   where the folder would allow replacing it; a folder fails with EISDIR;
/// - the bytes go to a temporary file beside the target, created with the mode a plain create
///   gets (0666 less the umask) or with the existing file's mode and, where allowed, its owner
///   and group; it is written fully, synced to disk and renamed over the target, and the
///   folder is synced so that the rename lasts too;
/// - a writable file in a folder that takes no new files is rewritten in place, as a plain
///   write would, after reserving its space (so that a full disk fails before the old bytes
///   are touched, on file systems that can reserve space);
/// - a device or a pipe is written to directly.
/// On any failure the temporary file is removed, the target is left as it was, and
/// EFCreateError "Cannot create file "NAME". REASON" is raised with the system's reason
/// (strerror). The process umask is never changed, so threads may save at the same time.
void SaveFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes);
