// The batch behind Convert and Stop: the queue converted row by row, each row's output
// claimed, written under a private name, judged, then published or discarded.
//
// Everything runs on the GUI thread. The window stays usable only because every wait of the
// encoder's supervision dispatches the thread's messages, so Stop, the close command, the
// end of the session and the other handlers run nested inside a batch: after every run the
// run state, the controls and the list are read afresh.

#include "app/Unit1.h"

#include "app/TaskbarProgress.h"
#include "app/uFrmSettings.h"
#include "core/ScopeExit.h"
#include "core/uFunctions.h"
#include "ui/Application.h"
#include "win/Errors.h"
#include "win/WinText.h"
#include "win/uFunctions.h"
#include "win/uRegistryFunctions.h"

#include <mmsystem.h>

#include <string>
#include <vector>

namespace quill::app {

namespace {

constexpr wchar_t kCompletionSound[] = L"sound\\music-box-big-daddy.wav";
constexpr UINT kShutDownFlags = EWX_POWEROFF | EWX_FORCE;                        // 12
constexpr UINT kWarningBoxType = MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST; // 0x50030
constexpr wchar_t kShutdownBlockReason[] = L"Quillmere is converting video files.";
// What "powercfg /requests" says keeps the computer awake.
constexpr wchar_t kAwakeReason[] = L"Quillmere is converting video files";

// An error message on one line, for a row's status.
std::wstring OneLine(std::wstring text) {
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n') {
            c = L' ';
        }
    }
    return text;
}

// Whether outputs get their sources' dates: the settings' box as it is when the row is
// published (on when there are no settings, as when the value was never stored).
bool KeepSourceDate() {
    return FrmSettings == nullptr || FrmSettings->CheckBox3->Checked();
}

std::wstring FileNameOf(const std::wstring& path) {
    return path.substr(path.find_last_of(L"\\/") + 1);
}

} // namespace

