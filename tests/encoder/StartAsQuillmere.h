#pragma once

#include "core/EncoderCommandLine.h"
#include "win/Handles.h"
#include "win/WinText.h"

#include <windows.h>

#include <filesystem>
#include <string>

namespace quill::encoder::test {

struct StartedEncoder {
    win::UniqueHandle process; // empty when it could not be started; GetLastError tells why
    std::wstring commandLine;
};

// Starts the front-end as Quillmere starts its encoder: hidden, in its own folder, with the
// argument text after its quoted path, reading nothing and writing both of its output streams
// into the log, which is made afresh.
inline StartedEncoder StartAsQuillmere(const std::filesystem::path& frontEnd,
                                       const std::wstring& argumentText,
                                       const std::filesystem::path& log) {
    StartedEncoder started;
    started.commandLine = win::ToWide(
        BuildProcessCommandLine(win::ToText(frontEnd.wstring()), win::ToText(argumentText)));
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    const win::UniqueFileHandle logFile(
        CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const win::UniqueFileHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ,
                                                  &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!logFile || !input) {
        return started;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = input.get();
    startup.hStdOutput = logFile.get();
    startup.hStdError = logFile.get();
    PROCESS_INFORMATION info = {};
    std::wstring commandLine = started.commandLine;
    if (CreateProcessW(frontEnd.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS, nullptr,
                       frontEnd.parent_path().c_str(), &startup, &info)) {
        started.process.reset(info.hProcess);
        const win::UniqueHandle thread(info.hThread);
    }
    return started;
}

} // namespace quill::encoder::test
