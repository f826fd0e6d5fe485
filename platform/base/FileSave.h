#pragma once
// The one routine through which the library writes a file: the target ends up holding either
// all of the new bytes or what it held before, never a partial write.

#include <cstdint>
#include <span>
#include <string>

// Writes `bytes` to a temporary file beside `fileName`, flushes it to disk and renames it over
// the target. On any failure the temporary file is removed, the target is left as it was, and
// EFCreateError "Cannot create file "NAME". REASON" is raised with the system's reason.
void SaveFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes);
