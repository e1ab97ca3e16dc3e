// How long programs take from their start to a painted main window, and the memory they
// hold once shown and idle. Starts each program in turn, round after round (the order
// rotating from round to round, so that no program always runs first), and for each start
// prints one line:
//
//   round <r>  program <i>  shown-ms <ms>  painted-ms <ms>  cpu-ms <ms>
//   working-set-kb <kb>  private-kb <kb>
//
// (tab-separated). "shown" is the moment a visible, unowned top-level window of the new
// process exists; "painted" the moment that window and every visible window inside it have
// nothing left to paint; cpu-ms the processor time the program had used by then; the memory
// figures are read after the program has then stood idle for <idle-ms>. The program is then
// closed as its close box would close it. Round 0 warms the file cache and Wine up; its
// lines are printed too, and the scripts leave them out. Not a test: it asserts nothing.
// bench/startup-bench.sh runs it and turns the lines into figures.
//
// Wine answers GetProcessTimes and the private bytes of GetProcessMemoryInfo for another
// process with figures that are not that process's, so all three figures come from the
// Linux process that runs the program (found through drive Z: in /proc by its command line
// and its Wine prefix): the CPU time from its stat, the working set (VmRSS, what Wine gives
// as a process's own working set) and the private bytes (RssAnon + VmSwap, what Wine gives
// as a process's own private bytes) from its status.
//
//   startup_bench.exe <rounds> <idle-ms> <program.exe>...

#include "win/Handles.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using quill::win::UniqueHandle;

constexpr DWORD kGiveUpMs = 60000;
constexpr DWORD kPollMs = 2;

class Stopwatch {
public:
    Stopwatch() {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&start_);
    }
    double Ms() const {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start_.QuadPart) * 1000.0 /
               static_cast<double>(frequency_.QuadPart);
    }

private:
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};
};

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == search->processId && IsWindowVisible(window) &&
        GetWindow(window, GW_OWNER) == nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The process's visible main window, or nullptr while it has none.
HWND MainWindowOf(DWORD processId) {
    WindowSearch search{processId, nullptr};
    EnumWindows(&FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK FindUnpaintedChild(HWND child, LPARAM param) {
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(param) = true;
        return FALSE;
    }
    return TRUE;
}

// The window and every visible window inside it have painted all they were asked to.
bool Painted(HWND window) {
    if (GetUpdateRect(window, nullptr, FALSE)) {
        return false;
    }
    bool unpainted = false;
    EnumChildWindows(window, &FindUnpaintedChild, reinterpret_cast<LPARAM>(&unpainted));
    return !unpainted;
}

// The whole of a file of /proc (their sizes read as 0, so up to the end).
std::string ReadProcFile(const std::wstring& path) {
    const quill::win::UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                        OPEN_EXISTING, 0, nullptr));
    std::string text;
    if (!file) {
        return text;
    }
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    return text;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (const wchar_t c : text) {
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return narrow;
}

std::string LowerBaseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// Field <index> (counted from 1, as proc(5) does) of a /proc/<pid>/stat line, read after the
// parenthesised command name, which may itself hold spaces.
unsigned long long StatField(const std::string& stat, int index) {
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos || index < 3) {
        return 0;
    }
    const char* field = stat.c_str() + paren + 2; // field 3, the state letter
    for (int at = 3; at < index && *field != '\0'; ++at) {
        field = std::strchr(field, ' ');
        if (field == nullptr) {
            return 0;
        }
        ++field;
    }
    return std::strtoull(field, nullptr, 10);
}

// The Linux process of this Wine prefix whose program has the file name of the given one;
// of several, the one started last. 0 when there is none.
unsigned LinuxProcessOf(const std::wstring& program) {
    wchar_t prefix[MAX_PATH]{};
    GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
    const std::string wantedPrefix = "WINEPREFIX=" + Narrow(prefix);
    const std::string wantedName = LowerBaseName(Narrow(program));
    unsigned found = 0;
    unsigned long long foundStart = 0;
    WIN32_FIND_DATAW entry{};
    const quill::win::UniqueFindHandle search(FindFirstFileW(L"Z:\\proc\\*", &entry));
    for (bool more = static_cast<bool>(search); more;
         more = FindNextFileW(search.get(), &entry) != FALSE) {
        const unsigned pid = static_cast<unsigned>(std::wcstoul(entry.cFileName, nullptr, 10));
        if (pid == 0) {
            continue;
        }
        const std::wstring folder = L"Z:\\proc\\" + std::wstring(entry.cFileName) + L"\\";
        const std::string commandLine = ReadProcFile(folder + L"cmdline");
        if (LowerBaseName(commandLine.substr(0, commandLine.find('\0'))) != wantedName) {
            continue;
        }
        const std::string environment = '\0' + ReadProcFile(folder + L"environ");
        if (environment.find('\0' + wantedPrefix + '\0') == std::string::npos) {
            continue;
        }
        const unsigned long long start = StatField(ReadProcFile(folder + L"stat"), 22);
        if (found == 0 || start >= foundStart) {
            found = pid;
            foundStart = start;
        }
    }
    return found;
}

