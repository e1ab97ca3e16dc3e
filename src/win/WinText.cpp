#include "win/WinText.h"

#include "core/EncoderLog.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace quill::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

std::wstring ToWide(quill::TextView text) {
    return std::wstring(text.begin(), text.end());
}

quill::Text ToText(std::wstring_view text) {
    return quill::Text(text.begin(), text.end());
}

namespace {

// MultiByteToWideChar takes int counts.
int CheckedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error("text too long to convert");
    }
    return static_cast<int>(size);
}

std::wstring MultiByteToWide(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int length = CheckedLength(bytes.size());
    const int units = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (units <= 0) {
        return {};
    }
    std::wstring result(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), length, result.data(), units);
    return result;
}

} // namespace

quill::Text WidenAnsi(std::string_view bytes) {
    return ToText(MultiByteToWide(CP_ACP, bytes));
}

namespace {

// What the ANSI code page makes of each single byte from 0x80 to 0xFF.
struct AnsiFallback {
    quill::ByteFallback table{};
    AnsiFallback() {
        for (int i = 0; i < 128; ++i) {
            const char byte = static_cast<char>(0x80 + i);
            wchar_t wide = 0;
            const bool single =
                !IsDBCSLeadByte(static_cast<BYTE>(byte)) &&
                ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) == 1;
            table[i] = single ? static_cast<char16_t>(wide) : u'\uFFFD';
        }
    }
};

} // namespace

quill::Text WidenLog(std::string_view bytes) {
    static const AnsiFallback fallback;
    return quill::DecodeLogBytes(bytes, fallback.table);
}

std::wstring Utf8ToWide(std::string_view text) {
    return MultiByteToWide(CP_UTF8, text);
}

std::string WideToUtf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = CheckedLength(text.size());
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string result(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), bytes, nullptr, nullptr);
    return result;
}

} // namespace quill::win
