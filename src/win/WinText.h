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

// Widens bytes in the system ANSI code page. Embedded null bytes are kept as null units.
quill::Text WidenAnsi(std::string_view bytes);

// The encoder log's bytes as text: UTF-8 (as FFmpeg and this program write it), each byte
// that begins no valid UTF-8 sequence read as the ANSI code page's character for it (an
// older log, another encoder), or U+FFFD where the code page has no single-byte character
// (a lead byte of a double-byte code page). See quill::DecodeLogBytes.
quill::Text WidenLog(std::string_view bytes);

// UTF-8 <-> UTF-16, used for exception messages (what() is UTF-8). Invalid
// sequences become U+FFFD.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

} // namespace quill::win