// A "Name:   <n> kB" field of /proc/<pid>/status, in kB (0 when missing).
unsigned long long StatusKb(const std::string& status, const char* name) {
    const size_t at = status.find(std::string("\n") + name + ":");
    return at == std::string::npos
               ? 0
               : std::strtoull(status.c_str() + at + std::strlen(name) + 2, nullptr, 10);
}

struct ProcessFigures {
    double cpuMs = -1;
    unsigned long long workingSetKb = 0;
    unsigned long long privateKb = 0;
};

ProcessFigures FiguresOf(unsigned linuxPid) {
    ProcessFigures figures;
    if (linuxPid == 0) {
        return figures;
    }
    const std::wstring folder = L"Z:\\proc\\" + std::to_wstring(linuxPid) + L"\\";
    // Fields 14 and 15 of stat: user and system time, in clock ticks (100 a second on Linux).
    const std::string stat = ReadProcFile(folder + L"stat");
    if (!stat.empty()) {
        figures.cpuMs = static_cast<double>(StatField(stat, 14) + StatField(stat, 15)) * 10.0;
    }
    const std::string status = '\n' + ReadProcFile(folder + L"status");
    figures.workingSetKb = StatusKb(status, "VmRSS");
    figures.privateKb = StatusKb(status, "RssAnon") + StatusKb(status, "VmSwap");
    return figures;
}

struct Launch {
    double shownMs = -1;
    double paintedMs = -1;
    double cpuMs = -1;
    ProcessFigures idle;
};

// Waits for the condition, polling; false when kGiveUpMs pass first.
template <typename Condition> bool WaitFor(Condition condition) {
    const ULONGLONG end = GetTickCount64() + kGiveUpMs;
    while (!condition()) {
        if (GetTickCount64() >= end) {
            return false;
        }
        Sleep(kPollMs);
    }
    return true;
}

// Starts the program from its own folder, measures it, closes it and waits for its end.
bool Measure(const std::wstring& program, DWORD idleMs, Launch& launch) {
    const std::wstring folder = program.substr(0, program.find_last_of(L"\\/") + 1);
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    const Stopwatch clock;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
        std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", program.c_str(), GetLastError());
        return false;
    }
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    HWND window = nullptr;
    const bool shown = WaitFor([&] { return (window = MainWindowOf(started.dwProcessId)); });
    launch.shownMs = clock.Ms();
    const bool painted = shown && WaitFor([&] { return Painted(window); });
    launch.paintedMs = clock.Ms();
    const unsigned linuxPid = LinuxProcessOf(program);
    launch.cpuMs = FiguresOf(linuxPid).cpuMs;
    if (!painted) {
        std::fwprintf(stderr, L"%ls showed no painted window within %lu ms\n", program.c_str(),
                      kGiveUpMs);
        TerminateProcess(process.get(), 1);
        return false;
    }
    Sleep(idleMs);
    launch.idle = FiguresOf(linuxPid);
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (WaitForSingleObject(process.get(), kGiveUpMs) != WAIT_OBJECT_0) {
        std::fwprintf(stderr, L"%ls did not end after its close command\n", program.c_str());
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), INFINITE);
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: startup_bench.exe <rounds> <idle-ms> <program.exe>...\n");
        return 2;
    }
    const int rounds = _wtoi(argv[1]);
    const auto idleMs = static_cast<DWORD>(_wtoi(argv[2]));
    const std::vector<std::wstring> programs(argv + 3, argv + argc);
    const int count = static_cast<int>(programs.size());
    for (int round = 0; round <= rounds; ++round) {
        for (int turn = 0; turn < count; ++turn) {
            const int index = (round + turn) % count;
            Launch launch;
            if (!Measure(programs[static_cast<size_t>(index)], idleMs, launch)) {
                return 1;
            }
            std::printf("round %d\tprogram %d\tshown-ms %.1f\tpainted-ms %.1f\tcpu-ms %.1f\t"
                        "working-set-kb %llu\tprivate-kb %llu\n",
                        round, index, launch.shownMs, launch.paintedMs, launch.cpuMs,
                        launch.idle.workingSetKb, launch.idle.privateKb);
            std::fflush(stdout);
        }
    }
    return 0;
}
