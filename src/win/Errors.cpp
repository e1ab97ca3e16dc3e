#include "win/Errors.h"

#include "win/Handles.h"
#include "win/WinText.h"

namespace quill::win {

Error::Error(const std::wstring& message) : std::runtime_error(WideToUtf8(message)) {}

std::wstring Error::Message() const {
    return Utf8ToWide(what());
}

OSError::OSError(DWORD code, const std::wstring& message) : Error(message), code_(code) {}

std::wstring SystemErrorText(DWORD code) {
    LocalMemPtr<wchar_t> buffer;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the allocation.
    const DWORD length = ::FormatMessageW(flags, nullptr, code, 0,
                                          reinterpret_cast<LPWSTR>(buffer.put()), 0, nullptr);
    if (length == 0 || !buffer) {
        return {};
    }
    std::wstring text(buffer.get(), length);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    return text;
}

std::wstring OSErrorMessage(DWORD code) {
    std::wstring message = L"System Error.  Code: " + std::to_wstring(code) + L".";
    const std::wstring text = SystemErrorText(code);
    if (!text.empty()) {
        message += L"\r\n" + text;
    }
    return message;
}

void RaiseOSError(DWORD code) {
    throw OSError(code, OSErrorMessage(code));
}

void RaiseLastOSError() {
    RaiseOSError(::GetLastError());
}

std::wstring ExceptionMessage(const std::exception& error) {
    return Utf8ToWide(error.what());
}

} // namespace quill::win
