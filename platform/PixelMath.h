#pragma once
// Conversions from floating values to 32-bit pixels and other integers. Every conversion
// rounds or truncates as named and saturates: values beyond the int32 range give its limits,
// NaN gives 0. No conversion in the library may go through a plain cast.

#include <cstdint>

// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -12.5 -> -12), saturated.
std::int32_t RoundToInt(long double value);
// Toward zero, saturated.
std::int32_t TruncToInt(long double value);
// Ties-to-even rounding to a whole number kept as floating value (no range limit).
long double RoundToEven(long double value);
