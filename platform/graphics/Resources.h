#pragma once
/// @file
/// Resources compiled into the program: named blobs of a type (bitmaps as device-independent
/// bitmap data without file header, stored form descriptions as text). Modules register theirs
/// once before first use; names match regardless of letter case.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

/// Kinds of resources: bitmaps and stored form descriptions.
enum class TResourceType : std::uint8_t { Bitmap, FormData };

/// The module instance handle passed to resource loaders; the program has one module.
using HINSTANCE = std::uintptr_t;
/// The program's module.
inline constexpr HINSTANCE HInstance = 1;

/// The data must outlive the program (static storage). A later registration of the same name
/// and type replaces the earlier one.
void RegisterResource(TResourceType type, std::string_view name, std::span<const std::byte> data);
/// Empty span when there is no such resource.
std::span<const std::byte> FindResource(TResourceType type, std::string_view name);
