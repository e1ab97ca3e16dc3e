// Converts one file through the built front-end and the real encoder staged below it, the way
// Quillmere does: ffmpeg.exe started in the encoder folder with the "Standard Quality - Xbox PAL
// TV" preset, both of its output streams sent into the log.
//
//   encoder_preset_run.exe <source> <destination> <log>
//
// Prints the command line and exits with the encoder's exit code, or 100 when it cannot run it.

#include "win/WinText.h"

#include "EncoderTestPaths.h"
#include "PresetTwo.h"
#include "StartAsQuillmere.h"

#include <windows.h>

#include <string>

namespace {

void Print(const std::wstring& text) {
    const std::string bytes = quill::win::WideToUtf8(text) + "\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        Print(L"usage: encoder_preset_run.exe <source> <destination> <log>");
        return 100;
    }
    const quill::encoder::test::StartedEncoder run = quill::encoder::test::StartAsQuillmere(
        quill::encoder::test::BuiltFrontEnd(),
        quill::encoder::test::PresetTwoArguments(argv[1], argv[2]), argv[3]);
    const DWORD startError = GetLastError();
    Print(run.commandLine);
    if (!run.process) {
        Print(L"cannot start the encoder: error " + std::to_wstring(startError));
        return 100;
    }
    DWORD exitCode = 100;
    if (WaitForSingleObject(run.process.get(), 300000) != WAIT_OBJECT_0) {
        Print(L"the conversion took longer than five minutes");
        return 100;
    }
    GetExitCodeProcess(run.process.get(), &exitCode);
    return static_cast<int>(exitCode);
}
