// The conversion engine behind Convert and Stop: the encoder's command line, one hidden
// run of it supervised through its log, and the batch that converts the queue row by row.
//
// Everything runs on the GUI thread. The window stays usable only because every wait here
// dispatches the thread's messages, so Stop, the close command and the other handlers run
// nested inside a batch: after every wait the run state, the controls and the list are
// read afresh.

#include "app/Unit1.h"

#include "app/uFrmSettings.h"
#include "core/EncoderCommandLine.h"
#include "core/EncoderLog.h"
#include "core/uFunctions.h"
#include "ui/Application.h"
#include "win/Handles.h"
#include "win/WinText.h"
#include "win/uFunctions.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quill::app {

namespace {

// How long the log may take to appear once the interpreter has started.
constexpr std::int32_t kLogStartLimitMs = 30000;
constexpr int kLogPollMs = 500;
constexpr int kPollMs = 1000;
// After an error or an ending application has asked the encoder to end, this long is
// given to the interpreter to end too before it is ended itself.
constexpr DWORD kInterpreterEndingMs = 5000;
// An output of at most this many bytes has failed.
constexpr std::int64_t kFailedOutputLimit = 5000;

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

std::wstring EncoderImagePath() {
    return win::ToWide(quill::EncoderImagePath(win::ToText(EncoderFolder())));
}

// The whole log as it stands now; empty while there is none.
Text ReadLog() {
    return win::WidenAnsi(win::ReadFileToString(LogFilePath()));
}

bool StillActive(HANDLE process) {
    DWORD exitCode = 0;
    return GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
}

// A pending Stop or close, or an ending application: the current run is to end.
bool EndPending() {
    return ClosingRequested || StopRequested || ui::Application().Terminated();
}

// The variable name of an environment entry; entries such as "=C:=C:\x" keep the
// leading '=' in their name.
std::wstring_view EntryName(std::wstring_view entry) {
    const size_t equals = entry.find(L'=', 1);
    return entry.substr(0, equals == std::wstring_view::npos ? entry.size() : equals);
}

// Environment variable names compare without regard to case.
int CompareNames(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE);
}

struct EnvironmentStringsDeleter {
    void operator()(wchar_t* block) const { FreeEnvironmentStringsW(block); }
};

// Ends the encoder and then the interpreter when an error leaves a run: neither is left
// behind. The error itself goes on to the error report.
class RunGuard {
public:
    explicit RunGuard(HANDLE interpreter) : interpreter_(interpreter) {}
    ~RunGuard() {
        if (!armed_) {
            return;
        }
        try {
            win::KillProcessesByPath(EncoderImagePath());
        } catch (...) {
            // The interpreter is ended below whatever happened here.
        }
        if (WaitForSingleObject(interpreter_, kInterpreterEndingMs) == WAIT_TIMEOUT) {
            TerminateProcess(interpreter_, 1);
        }
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    void Release() { armed_ = false; }

private:
    HANDLE interpreter_;
    bool armed_ = true;
};

} // namespace

// ---- Encoder command line -------------------------------------------------------

std::wstring EncoderFolder() {
    return win::ToWide(EncoderFolderIn(win::ToText(ProgramFolder())));
}

std::wstring LogFilePath() {
    return win::ToWide(LogFilePathIn(win::ToText(win::GetTempDirectory())));
}

std::wstring InterpreterPath() {
    return win::GetSystemDirectoryPath() + L"cmd.exe";
}

std::wstring VariableReference(const wchar_t* variable) {
    return std::wstring(L"%") + variable + L"%";
}

std::wstring BuildEncoderArguments(int presetIndex, const std::wstring& sourcePath,
                                   const std::wstring& destPath) {
    return win::ToWide(
        quill::BuildEncoderArguments(presetIndex, win::ToText(sourcePath), win::ToText(destPath)));
}

std::wstring BuildEncoderCommand(const std::wstring& argumentText,
                                 const std::wstring& logFilePath) {
    // Delayed expansion off whatever the registry says, so that '!' is an ordinary character.
    return L"/V:OFF " + win::ToWide(quill::BuildEncoderCommand(
                            win::ToText(argumentText), win::ToText(logFilePath),
                            win::ToText(VariableReference(EncoderFolderVariable))));
}

EnvironmentValues EncoderRunEnvironment(const std::wstring& sourcePath,
                                        const std::wstring& destPath) {
    return {{SourcePathVariable, sourcePath},
            {DestPathVariable, destPath},
            {EncoderFolderVariable, EncoderFolder()},
            {LogFileVariable, LogFilePath()}};
}

