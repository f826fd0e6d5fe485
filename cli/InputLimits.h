#pragma once
// The most the program reads of one thing, so that no input file can take the machine's memory
// or time: a longer number, text or list is an error at the place it starts.

#include <cstddef>

inline constexpr std::size_t MaxNumberBytes = std::size_t(4) << 10;    // a number's text
inline constexpr std::size_t MaxCaptionBytes = std::size_t(64) << 10;  // a caption, any cell
inline constexpr std::size_t MaxTitleBytes = std::size_t(1) << 20;     // the chart's title
inline constexpr std::size_t MaxSeries = 1000;
inline constexpr std::size_t MaxColumns = 100000;  // cells in a row of a data file
// Error messages quote at most this many characters of the input.
inline constexpr std::size_t MaxQuotedChars = 60;
