#pragma once
// Conversions between the program's text type, Windows wide strings, the system
// ANSI code page and UTF-8.

#include "core/Text.h"

#include <string>
#include <string_view>

namespace quill::win {

// quill::Text and std::wstring both hold UTF-16 code units on Windows: a plain copy.
std::wstring ToWide(quill::TextView text);
quill::Text ToText(std::wstring_view text);

// Widens bytes in the system ANSI code page (as the encoder's log is written).
// Embedded null bytes are kept as null units.
quill::Text WidenAnsi(std::string_view bytes);

// UTF-8 <-> UTF-16, used for exception messages (what() is UTF-8). Invalid
// sequences become U+FFFD.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

} // namespace quill::win
