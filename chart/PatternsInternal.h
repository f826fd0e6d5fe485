#pragma once
// The sixteen monochrome fill patterns of bar series, carried in the program as bitmap
// resources BRUSH01 .. BRUSH16 (device-independent bitmaps, 1 bit per pixel, bottom row first).

#include <cstddef>
#include <cstdint>
#include <span>

// Registers BRUSH01 .. BRUSH16 with the program's resources. The first call registers them;
// later calls do nothing, so a resource that a host replaced afterwards stays replaced.
void RegisterPatternResources();

// The device-independent bitmap data of pattern k (0 .. 15; other values give an empty span):
// a 40-byte header, a two-entry colour table (black, white) and the padded rows.
std::span<const std::byte> PatternDib(std::int32_t k);