std::wstring BuildEnvironmentBlock(const EnvironmentValues& values) {
    std::vector<std::wstring> entries;
    const std::unique_ptr<wchar_t, EnvironmentStringsDeleter> own(GetEnvironmentStringsW());
    for (const wchar_t* entry = own.get(); entry != nullptr && *entry != L'\0';
         entry += wcslen(entry) + 1) {
        const std::wstring_view name = EntryName(entry);
        const bool replaced = std::any_of(values.begin(), values.end(), [&](const auto& value) {
            return CompareNames(name, value.first) == CSTR_EQUAL;
        });
        if (!replaced) {
            entries.emplace_back(entry);
        }
    }
    for (const auto& [name, value] : values) {
        entries.push_back(name + L'=' + value);
    }
    // The system expects the block sorted by name, without regard to case.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::wstring& a, const std::wstring& b) {
                         return CompareNames(EntryName(a), EntryName(b)) == CSTR_LESS_THAN;
                     });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

// ---- One encoder run ------------------------------------------------------------

void RunEncoder(const std::wstring& programPath, const std::wstring& argumentText,
                const EnvironmentValues& environment) {
    if (!ErrorText.empty()) {
        return;
    }
    std::wstring commandLine =
        win::ToWide(BuildProcessCommandLine(win::ToText(programPath), win::ToText(argumentText)));
    std::wstring block = BuildEnvironmentBlock(environment);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS |
                            CREATE_UNICODE_ENVIRONMENT,
                        block.data(), nullptr, &startup, &started)) {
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
            win::KillProcessesByPath(imagePath);
        }
        application.ProcessMessages();
        active = StillActive(process.get());
        UpdateProgress();
    } while (active && !application.Terminated());

    if (active && application.Terminated()) {
        // The application is ending: the encoder must not outlive it.
        win::KillProcessesByPath(imagePath);
        WaitForSingleObject(process.get(), kInterpreterEndingMs);
    }
    guard.Release();
}

void WatchEncoderStart(HANDLE process) {
    const std::wstring logPath = LogFilePath();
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
    // the interpreter has ended, or Stop, a close or the ending application is pending.
    for (;;) {
        win::Delay(kPollMs);
        // Taken before the read, so that a read after the end sees the whole log.
        const bool ended = !StillActive(process);
        const Text log = ReadLog();
        if (log.find(u"Duration:") != Text::npos || !FindKnownError(log).empty()) {
            break;
        }
        if (ended || EndPending()) {
            break;
        }
    }

    const Text log = ReadLog();
    DurationText = win::ToWide(CutAtFirstDot(TextBetween(log, u"Duration: ", u", ")));
    const std::wstring imagePath = EncoderImagePath();
    if (DurationText == L"N/A") {
        ErrorText = L"DURATION_UNKNOWN";
        win::KillProcessesByPath(imagePath);
    } else if (const Text known = FindKnownError(log); !known.empty()) {
        ErrorText = win::ToWide(known);
        win::KillProcessesByPath(imagePath);
    } else if (DurationText.empty()) {
        ErrorText = L"DURATION_EMPTY";
        win::KillProcessesByPath(imagePath);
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
    // A record cut short by a read in the middle of a write gives no value, and the bar
    // keeps its place.
    if (const std::optional<std::int32_t> seconds = ProgressSeconds(ReadLog())) {
        Form1->ProgressBar1->SetPosition(*seconds);
    }
}

// ---- The batch --------------------------------------------------------------------

std::wstring OutputFilePath(const std::wstring& outputFolder, const std::wstring& sourcePath) {
    return win::ToWide(IncludeTrailingBackslash(win::ToText(outputFolder))) + L"Converted-" +
           win::ToWide(FileNameWithoutExt(win::ToText(sourcePath))) + L".mp4";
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

    const std::wstring source = Lv->Caption(row);
    if (!win::FileExists(source)) {
        ErrorText = L"Cannot find the file";
    }
    const std::wstring output = OutputFilePath(edOutputDir->Text(), source);
    const std::wstring arguments =
        BuildEncoderArguments(ComboBox1->ItemIndex(), VariableReference(SourcePathVariable),
                              VariableReference(DestPathVariable));
    const std::wstring command = BuildEncoderCommand(arguments, VariableReference(LogFileVariable));
    RunEncoder(InterpreterPath(), command, EncoderRunEnvironment(source, output));

    // The run dispatched messages: everything below is read afresh.
    if (win::GetFileSize64(output) <= kFailedOutputLimit) {
        win::ForceDeleteFile(output);
        // An error known before this check says more than that the output is missing.
        if (ErrorText.empty()) {
            ErrorText = L"Cannot convert this file";
        }
    }
    if (StopRequested) {
        SetRowStatus(row, L"Stopped");
        win::ForceDeleteFile(output);
    } else {
        if (ErrorText.empty()) {
            ErrorText = win::ToWide(FindKnownError(ReadLog()));
        }
        SetRowStatus(row, ErrorText.empty() ? L"Converted" : L"Error: " + ErrorText);
    }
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
    if (!win::DirectoryExists(edOutputDir->Text())) {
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
