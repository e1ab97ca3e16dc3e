// The conversion engine behind Convert and Stop: one hidden run of the encoder per row,
// supervised through its log, and the batch that converts the queue row by row.
//
// The encoder is started directly, with its arguments as they are and both of its output
// streams sent into the log. No command interpreter stands between: the interpreter expands
// %NAME% even inside quotes (and Wine's re-expands the values it put in), so a file or folder
// name could change the command it runs.
//
// Each run's processes lie in a job object of this copy that kills them when its handle is
// closed: the front-end, the real FFmpeg behind it and whatever they start never outlive the
// run, nor this program however it ends. Stop, a close, an error and the ending application
// end the run through that job, at once, from their own handlers; a row is judged only once
// the job holds no process any more. Each copy writes a log of its own.
//
// Everything runs on the GUI thread. The window stays usable only because every wait here
// dispatches the thread's messages, so Stop, the close command and the other handlers run
// nested inside a batch: after every wait the run state, the controls and the list are
// read afresh.

#include "app/Unit1.h"

#include "app/EncoderLogReader.h"
#include "app/TaskbarProgress.h"
#include "app/uFrmSettings.h"
#include "core/EncoderCommandLine.h"
#include "core/EncoderLog.h"
#include "core/uFunctions.h"
#include "ui/Application.h"
#include "win/Errors.h"
#include "win/Handles.h"
#include "win/WinText.h"
#include "win/uFunctions.h"

#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quill::app {

std::optional<DWORD> EncoderExitCode;

namespace {

// How long the log may take to appear once the encoder has started.
constexpr std::int32_t kLogStartLimitMs = 30000;
constexpr int kLogPollMs = 500;
constexpr int kPollMs = 1000;
// Once its job has been told to end, a run gets this long to be gone before the job's
// handle is closed on it (which ends whatever is left all the same).
constexpr DWORD kEncoderEndingMs = 5000;
// While an ended run winds down, the supervision looks again after this long at most,
// sooner when the encoder ends or a message comes.
constexpr DWORD kEndingPassMs = 50;
// When the front-end has ended but its job still holds a process (the real encoder is
// being torn down), the job is looked at again after this long.
constexpr DWORD kJobDrainPollMs = 5;
// Logs of copies running at the same time: conversion_output1.txt to this number.
constexpr int kLogNumbers = 99;
// An output of at most this many bytes has failed.
constexpr std::int64_t kFailedOutputLimit = 5000;
// The most of the log one poll takes into the scan; a log written faster than this is
// caught up with a piece per poll, and whole once the run is over.
constexpr std::int64_t kScanBudget = 4 * 1024 * 1024;
// A log that cannot be read (another program holds it) is read again for this long once
// the run is over, before the row says that it cannot be judged.
constexpr DWORD kLogRetryMs = 5000;
constexpr int kLogRetryPollMs = 250;
// An output that the ended encoder may still hold is deleted again for this long.
constexpr DWORD kDeleteRetryMs = 1000;

constexpr wchar_t kCompletionSound[] = L"sound\\music-box-big-daddy.wav";
constexpr UINT kShutDownFlags = EWX_POWEROFF | EWX_FORCE;                        // 12
constexpr UINT kWarningBoxType = MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST; // 0x50030
constexpr wchar_t kShutdownBlockReason[] = L"Quillmere is converting video files.";

// Set while btnConvertClick runs; a second batch never starts inside the first.
bool batchRunning = false;

// One run of the encoder: the job every process of the run lies in, and the front-end we
// started into it.
struct EncoderRun {
    win::UniqueHandle job;
    win::UniqueHandle process;
    bool endedByUs = false;
};

// The run now supervised, for the handlers that end it; nullptr between runs.
EncoderRun* currentRun = nullptr;

using win::ProgramFolder;

// The log of the run now going on (or of the row last judged).
EncoderLogReader& RowLog() {
    static EncoderLogReader reader;
    return reader;
}

// The output of the row being converted, until its status is written.
std::wstring rowOutput;
// The outputs the rows of the running batch chose so far.
std::vector<std::wstring> batchOutputs;

// Reads the rest of the log into the scan once the run is over. A read that fails is tried
// again for a moment. True when the scan holds the whole log.
bool FinishLogScan() {
    EncoderLogReader& log = RowLog();
    const DWORD start = GetTickCount();
    for (;;) {
        if (log.ReadNew(kScanBudget, true)) {
            if (log.CaughtUp()) {
                return true;
            }
            // A long log: the window stays usable between the pieces.
            ui::Application().ProcessMessages();
            continue;
        }
        if (GetTickCount() - start >= kLogRetryMs) {
            return false;
        }
        win::Delay(kLogRetryPollMs);
    }
}

std::wstring CannotReadLogText() {
    return L"Cannot read the encoder log: " + win::SystemErrorText(RowLog().Failure());
}

// Deletes an output file; the encoder that was just ended may hold it a moment longer.
void DeleteOutputFile(const std::wstring& output) {
    const DWORD start = GetTickCount();
    while (!win::ForceDeleteFile(output) && GetTickCount() - start < kDeleteRetryMs) {
        Sleep(50);
    }
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return path;
    }
    full.resize(length);
    return full;
}

