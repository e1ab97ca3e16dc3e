// A process for the process tests to find and end: it waits, then exits with 0.
//   quill_test_sleeper [milliseconds]   (default: two minutes, so none outlives a test run)
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    DWORD milliseconds = 120000;
    if (argc > 1) {
        milliseconds = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
    }
    ::Sleep(milliseconds);
    return 0;
}
