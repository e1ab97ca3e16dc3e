#pragma once
// Fast searches over long texts such as a whole encoder log.

#include "core/Text.h"

#include <cstddef>

namespace quill {

// The position of the first occurrence of `pattern` in `text` at or after
// `from`, or TextView::npos. An empty pattern is found at `from` (when `from`
// lies within the text). Skips ahead by a table of the pattern's characters,
// so a long pattern costs a fraction of a character-by-character scan.
std::size_t FindText(TextView text, TextView pattern, std::size_t from = 0);

// The position of the first NUL character in `text`, or TextView::npos.
// Checks the text in blocks, which the compiler turns into vector code.
std::size_t FindNul(TextView text);

} // namespace quill
