// The conversion engine behind Convert and Stop: one hidden run of the encoder per row,
// supervised through its log, and the batch that converts the queue row by row.
//
// The encoder is started directly, with its arguments as they are and both of its output
// streams sent into the log. No command interpreter stands between: the interpreter expands
// %NAME% even inside quotes (and Wine's re-expands the values it put in), so a file or folder
// name could change the command it runs.
//
// Everything runs on the GUI thread. The window stays usable only because every wait here
// dispatches the thread's messages, so Stop, the close command and the other handlers run
// nested inside a batch: after every wait the run state, the controls and the list are
// read afresh.

#include "app/Unit1.h"

#include "app/EncoderLogReader.h"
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
#include <cstdint>
#include <optional>
#include <vector>

namespace quill::app {

std::optional<DWORD> EncoderExitCode;

namespace {

// How long the log may take to appear once the encoder has started.
constexpr std::int32_t kLogStartLimitMs = 30000;
constexpr int kLogPollMs = 500;
constexpr int kPollMs = 1000;
// After an error or an ending application has asked the encoder to end, this long is
// given to it to be gone.
constexpr DWORD kEncoderEndingMs = 5000;
// While Stop or a close is pending the supervision asks the encoder to end on every pass;
// between passes it waits this long at most, less when the encoder ends or a message comes.
constexpr DWORD kEndingPassMs = 50;
// An output of at most this many bytes has failed.
constexpr std::int64_t kFailedOutputLimit = 5000;
// The most of the log one poll takes into the scan; a log written faster than this is
// caught up with a piece per poll, and whole once the run is over.
constexpr std::int64_t kScanBudget = 16 * 1024 * 1024;
// A log that cannot be read (another program holds it) is read again for this long once
// the run is over, before the row says that it cannot be judged.
constexpr DWORD kLogRetryMs = 5000;
constexpr int kLogRetryPollMs = 250;
// An output that the ended encoder may still hold is deleted again for this long.
constexpr DWORD kDeleteRetryMs = 1000;

constexpr wchar_t kCompletionSound[] = L"sound\\music-box-big-daddy.wav";
constexpr UINT kShutDownFlags = EWX_POWEROFF | EWX_FORCE;                        // 12
constexpr UINT kWarningBoxType = MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST; // 0x50030

// Set while btnConvertClick runs; a second batch never starts inside the first.
bool batchRunning = false;

// The folder of the running program, with its trailing backslash.
std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::wstring();
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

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
    if (encoderFailed || outputFailed) {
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

bool StillActive(HANDLE process) {
    DWORD exitCode = 0;
    return GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
}

// Set once this program has asked the running encoder to end: its exit code then tells
// nothing about how the conversion went.
bool encoderEndedByUs = false;

// Asks the encoder to end, unless it has ended already by itself.
void EndEncoder(HANDLE process, const std::wstring& imagePath) {
    if (StillActive(process)) {
        encoderEndedByUs = true;
        win::KillProcessesByPath(imagePath);
    }
}

// A pending Stop or close, or an ending application: the current run is to end.
bool EndPending() {
    return ClosingRequested || StopRequested || ui::Application().Terminated();
}

// Ends the encoder when an error leaves a run, so that it is not left behind. The error
// itself goes on to the error report.
class RunGuard {
public:
    explicit RunGuard(HANDLE encoder) : encoder_(encoder) {}
    ~RunGuard() {
        if (!armed_) {
            return;
        }
        try {
            win::KillProcessesByPath(EncoderImagePath());
        } catch (...) {
            // Ended below through our own handle, whatever happened here.
        }
        if (WaitForSingleObject(encoder_, kEncoderEndingMs) == WAIT_TIMEOUT) {
            TerminateProcess(encoder_, 1);
        }
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    void Release() { armed_ = false; }

private:
    HANDLE encoder_;
    bool armed_ = true;
};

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

// Starts the encoder hidden, in its own folder, writing everything it prints into the log
// and reading nothing. It inherits these two handles and no other.
bool StartEncoder(const std::wstring& programPath, const std::wstring& argumentText, HANDLE log,
                  HANDLE input, PROCESS_INFORMATION& started) {
    AttributeList attributes(1);
    HANDLE inherited[] = {log, input};
    if (!attributes.Valid() ||
        !UpdateProcThreadAttribute(attributes.Get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                   inherited, sizeof(inherited), nullptr, nullptr)) {
        return false;
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.StartupInfo.wShowWindow = SW_HIDE; // its console window stays hidden
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = log;
    startup.StartupInfo.hStdError = log;
    startup.lpAttributeList = attributes.Get();
    std::wstring commandLine =
        win::ToWide(BuildProcessCommandLine(win::ToText(programPath), win::ToText(argumentText)));
    const std::wstring folder = EncoderFolder();
    return CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS |
                              EXTENDED_STARTUPINFO_PRESENT,
                          nullptr, folder.c_str(), &startup.StartupInfo, &started) != FALSE;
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
    return win::ToWide(LogFilePathIn(win::ToText(win::GetTempDirectory())));
}

std::wstring BuildEncoderArguments(int presetIndex, const std::wstring& sourcePath,
                                   const std::wstring& destPath) {
    return win::ToWide(
        quill::BuildEncoderArguments(presetIndex, win::ToText(sourcePath), win::ToText(destPath)));
}

// ---- One encoder run ------------------------------------------------------------

void RunEncoder(const std::wstring& programPath, const std::wstring& argumentText) {
    EncoderExitCode.reset();
    encoderEndedByUs = false;
    if (!ErrorText.empty()) {
        return;
    }
    PROCESS_INFORMATION started{};
    bool logCreated = false;
    bool running = false;
    {
        const win::UniqueFileHandle log =
            OpenInheritable(LogFilePath(), GENERIC_WRITE, CREATE_ALWAYS);
        const win::UniqueFileHandle input = OpenInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
        logCreated = static_cast<bool>(log);
        running = log && input &&
                  StartEncoder(programPath, argumentText, log.get(), input.get(), started);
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
    const win::UniqueHandle process(started.hProcess);
    const win::UniqueHandle thread(started.hThread);
    RunGuard guard(process.get());

    WatchEncoderStart(process.get());

    const std::wstring imagePath = EncoderImagePath();
    ui::TApplication& application = ui::Application();
    bool active = true;
    do {
        if (ClosingRequested || StopRequested || !ErrorText.empty()) {
            EndEncoder(process.get(), imagePath);
        }
        application.ProcessMessages();
        active = StillActive(process.get());
        if (active && (ClosingRequested || StopRequested)) {
            // UpdateProgress does not pause now: without this the passes would spin.
            const HANDLE handles[] = {process.get()};
            MsgWaitForMultipleObjects(1, handles, FALSE, kEndingPassMs, QS_ALLINPUT);
        }
        UpdateProgress();
    } while (active && !application.Terminated());

    if (!active && !encoderEndedByUs && !ClosingRequested && !StopRequested &&
        !application.Terminated()) {
        // Nothing of ours ended it: its exit code tells how it went.
        DWORD exitCode = 0;
        if (GetExitCodeProcess(process.get(), &exitCode)) {
            EncoderExitCode = exitCode;
        }
    }

    if (active && application.Terminated()) {
        // The application is ending: the encoder must not outlive it.
        win::KillProcessesByPath(imagePath);
        WaitForSingleObject(process.get(), kEncoderEndingMs);
    }
    guard.Release();
}

void WatchEncoderStart(HANDLE process) {
    const std::wstring logPath = LogFilePath();
    EncoderLogReader& log = RowLog();
    log.Reset(logPath);
    const DWORD start = GetTickCount();
    while (!win::FileExists(logPath)) {
        const auto elapsed = static_cast<std::int32_t>(GetTickCount() - start);
        win::Delay(kLogPollMs);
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
        win::Delay(kPollMs);
        // Taken before the read, so that a read after the end sees the whole log.
        const bool ended = !StillActive(process);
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
        read = log.ReadNew(kScanBudget, !StillActive(process));
    }
    DurationText = win::ToWide(CutAtFirstDot(log.Scan().DurationField()));
    const std::wstring imagePath = EncoderImagePath();
    if (DurationText == L"N/A") {
        ErrorText = L"DURATION_UNKNOWN";
        EndEncoder(process, imagePath);
    } else if (const Text known = log.Scan().KnownError(); !known.empty()) {
        ErrorText = win::ToWide(known);
        EndEncoder(process, imagePath);
    } else if (DurationText.empty()) {
        // A log that could not be read holds no duration for all we know: say so.
        ErrorText = read ? L"DURATION_EMPTY" : CannotReadLogText();
        EndEncoder(process, imagePath);
    } else if (const std::optional<std::int32_t> seconds =
                   TimeToSeconds(win::ToText(DurationText))) {
        Form1->ProgressBar1->SetMax(*seconds);
    }
}

void UpdateProgress() {
    if (ClosingRequested || StopRequested) {
        return;
    }
    win::Delay(kPollMs);
    // The scan keeps up a piece at a time; the progress comes from the log's end. A read
    // that fails now, or a record cut short by a read in the middle of a write, leaves the
    // bar where it is.
    RowLog().ReadNew(kScanBudget, false);
    if (const std::optional<std::int32_t> seconds = RowLog().ReadProgress()) {
        Form1->ProgressBar1->SetPosition(*seconds);
    }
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
        SetRowStatus(row, JudgeRun(output));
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
        }
        ~BatchState() {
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
    // Add comes back at once; Convert only once the stopped row has ended and the batch
    // is over, so that no second batch starts inside this one.
    btnAddFiles->SetEnabled(true);
    btnStop->SetEnabled(false);
}

} // namespace quill::app