void RunCompletionActions() {
    if (FrmSettings == nullptr) {
        return;
    }
    if (FrmSettings->CheckBox2->Checked()) {
        win::ShutDownComputer(kShutDownFlags);
    }
    if (FrmSettings->CheckBox1->Checked()) {
        const std::wstring sound = win::ProgramFolder() + kCompletionSound;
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

std::vector<std::wstring> TForm1::TakenOutputs() const {
    std::vector<std::wstring> taken = batchOutputs_;
    for (int row = 0; row < Lv->ItemCount(); ++row) {
        taken.push_back(win::FullPath(Lv->Caption(row)));
    }
    return taken;
}

RunFacts TForm1::GatherFacts(const RowOutput& output) {
    RunFacts facts;
    facts.stopped = StopRequested || ClosingRequested || ui::Application().Terminated();
    facts.knownError = win::ToText(ErrorText);
    facts.exitCode = encoder_.ExitCode();
    facts.outputSize = output.PrivateSize();
    facts.privateName = win::ToText(FileNameOf(output.PrivatePath()));
    facts.finalName = win::ToText(FileNameOf(output.FinalPath()));
    const bool encoderFailed = facts.exitCode ? *facts.exitCode != 0 : true;
    if (!facts.stopped && facts.knownError.empty()) {
        facts.logRead = encoder_.FinishLogScan();
        facts.catalogued = encoder_.Log().Scan().KnownError();
        facts.logUnreadable = win::ToText(L"Cannot read the encoder log: " +
                                          win::SystemErrorText(encoder_.Log().Failure()));
        if (encoderFailed) {
            facts.lastErrorLine = encoder_.Log().ReadLastErrorLine();
        }
    }
    return facts;
}

// The life of one row.
bool TForm1::ConvertRow(int row) {
    SetRowStatus(row, L"Converting...");
    ErrorText.clear();
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetMax(0);
    win::ForceDeleteFile(LogFilePath());
    const std::wstring source = Lv->Caption(row);
    if (!win::FileExists(source)) {
        ErrorText = L"Cannot find the file";
    }

    // Claim an output name; the encoder writes a private file beside it.
    RowOutput output(FullOutputFolder(edOutputDir->Text()), source, TakenOutputs());
    batchOutputs_.push_back(output.FinalPath());
    // The row being converted, for the handlers that run inside it (the end of the session).
    const ScopeExit rowOver([this] {
        currentRow_ = -1;
        rowOutput_ = nullptr;
    });
    currentRow_ = row;
    rowOutput_ = &output;
    try {
        // Run FFmpeg in a job and follow its log.
        encoder_.RunEncoder(
            EncoderImagePath(),
            BuildEncoderArguments(ComboBox1->ItemIndex(), source, output.PrivatePath()));
        // Judge, then publish or discard. The run dispatched messages: all is read afresh.
        const Verdict verdict = JudgeRun(GatherFacts(output));
        ErrorText = win::ToWide(verdict.errorText);
        std::wstring status = win::ToWide(verdict.status);
        if (!verdict.publish) {
            output.Discard();
        } else if (const DWORD error = output.Publish(KeepSourceDate()); error != 0) {
            ErrorText = FileNameOf(output.FinalPath()) + L": " + win::SystemErrorText(error);
            status = L"Error: " + ErrorText;
        }
        SetRowStatus(row, status);
        if (status != L"Converted" && status != L"Stopped") {
            TaskbarProgress().ShowError();
        }
        ProgressBar1->SetPosition(0);
        return status == L"Converted";
    } catch (const std::exception& error) {
        // The error goes on to the error report; the row does not stay "Converting...", and
        // what the ended run wrote goes with it.
        output.Discard();
        SetRowStatus(row, L"Error: " + OneLine(win::ExceptionMessage(error)));
        throw;
    }
}

void TForm1::KeepQueue() {
    if (!queueKeeper_) {
        return;
    }
    // Rows are only ever added during a batch (files handed over), never removed.
    for (int row = static_cast<int>(queueRecord_.rows.size()); row < Lv->ItemCount(); ++row) {
        queueRecord_.rows.push_back({win::ToText(Lv->Caption(row)), false});
    }
    queueRecord_.preset = ComboBox1->ItemIndex();
    queueRecord_.outputFolder = win::ToText(FullOutputFolder(edOutputDir->Text()));
    queueKeeper_->Write(queueRecord_);
}

void TForm1::LetBatchGo() {
    awake_.reset();
    queueKeeper_.reset();
}

void TForm1::ResolveOutputFolder() {
    const std::wstring text = edOutputDir->Text();
    const std::wstring full = FullOutputFolder(text);
    if (full == text) {
        return;
    }
    // "." or "..\out" meant a folder relative to whatever the open-file dialog last showed:
    // the box and the stored folder now say which.
    edOutputDir->SetText(full);
    win::RegWriteString(HKEY_CURRENT_USER, RegKeyPath, OutputFolderValue, full);
}

void TForm1::btnConvertClick(ui::TControl& /*sender*/) {
    if (batchRunning_) {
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
    ResolveOutputFolder();

    // Whatever ends the batch, an error included, the buttons come back to idle, the computer
    // may sleep again and the queue file goes.
    const ScopeExit batchOver([this] {
        LetBatchGo();
        ShutdownBlockReasonDestroy(Handle());
        TaskbarProgress().Clear();
        SetBatchButtons(false);
        batchRunning_ = false;
    });
    batchRunning_ = true;
    SetBatchButtons(true);
    // Logging off or shutting down asks first, and is told why not now.
    ShutdownBlockReasonCreate(Handle(), kShutdownBlockReason);
    awake_.emplace(kAwakeReason);
    queueRecord_ = {};
    queueKeeper_.emplace();

    StopRequested = FALSE;
    ClosingRequested = FALSE;
    sessionEnded_ = false;
    batchOutputs_.clear();
    KeepQueue();
    const int rowCount = Lv->ItemCount();
    for (int row = 0; row < rowCount; ++row) {
        if (ClosingRequested || StopRequested || ui::Application().Terminated()) {
            break;
        }
        if (ConvertRow(row) && row < static_cast<int>(queueRecord_.rows.size())) {
            queueRecord_.rows[row].converted = true;
        }
        KeepQueue();
    }
    LetBatchGo();
    // A session that ends wants no switch-off request and no sound.
    if (!sessionEnded_) {
        RunCompletionActions();
    }
}

void TForm1::btnStopClick(ui::TControl& /*sender*/) {
    StopRequested = TRUE;
    LetBatchGo();
    // At once, whatever window shows by the time the supervision looks again.
    encoder_.EndEncoder();
    // Add comes back at once; Convert only once the stopped row has ended and the batch
    // is over, so that no second batch starts inside this one.
    btnAddFiles->SetEnabled(true);
    btnStop->SetEnabled(false);
}

bool TForm1::WMQueryEndSession() {
    // Refused while a batch runs: the user is shown why and may end it first.
    return !batchRunning_;
}

void TForm1::WMEndSession(bool ending) {
    if (!ending || !batchRunning_) {
        return;
    }
    // The session ends even so, and this process may end as soon as we return: it is a Stop,
    // carried out here. The encoder goes, then its private output; the row says "Stopped";
    // no later row starts.
    sessionEnded_ = true;
    StopRequested = TRUE;
    LetBatchGo();
    encoder_.EndEncoderAndWait();
    if (rowOutput_ != nullptr) {
        rowOutput_->Discard();
    }
    if (currentRow_ >= 0) {
        SetRowStatus(currentRow_, L"Stopped");
    }
}

void TForm1::OfferLeftQueueWhenShown() {
    PostMessageW(Handle(), kOfferLeftQueueMessage, 0, 0);
}

void TForm1::OfferLeftQueue() {
    const std::optional<LeftQueue> left = FindLeftQueue(ComboBox1->ItemCount());
    if (!left) {
        return;
    }
    std::vector<std::wstring> paths;
    for (const Text& path : RowsNotConverted(left->record)) {
        paths.push_back(win::ToWide(path));
    }
    if (paths.empty()) {
        left->Forget();
        return;
    }
    const std::wstring question = L"Quillmere ended during a conversion. Queue the " +
                                  std::to_wstring(paths.size()) +
                                  L" files that were not converted again?";
    const int answer = MessageBoxW(Handle(), question.c_str(), ui::Application().Title().c_str(),
                                   MB_YESNO | MB_ICONQUESTION);
    // While the question shows, the file stays claimed: a second start asks nothing about it.
    left->Forget();
    if (answer != IDYES || ui::Application().Terminated()) {
        return;
    }
    QueueVideoFiles(paths);
    ComboBox1->SetItemIndex(left->record.preset);
    if (!left->record.outputFolder.empty()) {
        edOutputDir->SetText(win::ToWide(left->record.outputFolder));
    }
}

} // namespace quill::app
