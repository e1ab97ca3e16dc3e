#pragma once
// How the driver reports: lines of UTF-8 on standard output, and a failure that ends
// the command with a message on standard error.

#include <string>

namespace quill::e2e {

// A check or an action that did not work out; main prints it and exits with 1.
struct DriverFailure {
    std::wstring message;
};

[[noreturn]] void Fail(const std::wstring& message);
// Fails with the message followed by the system's text for GetLastError().
[[noreturn]] void FailWithLastError(const std::wstring& message);

// Writes the text and a line break to standard output (or standard error), as UTF-8.
void PrintLine(const std::wstring& text);
void PrintError(const std::wstring& text);

} // namespace quill::e2e
