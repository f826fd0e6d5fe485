#pragma once
/// @file
/// Text laid out only as far as it can be seen. A wrapped text's lines are decided from its
/// start: a line depends only on the text up to the word after it. So the first lines of a long
/// text are those of a prefix that ends at a blank some words past them, and text beyond that
/// prefix never reaches what those lines show.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/graphics/DeviceContext.h"

/// The length of a prefix of `text` that DrawText with DT_WORDBREAK, in the font selected into
/// `dc` and at `width`, breaks into the same first `lines` lines as the whole text: the whole
/// length when the text has no more than `lines` + 1 lines, otherwise a prefix that ends just
/// before a blank or a line break and gives at least `lines` + 1 lines (its last one may end
/// early). The work grows with the prefix found, not with the length of the text, except for
/// a first word longer than any prefix tried, which is kept whole.
std::size_t WrappedPrefixLength(TDeviceContext& dc, std::string_view text, std::int64_t width,
                                std::int64_t lines);