// The row's output: the plain name, or when an earlier row of this batch chose it or a
// queued source lies there, the first free "Converted-<name> (2).mp4", "(3)", ...
std::wstring FreeOutputPath(const std::wstring& folder, const std::wstring& source,
                            const std::vector<std::wstring>& queuedSources) {
    const std::wstring plain = OutputFilePath(folder, source);
    const std::wstring stem = plain.substr(0, plain.size() - 4); // without ".mp4"
    const auto taken = [&](const std::wstring& path) {
        const auto same = [&](const std::wstring& other) { return SamePath(path, other); };
        return std::any_of(batchOutputs.begin(), batchOutputs.end(), same) ||
               std::any_of(queuedSources.begin(), queuedSources.end(), same);
    };
    std::wstring candidate = plain;
    for (int number = 2; taken(candidate); ++number) {
        candidate = stem + L" (" + std::to_wstring(number) + L").mp4";
    }
    return candidate;
}

// Why a run that failed by itself failed: its catalogued error, else its last error line,
// else the plain failure.
std::wstring FailureText() {
    if (FinishLogScan()) {
        if (const Text known = RowLog().Scan().KnownError(); !known.empty()) {
            return win::ToWide(known);
        }
    }
    if (const Text line = RowLog().ReadLastErrorLine(); !line.empty()) {
        return win::ToWide(line);
    }
    return L"Cannot convert this file";
}

// The status of a row whose run is over; an output that must not stay is deleted.
std::wstring JudgeRun(const std::wstring& output) {
    if (StopRequested || ClosingRequested || ui::Application().Terminated()) {
        // A close ends the row as Stop does: nothing it left stays.
        DeleteOutputFile(output);
        return L"Stopped";
    }
    // An encoder that failed, or that something else ended, left no output worth keeping.
    // With no exit code and no error known, nothing tells how the run went: it failed.
    const bool encoderFailed = EncoderExitCode ? *EncoderExitCode != 0 : ErrorText.empty();
    const bool outputFailed = win::GetFileSize64(output) <= kFailedOutputLimit;
    // An error seen while the run was watched ended it, however far a quick encoder got
    // before the end reached it: its output goes with it.
    const bool endedForError = !ErrorText.empty();
    if (encoderFailed || outputFailed || endedForError) {
        DeleteOutputFile(output);
    }
    // An error known before the run ended says more than anything found after it.
    if (ErrorText.empty()) {
        if (encoderFailed) {
            ErrorText = FailureText();
        } else if (outputFailed) {
            ErrorText = L"Cannot convert this file";
        } else if (FinishLogScan()) {
            ErrorText = win::ToWide(RowLog().Scan().KnownError());
        } else {
            // The output may be good, but nothing tells: the row says why it cannot tell.
            ErrorText = CannotReadLogText();
        }
    }
    return ErrorText.empty() ? L"Converted" : L"Error: " + ErrorText;
}

