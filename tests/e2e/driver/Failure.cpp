/*
 * Turns failures into thrown DriverFailure exceptions and writes lines as UTF-8 bytes straight to
 * the standard handles.
 */
#include "Failure.h"

#include "win/Handles.h"
#include "win/WinText.h"

#include <windows.h>

namespace quill::e2e {

namespace {

void WriteLine(DWORD stream, const std::wstring& text) {
    const std::string bytes = win::WideToUtf8(text) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(stream), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
              nullptr);
}

} // namespace

void Fail(const std::wstring& message) {
    throw DriverFailure{message};
}

void FailWithLastError(const std::wstring& message) {
    // Read first, since the calls below may overwrite the thread's last error.
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, so it gets an owner
    // before the string construction below can throw.
    const win::LocalMemPtr<wchar_t> owner(buffer);
    std::wstring text = length != 0 ? std::wstring(buffer, length) : std::wstring();
    // System messages end in a line break, which would split the line before the closing
    // parenthesis.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) {
        text.pop_back();
    }
    Fail(message + L" (error " + std::to_wstring(code) + L": " + text + L")");
}

void PrintLine(const std::wstring& text) {
    WriteLine(STD_OUTPUT_HANDLE, text);
}

void PrintError(const std::wstring& text) {
    WriteLine(STD_ERROR_HANDLE, text);
}

} // namespace quill::e2e
