// The encoder front-end: the "ffmpeg.exe" that Quillmere runs from its "ffmpeg" folder.
//
// It runs the real FFmpeg kept in "bin\ffmpeg.exe" below its own folder with the arguments it
// was given, except that the retired audio encoder name of the presets becomes FFmpeg's native
// AAC encoder. The real encoder shares our standard handles, so whatever redirection the caller
// set up catches everything it prints. It runs in a job object that kills it when our last
// handle to the job goes, so terminating this program ends the real encoder at once. We return
// the real encoder's exit code.

#include "encoder/CommandLine.h"
#include "win/Errors.h"
#include "win/Handles.h"
#include "win/uFunctions.h"

#include <windows.h>

#include <string>
#include <vector>

namespace quill::encoder {
namespace {

// Where the real encoder lies, relative to the folder of this program.
constexpr wchar_t kRealEncoderRelativePath[] = L"bin\\ffmpeg.exe";
constexpr wchar_t kMessagePrefix[] = L"Quillmere encoder front-end: ";

// Exit codes of our own failures, after the shell's custom: found but not runnable, not found.
constexpr int kExitCannotRun = 126;
constexpr int kExitEncoderMissing = 127;

using win::UniqueHandle;

struct ChildProcess {
    UniqueHandle process;
    UniqueHandle thread;
};

// The system's text for an error code, or its number when the system has no text.
std::wstring Reason(DWORD code) {
    const std::wstring text = win::SystemErrorText(code);
    return text.empty() ? L"system error " + std::to_wstring(code) : text;
}

// One line on standard error. A console gets it as UTF-16; a file or pipe (the encoder log)
// gets it in the ANSI code page, which is how Quillmere reads the log.
void WriteErrorLine(const std::wstring& message) {
    const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::wstring line = kMessagePrefix + message + L"\r\n";
    DWORD written = 0;
    DWORD mode = 0;
    if (GetConsoleMode(stream, &mode)) {
        WriteConsoleW(stream, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const int size = WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()),
                                         nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size,
                        nullptr, nullptr);
    WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// A job whose processes all die when its last handle is closed: when this program ends, in
// whatever way, the system closes that handle.
UniqueHandle CreateKillOnCloseJob() {
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        return job;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
        job.reset();
    }
    return job;
}

// Starts the program suspended, sharing our standard handles. Returns 0 or the system error.
DWORD StartSuspended(const std::wstring& programPath, std::wstring commandLine, DWORD extraFlags,
                     ChildProcess& child) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info = {};
    // Handles are inherited so that the standard handles reach the child. We make no
    // inheritable handle ourselves, so nothing else of ours goes with them.
    if (!CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | extraFlags, nullptr, nullptr, &startup, &info)) {
        return GetLastError();
    }
    child.process.reset(info.hProcess);
    child.thread.reset(info.hThread);
    return 0;
}

// Starts the real encoder inside the job, with no moment in which it runs outside it: created
// suspended, placed in the job, then resumed. Returns 0 or the system error.
//
// Before Windows 8 a process can belong to one job only. When whoever started us put us in a
// job (the program compatibility assistant does), the child inherits that job and cannot join
// ours; it is then started again as a breakaway from the inherited job, where that job allows.
DWORD StartInJob(const std::wstring& programPath, const std::wstring& commandLine, HANDLE job,
                 ChildProcess& started) {
    DWORD error = 0;
    for (const DWORD extraFlags : {DWORD{0}, DWORD{CREATE_BREAKAWAY_FROM_JOB}}) {
        ChildProcess child;
        error = StartSuspended(programPath, commandLine, extraFlags, child);
        if (error != 0) {
            return error;
        }
        if (!AssignProcessToJobObject(job, child.process.get())) {
            error = GetLastError();
            TerminateProcess(child.process.get(), 1);
            continue;
        }
        if (ResumeThread(child.thread.get()) == static_cast<DWORD>(-1)) {
            error = GetLastError();
            TerminateProcess(child.process.get(), 1);
            return error;
        }
        started = std::move(child);
        return 0;
    }
    return error;
}

// Ctrl+C and Ctrl+Break reach the real encoder as well, which then finishes its output and
// ends. We must outlive it meanwhile: our end would kill it half-way through.
BOOL WINAPI LeaveBreakToEncoder(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

int RunRealEncoder() {
    const std::wstring ownFolder = win::ProgramFolder();
    if (ownFolder.empty()) {
        WriteErrorLine(L"cannot find the folder of this program: " + Reason(GetLastError()));
        return kExitCannotRun;
    }
    const std::wstring encoderPath = ownFolder + kRealEncoderRelativePath;
    if (!win::FileExists(encoderPath)) {
        // The second half is FFmpeg's own wording, which Quillmere's log reader recognises.
        WriteErrorLine(L"the encoder \"" + encoderPath +
                       L"\" is missing: No such file or directory");
        return kExitEncoderMissing;
    }

    std::vector<std::wstring> arguments = SplitCommandLine(GetCommandLineW());
    if (arguments.empty()) {
        WriteErrorLine(L"cannot read the command line: " + Reason(GetLastError()));
        return kExitCannotRun;
    }
    arguments.erase(arguments.begin());
    ReplaceRetiredAudioEncoder(arguments);
    DropRemovedEncoderOption(arguments);
    const std::wstring commandLine = BuildCommandLine(encoderPath, arguments);

    const UniqueHandle job = CreateKillOnCloseJob();
    if (!job) {
        WriteErrorLine(L"cannot create the job object for the encoder: " + Reason(GetLastError()));
        return kExitCannotRun;
    }
    SetConsoleCtrlHandler(LeaveBreakToEncoder, TRUE);

    ChildProcess encoder;
    const DWORD error = StartInJob(encoderPath, commandLine, job.get(), encoder);
    if (error != 0) {
        WriteErrorLine(L"the encoder \"" + encoderPath + L"\" could not be started: " +
                       Reason(error));
        return kExitCannotRun;
    }
    encoder.thread.reset();

    DWORD exitCode = 0;
    if (WaitForSingleObject(encoder.process.get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(encoder.process.get(), &exitCode)) {
        WriteErrorLine(L"lost track of the encoder: " + Reason(GetLastError()));
        return kExitCannotRun;
    }
    return static_cast<int>(exitCode);
}

} // namespace
} // namespace quill::encoder

int wmain(int, wchar_t**) {
    return quill::encoder::RunRealEncoder();
}
