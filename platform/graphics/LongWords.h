#pragma once
/// @file
/// Words longer than a line can show. A line is laid out only as far as its LaidOutPart
/// (TextLayout.h), so of a word longer than that, the rest can never be measured or drawn:
/// texts are read only up to there in each word.

#include <cstddef>
#include <string>
#include <string_view>

/// The first blank (space or tab) or line break (CR or LF) at or after `from`; the text's size
/// when there is none. Reads a long word 32 bytes at a time.
std::size_t FindBreak(std::string_view text, std::size_t from);

/// The text as DrawText and TextOut see it: `text` itself, or when a word (a run without blanks
/// and line breaks) is longer than a line's LaidOutPart, a copy in `copy` with each such word
/// cut to that length. It breaks into the same lines, which are measured and drawn the same,
/// since no line is laid out beyond its LaidOutPart; only the words' unseen ends go.
std::string_view WithShortWords(std::string_view text, std::string& copy);
