#pragma once
// The program's exceptions. Every one derives from std::exception and carries a
// UTF-8 what(); the application's error report widens it for the message box.

#include <windows.h>

#include <stdexcept>
#include <string>

namespace quill::win {

// An error with a message for the user.
class Error : public std::runtime_error {
public:
    explicit Error(const std::wstring& message);
    // The message as UTF-16.
    std::wstring Message() const;
};

// An error the operating system reported, with its error code.
class OSError : public Error {
public:
    OSError(DWORD code, const std::wstring& message);
    // Kept though the program only reports the message: the tests tell failures apart by it.
    DWORD Code() const noexcept { return code_; }

private:
    DWORD code_;
};

// The system's text for an error code, without its closing full stop and line
// break (the error report adds the full stop back). Empty when the system has none.
std::wstring SystemErrorText(DWORD code);

// "System Error.  Code: 5.\r\nAccess is denied" - the code, then the system's text.
std::wstring OSErrorMessage(DWORD code);

// Raise an OSError for the given code, or for the calling thread's last error.
[[noreturn]] void RaiseOSError(DWORD code);
[[noreturn]] void RaiseLastOSError();

// The UTF-16 message of any exception (what() read as UTF-8).
std::wstring ExceptionMessage(const std::exception& error);

} // namespace quill::win