// An error message on one line, for a row's status.
std::wstring OneLine(std::wstring text) {
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n') {
            c = L' ';
        }
    }
    return text;
}

// A pending Stop or close, or an ending application: the current run is to end.
bool EndPending() {
    return ClosingRequested || StopRequested || ui::Application().Terminated();
}

// A job whose processes all end when its last handle is closed. The encoder's own job (the
// front-end puts the real FFmpeg in one) nests inside it.
win::UniqueHandle CreateEncoderJob() {
    win::UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        return job;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof(limits))) {
        job.reset();
    }
    return job;
}

bool Signalled(HANDLE process) {
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

// True once the front-end has ended and its job holds no process any more: the real
// encoder behind it, too, has ended and let go of its files.
bool RunOver(const EncoderRun& run) {
    if (!Signalled(run.process.get())) {
        return false;
    }
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(run.job.get(), JobObjectBasicAccountingInformation, &accounting,
                                   sizeof(accounting), nullptr)) {
        return true; // nothing more can be known than that the front-end has ended
    }
    return accounting.ActiveProcesses == 0;
}

// True once the run of the process is over: for the current run, once its job holds no
// process any more; for any other process, once it has ended.
bool EncoderEnded(HANDLE process) {
    if (currentRun != nullptr && currentRun->process.get() == process) {
        return RunOver(*currentRun);
    }
    return Signalled(process);
}

// Waits up to the time given, dispatching the thread's messages, for the run of the process
// to be over; returns sooner when it is, or when the application is ending. The process of a
// run that is not the current one (or of none) is waited for alone.
void WaitOnEncoder(HANDLE process, DWORD milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    ui::TApplication& application = ui::Application();
    for (;;) {
        application.ProcessMessages();
        if (application.Terminated()) {
            return;
        }
        if (EncoderEnded(process)) {
            return;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return;
        }
        auto slice = static_cast<DWORD>(
            std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        DWORD count = 1;
        if (Signalled(process)) {
            // The front-end has gone; what it started is going.
            count = 0;
            slice = std::min(slice, kJobDrainPollMs);
        }
        MsgWaitForMultipleObjectsEx(count, &process, slice, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// Registers a run as the current one while it is supervised. However the supervision is left
// (an error included) a run that is not over yet is ended and given a moment to go; the job's
// handle, closed after this, ends whatever might still be left.
class CurrentRun {
public:
    explicit CurrentRun(EncoderRun& run) : run_(run) { currentRun = &run_; }
    ~CurrentRun() {
        if (!RunOver(run_)) {
            EndEncoder();
            const DWORD start = GetTickCount();
            while (!RunOver(run_) && GetTickCount() - start < kEncoderEndingMs) {
                WaitForSingleObject(run_.process.get(), kJobDrainPollMs);
            }
        }
        currentRun = nullptr;
    }
    CurrentRun(const CurrentRun&) = delete;
    CurrentRun& operator=(const CurrentRun&) = delete;

private:
    EncoderRun& run_;
};

// The claim of this copy on one numbered log in a temporary folder: a named mutex per log
// path, held for the copy's lifetime (the system lets it go when the copy ends, in whatever
// way). Creating it is the test and the claim at once, so two copies starting together
// cannot both take the same number.
struct LogClaim {
    std::wstring folder;
    std::wstring path;
    win::UniqueHandle mutex;
};

// The name of the mutex that claims a log path: the path, ASCII letters folded, hashed.
std::wstring LogClaimName(const std::wstring& path) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (wchar_t c : path) {
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        }
        hash = (hash ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
    }
    wchar_t digits[17] = {};
    for (int i = 15; i >= 0; --i) {
        digits[i] = L"0123456789ABCDEF"[hash & 0xF];
        hash >>= 4;
    }
    return std::wstring(L"Local\\Quillmere.EncoderLog.") + digits;
}

// The first log of the folder that no running copy has claimed, claimed for this one.
LogClaim ClaimLog(const std::wstring& folder) {
    LogClaim claim;
    claim.folder = folder;
    for (int number = 1; number <= kLogNumbers; ++number) {
        const std::wstring path =
            number == 1 ? win::ToWide(LogFilePathIn(win::ToText(folder)))
                        : folder + L"conversion_output" + std::to_wstring(number) + L".txt";
        win::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, LogClaimName(path).c_str()));
        if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) {
            claim.path = path;
            claim.mutex = std::move(mutex);
            return claim;
        }
    }
    // Every number is taken, or no mutex can be made: the first log, unclaimed.
    claim.path = win::ToWide(LogFilePathIn(win::ToText(folder)));
    return claim;
}

