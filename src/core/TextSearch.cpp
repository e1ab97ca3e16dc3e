#include "core/TextSearch.h"

#include <array>
#include <string>

namespace quill {

std::size_t FindText(TextView text, TextView pattern, std::size_t from) {
    if (from > text.size()) {
        return TextView::npos;
    }
    const std::size_t m = pattern.size();
    if (m == 0) {
        return from;
    }
    if (text.size() - from < m) {
        return TextView::npos;
    }
    // Short patterns gain nothing from skipping.
    if (m < 4) {
        return text.find(pattern, from);
    }

    // Horspool's skip table, indexed by the low byte of a character. Characters
    // that share a low byte share an entry holding the smallest of their shifts,
    // which keeps every shift safe.
    std::array<std::size_t, 256> shift;
    shift.fill(m);
    for (std::size_t i = 0; i + 1 < m; ++i) {
        shift[pattern[i] & 0xFFu] = m - 1 - i;
    }

    const char16_t last = pattern[m - 1];
    const char16_t* data = text.data();
    const std::size_t lastStart = text.size() - m;
    std::size_t pos = from;
    while (pos <= lastStart) {
        const char16_t c = data[pos + m - 1];
        if (c == last &&
            std::char_traits<char16_t>::compare(data + pos, pattern.data(), m - 1) == 0) {
            return pos;
        }
        pos += shift[c & 0xFFu];
    }
    return TextView::npos;
}

std::size_t FindNul(TextView text) {
    constexpr std::size_t Block = 64;
    const char16_t* data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    // No early exit inside a block, so the inner loop becomes vector compares.
    for (; i + Block <= size; i += Block) {
        unsigned found = 0;
        for (std::size_t k = 0; k < Block; ++k) {
            found |= static_cast<unsigned>(data[i + k] == u'\0');
        }
        if (found != 0) {
            break;
        }
    }
    for (; i < size; ++i) {
        if (data[i] == u'\0') {
            return i;
        }
    }
    return TextView::npos;
}

} // namespace quill
