// Converts one file through the built front-end and the real encoder staged below it, the way
// Quillmere does: the interpreter changes into the encoder folder and runs ffmpeg.exe with the
// "Standard Quality - Xbox PAL TV" preset, both streams redirected into the log.
//
//   encoder_preset_run.exe <source> <destination> <log>
//
// Prints the interpreter's command line and exits with the interpreter's exit code (which is
// the encoder's), or 100 when it cannot run it.

#include "win/Handles.h"

#include "EncoderTestPaths.h"
#include "PresetTwo.h"

#include <windows.h>

#include <string>

namespace {

void Print(const std::wstring& text) {
    const HANDLE stream = GetStdHandle(STD_OUTPUT_HANDLE);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    bytes += "\r\n";
    DWORD written = 0;
    WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    using quill::win::UniqueHandle;
    if (argc != 4) {
        Print(L"usage: encoder_preset_run.exe <source> <destination> <log>");
        return 100;
    }
    const std::wstring encoderFolder =
        quill::encoder::test::BuiltFrontEnd().parent_path().wstring() + L"\\";
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(system) + L"\\cmd.exe\" /C cd \"" +
                               encoderFolder + L"\" &ffmpeg.exe " +
                               quill::encoder::test::PresetTwoArguments(argv[1], argv[2]) +
                               L" > \"" + argv[3] + L"\" 2>&1";
    Print(commandLine);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS, nullptr,
                        encoderFolder.c_str(), &startup, &info)) {
        Print(L"cannot start the interpreter: error " + std::to_wstring(GetLastError()));
        return 100;
    }
    const UniqueHandle process(info.hProcess);
    const UniqueHandle thread(info.hThread);
    DWORD exitCode = 100;
    if (WaitForSingleObject(process.get(), 300000) != WAIT_OBJECT_0) {
        Print(L"the conversion took longer than five minutes");
        return 100;
    }
    GetExitCodeProcess(process.get(), &exitCode);
    return static_cast<int>(exitCode);
}