// Owns an attribute list for CreateProcessW.
class AttributeList {
public:
    explicit AttributeList(DWORD count) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, count, 0, &size);
        buffer_.resize(size);
        if (InitializeProcThreadAttributeList(Get(), count, 0, &size)) {
            initialised_ = true;
        }
    }
    ~AttributeList() {
        if (initialised_) {
            DeleteProcThreadAttributeList(Get());
        }
    }
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;
    bool Valid() const { return initialised_; }
    LPPROC_THREAD_ATTRIBUTE_LIST Get() {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    }

private:
    std::vector<unsigned char> buffer_;
    bool initialised_ = false;
};

// Opens a handle that the encoder inherits: the log, created or emptied as a redirection
// does, or the null device to read from.
win::UniqueFileHandle OpenInheritable(const std::wstring& path, DWORD access, DWORD creation) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return win::UniqueFileHandle(CreateFileW(path.c_str(), access,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                             creation, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Starts the encoder in its own folder, with no console (it writes to the log, not to a
// window), writing everything it prints into the log and reading nothing. It inherits these
// two handles and no other, and it runs inside the job from its first instruction: created
// suspended, put into the job, then let go. A program put into a job of its own by whoever
// started us (before Windows 8 a process belongs to one job only) has its encoder started as
// a breakaway from that job.
bool StartEncoder(const std::wstring& programPath, const std::wstring& argumentText, HANDLE log,
                  HANDLE input, HANDLE job, PROCESS_INFORMATION& started) {
    AttributeList attributes(1);
    HANDLE inherited[] = {log, input};
    if (!attributes.Valid() ||
        !UpdateProcThreadAttribute(attributes.Get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                   inherited, sizeof(inherited), nullptr, nullptr)) {
        return false;
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = log;
    startup.StartupInfo.hStdError = log;
    startup.lpAttributeList = attributes.Get();
    const std::wstring folder = EncoderFolder();
    for (const DWORD breakaway : {DWORD{0}, DWORD{CREATE_BREAKAWAY_FROM_JOB}}) {
        std::wstring commandLine = win::ToWide(
            BuildProcessCommandLine(win::ToText(programPath), win::ToText(argumentText)));
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                            CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP |
                                NORMAL_PRIORITY_CLASS | EXTENDED_STARTUPINFO_PRESENT | breakaway,
                            nullptr, folder.c_str(), &startup.StartupInfo, &info)) {
            return false;
        }
        win::UniqueHandle process(info.hProcess);
        win::UniqueHandle thread(info.hThread);
        if (!AssignProcessToJobObject(job, process.get())) {
            // Never ran a single instruction: it goes again at once.
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), kEncoderEndingMs);
            continue;
        }
        if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
            TerminateJobObject(job, 1);
            WaitForSingleObject(process.get(), kEncoderEndingMs);
            return false;
        }
        started = info;
        process.release();
        thread.release();
        return true;
    }
    return false;
}

} // namespace

// ---- Encoder location and arguments ------------------------------------------------------

std::wstring EncoderFolder() {
    return win::ToWide(EncoderFolderIn(win::ToText(ProgramFolder())));
}

std::wstring EncoderImagePath() {
    return win::ToWide(quill::EncoderImagePath(win::ToText(EncoderFolder())));
}

