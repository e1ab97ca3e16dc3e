// Stands in for the real FFmpeg in the front-end tests; the tests copy it to ffmpeg\bin\ffmpeg.exe.
//
// QUILL_STANDIN_MODE unset or "echo": prints every argument it received, read the way FFmpeg
// reads them (CommandLineToArgvW over GetCommandLineW), one "argv[i]=<UTF-8>" line each on
// standard output, then one line on standard error, and exits with QUILL_STANDIN_EXIT (default 0).
// QUILL_STANDIN_MODE "sleep": prints "pid=<id>" and sleeps for two minutes.

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct LocalFreeDeleter {
    void operator()(LPWSTR* block) const { LocalFree(block); }
};

void Write(DWORD stream, const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

std::string ToUtf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return std::string();
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back();
    return bytes;
}

std::wstring Environment(const wchar_t* name) {
    wchar_t value[64] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 64);
    return length > 0 && length < 64 ? std::wstring(value, length) : std::wstring();
}

} // namespace

int wmain(int, wchar_t**) {
    if (Environment(L"QUILL_STANDIN_MODE") == L"sleep") {
        Write(STD_OUTPUT_HANDLE, "pid=" + std::to_string(GetCurrentProcessId()) + "\r\n");
        Sleep(120000);
        return 0;
    }
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalFreeDeleter> argv(
        CommandLineToArgvW(GetCommandLineW(), &count));
    if (!argv) {
        return 99;
    }
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += "argv[" + std::to_string(i) + "]=" + ToUtf8(argv.get()[i]) + "\r\n";
    }
    Write(STD_OUTPUT_HANDLE, lines);
    Write(STD_ERROR_HANDLE, "stand-in: this line went to standard error\r\n");
    const std::wstring exitCode = Environment(L"QUILL_STANDIN_EXIT");
    return exitCode.empty() ? 0 : static_cast<int>(std::wcstoul(exitCode.c_str(), nullptr, 0));
}
