#pragma once
// The program's text type: UTF-16 code units, the same on every platform.
// On Windows wchar_t is 16 bits too, so conversion there is a plain copy
// (see win/WinText.h). The portable logic only ever looks for ASCII tags,
// so it never needs to decode surrogate pairs.

#include <string>
#include <string_view>

namespace quill {

using Text = std::u16string;
using TextView = std::u16string_view;

// Builds a Text from an ASCII or UTF-8 literal holding only ASCII characters.
inline Text AsciiText(std::string_view ascii) {
    return Text(ascii.begin(), ascii.end());
}

} // namespace quill