std::wstring LogFilePath() {
    // Claimed on first use, and anew when the temporary folder has changed meanwhile.
    static LogClaim claim;
    const std::wstring folder = win::GetTempDirectory();
    if (claim.path.empty() || claim.folder != folder) {
        claim = ClaimLog(folder);
    }
    return claim.path;
}

void EndEncoder() {
    if (currentRun == nullptr) {
        return;
    }
    // A front-end that has ended by itself keeps its exit code as the word on the run; the
    // job is ended all the same, for whatever it may still hold.
    if (!Signalled(currentRun->process.get())) {
        currentRun->endedByUs = true;
    }
    if (!TerminateJobObject(currentRun->job.get(), 1)) {
        TerminateProcess(currentRun->process.get(), 1);
    }
}

std::wstring BuildEncoderArguments(int presetIndex, const std::wstring& sourcePath,
                                   const std::wstring& destPath) {
    return win::ToWide(
        quill::BuildEncoderArguments(presetIndex, win::ToText(sourcePath), win::ToText(destPath)));
}

// ---- One encoder run ------------------------------------------------------------

void RunEncoder(const std::wstring& programPath, const std::wstring& argumentText) {
    EncoderExitCode.reset();
    if (!ErrorText.empty()) {
        return;
    }
    EncoderRun run;
    run.job = CreateEncoderJob();
    PROCESS_INFORMATION started{};
    bool logCreated = false;
    bool running = false;
    {
        const win::UniqueFileHandle log =
            OpenInheritable(LogFilePath(), GENERIC_WRITE, CREATE_ALWAYS);
        const win::UniqueFileHandle input = OpenInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
        logCreated = static_cast<bool>(log);
        running =
            run.job && log && input &&
            StartEncoder(programPath, argumentText, log.get(), input.get(), run.job.get(), started);
    }
    if (!running) {
        // Without its log the encoder cannot be followed; without the program there is
        // nothing to follow. A log made for a run that never started goes again.
        if (logCreated) {
            win::ForceDeleteFile(LogFilePath());
        }
        ErrorText = L"Cannot start FFMPEG";
        return;
    }
    run.process.reset(started.hProcess);
    const win::UniqueHandle thread(started.hThread);
    const CurrentRun current(run);

    WatchEncoderStart(run.process.get());

    ui::TApplication& application = ui::Application();
    for (;;) {
        // Stop and a close have ended the run from their handlers already.
        if (!run.endedByUs && (EndPending() || !ErrorText.empty())) {
            EndEncoder();
        }
        if (RunOver(run) || application.Terminated()) {
            break;
        }
        if (run.endedByUs) {
            WaitOnEncoder(run.process.get(), kEndingPassMs);
        } else {
            UpdateProgress();
        }
    }
    DWORD exitCode = 0;
    if (!run.endedByUs && RunOver(run) && GetExitCodeProcess(run.process.get(), &exitCode)) {
        EncoderExitCode = exitCode;
    }
}

void WatchEncoderStart(HANDLE process) {
    const std::wstring logPath = LogFilePath();
    EncoderLogReader& log = RowLog();
    log.Reset(logPath);
    const DWORD start = GetTickCount();
    while (!win::FileExists(logPath)) {
        const auto elapsed = static_cast<std::int32_t>(GetTickCount() - start);
        WaitOnEncoder(process, kLogPollMs);
        if (elapsed >= kLogStartLimitMs) {
            ErrorText = L"Cannot start FFMPEG";
            break;
        }
        // Stop or a close need not wait out the whole limit.
        if (EndPending()) {
            break;
        }
    }
    if (!ErrorText.empty()) {
        return;
    }

    // Wait for the duration or a catalogued error, or until the run cannot bring either:
    // the encoder has ended and its log is read to the end, or Stop, a close or the ending
    // application is pending. A log that cannot be read now is read again at the next poll.
    bool read = false;
    for (;;) {
        WaitOnEncoder(process, kPollMs);
        // Taken before the read, so that a read after the end sees the whole log.
        const bool ended = EncoderEnded(process);
        read = log.ReadNew(kScanBudget, ended);
        while (ended && read && !log.CaughtUp() && !EndPending()) {
            ui::Application().ProcessMessages();
            read = log.ReadNew(kScanBudget, true);
        }
        if (log.Scan().HasDurationMarker() || !log.Scan().KnownError().empty()) {
            break;
        }
        if (EndPending()) {
            break;
        }
        if (ended) {
            read = read || FinishLogScan();
            break;
        }
    }

    // Read once more: the duration's line may have been cut short by the last read.
    if (read) {
        read = log.ReadNew(kScanBudget, EncoderEnded(process));
    }
    DurationText = win::ToWide(CutAtFirstDot(log.Scan().DurationField()));
    if (DurationText == L"N/A") {
        ErrorText = L"DURATION_UNKNOWN";
        EndEncoder();
    } else if (const Text known = log.Scan().KnownError(); !known.empty()) {
        ErrorText = win::ToWide(known);
        EndEncoder();
    } else if (DurationText.empty()) {
        // A log that could not be read holds no duration for all we know: say so.
        ErrorText = read ? L"DURATION_EMPTY" : CannotReadLogText();
        EndEncoder();
    } else if (const std::optional<std::int32_t> seconds =
                   TimeToSeconds(win::ToText(DurationText))) {
        Form1->ProgressBar1->SetMax(*seconds);
    }
}

void UpdateProgress() {
    if (ClosingRequested || StopRequested) {
        return;
    }
    // A second, or less when the encoder ends: the row is then judged at once.
    if (currentRun != nullptr) {
        WaitOnEncoder(currentRun->process.get(), kPollMs);
    } else {
        win::Delay(kPollMs);
    }
    // The scan keeps up a piece at a time; the progress comes from the log's end. A read
    // that fails now, or a record cut short by a read in the middle of a write, leaves the
    // bar where it is.
    RowLog().ReadNew(kScanBudget, false);
    if (const std::optional<std::int32_t> seconds = RowLog().ReadProgress()) {
        Form1->ProgressBar1->SetPosition(*seconds);
    }
    TaskbarProgress().SetValue(Form1->ProgressBar1->Position(), Form1->ProgressBar1->Max());
}

// ---- The batch --------------------------------------------------------------------

std::wstring OutputFilePath(const std::wstring& outputFolder, const std::wstring& sourcePath) {
    return win::ToWide(IncludeTrailingBackslash(win::ToText(outputFolder))) + L"Converted-" +
           win::ToWide(FileNameWithoutExt(win::ToText(sourcePath))) + L".mp4";
}

std::wstring FullOutputFolder(const std::wstring& folderText) {
    return folderText.empty() ? folderText : FullPath(folderText);
}

void DeletePartialOutput() {
    if (!rowOutput.empty()) {
        DeleteOutputFile(rowOutput);
    }
}

void RunCompletionActions() {
    if (FrmSettings == nullptr) {
        return;
    }
    if (FrmSettings->CheckBox2->Checked()) {
        win::ShutDownComputer(kShutDownFlags);
    }
    if (FrmSettings->CheckBox1->Checked()) {
        const std::wstring sound = ProgramFolder() + kCompletionSound;
        if (win::FileExists(sound)) {
            PlaySoundW(sound.c_str(), nullptr, 0);
        }
    }
}

void TForm1::SetBatchButtons(bool running) {
    btnAddFiles->SetEnabled(!running);
    btnConvert->SetEnabled(!running);
    btnClearAll->SetEnabled(!running);
    btnRemove->SetEnabled(!running);
    btnStop->SetEnabled(running);
}

void TForm1::SetRowStatus(int row, const std::wstring& status) {
    // Rows are only ever added during a batch, but the list is read afresh all the same.
    if (row < Lv->ItemCount()) {
        Lv->SetSubItem(row, 2, status);
    }
}

void TForm1::ConvertRow(int row) {
    SetRowStatus(row, L"Converting...");
    ErrorText.clear();
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetMax(0);
    win::ForceDeleteFile(LogFilePath());
    RowLog().Reset(LogFilePath());

    const std::wstring source = Lv->Caption(row);
    if (!win::FileExists(source)) {
        ErrorText = L"Cannot find the file";
    }
    // The folder is made a full path here, once: the encoder runs in a folder of its own.
    std::vector<std::wstring> queuedSources;
    for (int other = 0; other < Lv->ItemCount(); ++other) {
        queuedSources.push_back(FullPath(Lv->Caption(other)));
    }
    const std::wstring output =
        FreeOutputPath(FullOutputFolder(edOutputDir->Text()), source, queuedSources);
    batchOutputs.push_back(output);
    rowOutput = output;
    try {
        RunEncoder(EncoderImagePath(),
                   BuildEncoderArguments(ComboBox1->ItemIndex(), source, output));
        // The run dispatched messages: everything is read afresh.
        const std::wstring status = JudgeRun(output);
        SetRowStatus(row, status);
        if (status != L"Converted" && status != L"Stopped") {
            TaskbarProgress().ShowError();
        }
    } catch (const std::exception& error) {
        // The error goes on to the error report; the row does not stay "Converting...", and
        // what the ended run wrote does not stay either.
        rowOutput.clear();
        DeleteOutputFile(output);
        SetRowStatus(row, L"Error: " + OneLine(win::ExceptionMessage(error)));
        throw;
    }
    rowOutput.clear();
    ProgressBar1->SetPosition(0);
}

void TForm1::btnConvertClick(ui::TControl& /*sender*/) {
    if (batchRunning) {
        return;
    }
    const std::wstring& title = ui::Application().Title();
    if (Lv->ItemCount() == 0) {
        MessageBoxW(nullptr, L"There are no files to convert!", title.c_str(), kWarningBoxType);
        return;
    }
    if (!win::DirectoryExists(FullOutputFolder(edOutputDir->Text()))) {
        MessageBoxW(nullptr, L"The destination folder does not exist!", title.c_str(),
                    kWarningBoxType);
        return;
    }

    // Whatever ends the batch, an error included, the buttons come back to idle.
    struct BatchState {
        TForm1& form;
        explicit BatchState(TForm1& f) : form(f) {
            batchRunning = true;
            form.SetBatchButtons(true);
            // Logging off or shutting down asks first, and is told why not now.
            ShutdownBlockReasonCreate(form.Handle(), kShutdownBlockReason);
        }
        ~BatchState() {
            ShutdownBlockReasonDestroy(form.Handle());
            TaskbarProgress().Clear();
            form.SetBatchButtons(false);
            batchRunning = false;
        }
        BatchState(const BatchState&) = delete;
        BatchState& operator=(const BatchState&) = delete;
    } state(*this);

    StopRequested = FALSE;
    ClosingRequested = FALSE;
    batchOutputs.clear();
    const int rowCount = Lv->ItemCount();
    for (int row = 0; row < rowCount; ++row) {
        if (ClosingRequested || StopRequested || ui::Application().Terminated()) {
            break;
        }
        ConvertRow(row);
    }
    RunCompletionActions();
}

void TForm1::btnStopClick(ui::TControl& /*sender*/) {
    StopRequested = TRUE;
    // At once, whatever window shows by the time the supervision looks again.
    EndEncoder();
    // Add comes back at once; Convert only once the stopped row has ended and the batch
    // is over, so that no second batch starts inside this one.
    btnAddFiles->SetEnabled(true);
    btnStop->SetEnabled(false);
}

bool TForm1::WMQueryEndSession() {
    // Refused while a batch runs: the user is shown why and may end it first.
    return !batchRunning;
}

void TForm1::WMEndSession(bool ending) {
    if (!ending || currentRun == nullptr) {
        return;
    }
    // The session ends even so: the encoder goes first, then its unfinished output.
    EndEncoder();
    const DWORD start = GetTickCount();
    while (!RunOver(*currentRun) && GetTickCount() - start < kEncoderEndingMs) {
        WaitForSingleObject(currentRun->process.get(), kJobDrainPollMs);
    }
    DeletePartialOutput();
}

} // namespace quill::app
