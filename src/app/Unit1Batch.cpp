// The batch behind Convert and Stop: the queue converted row by row, each row's output
// claimed, written under a private name, judged, then published or discarded.
//
// Everything runs on the GUI thread. The window stays usable only because every wait of the
// encoder's supervision dispatches the thread's messages, so Stop, the close command, the
// end of the session and the other handlers run nested inside a batch: after every run the
// run state, the controls and the list are read afresh.

#include "app/Unit1.h"

#include "app/RowStreams.h"
#include "app/TaskbarProgress.h"
#include "core/EncoderCommandLine.h"
#include "core/OutputSize.h"
#include "core/ScopeExit.h"
#include "core/uFunctions.h"
#include "ui/Application.h"
#include "win/Errors.h"
#include "win/Volumes.h"
#include "win/WinText.h"
#include "win/uFunctions.h"
#include "win/uRegistryFunctions.h"

#include <mmsystem.h>

#include <optional>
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

std::wstring FileNameOf(const std::wstring& path) {
    return path.substr(path.find_last_of(L"\\/") + 1);
}

// How many of the encoder's last lines a failed row keeps.
constexpr int kDetailLines = 12;
// The most files the warning at Convert names.
constexpr std::size_t kWarnedFilesNamed = 10;

} // namespace

void RunCompletionActions(const BatchOptions& options) {
    if (options.switchOff) {
        win::ShutDownComputer(kShutDownFlags);
    }
    if (options.sound) {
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
    facts.stopped = run_.MustEnd();
    facts.knownError = win::ToText(run_.ErrorText);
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

std::wstring TForm1::TooLargeError(const std::wstring& folder, int preset,
                                   const std::optional<SourceSurvey>& survey) const {
    const Preset* settings = PresetAt(preset);
    if (settings == nullptr || !survey || !survey->duration) {
        return {};
    }
    const std::optional<Text> error =
        TooLargeForFileSystem(ExpectedOutputBytes(*survey->duration, *settings),
                              win::ToText(win::FileSystemOf(folder)), UserDecimalSeparator());
    return error ? win::ToWide(*error) : std::wstring();
}

void TForm1::WarnOfTooLargeOutputs(const std::wstring& folder) {
    const Preset* settings = PresetAt(ComboBox1->ItemIndex());
    const Text fileSystem = win::ToText(win::FileSystemOf(folder));
    if (settings == nullptr || !HasFatFileLimit(fileSystem)) {
        return;
    }
    std::vector<std::wstring> names;
    for (int row = 0; row < Lv->ItemCount(); ++row) {
        const std::wstring source = Lv->Caption(row);
        const std::optional<SourceSurvey>* kept = surveys_.Find(source);
        if (kept != nullptr && *kept && (*kept)->duration &&
            ExpectedOutputBytes(*(*kept)->duration, *settings) > FatFileLimit) {
            names.push_back(FileNameOf(source));
        }
    }
    if (names.empty()) {
        return;
    }
    std::wstring text = L"The drive of the destination folder uses " + win::ToWide(fileSystem) +
                        L", which holds at most 4 GB in one file. These videos would make larger "
                        L"files and will not be converted:\n";
    for (std::size_t i = 0; i < names.size() && i < kWarnedFilesNamed; ++i) {
        text += L"\n" + names[i];
    }
    if (names.size() > kWarnedFilesNamed) {
        text += L"\nand " + std::to_wstring(names.size() - kWarnedFilesNamed) + L" more";
    }
    MessageBoxW(Handle(), text.c_str(), ui::Application().Title().c_str(), MB_OK | MB_ICONWARNING);
}

// The life of one row: described, claimed, run, judged, then published or discarded.
TForm1::RowEnd TForm1::ConvertRow(int row) {
    SetRowStatus(row, L"Converting...");
    run_.ErrorText.clear();
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetMax(0);
    win::ForceDeleteFile(LogFilePath());
    const std::wstring source = Lv->Caption(row);
    const LPARAM rowKey = Lv->RowKey(row);
    const int preset = ComboBox1->ItemIndex();
    if (!win::FileExists(source)) {
        run_.ErrorText = L"Cannot find the file";
    }

    // Claim an output name; the encoder writes a private file beside it.
    const std::wstring folder = FullOutputFolder(edOutputDir->Text());
    RowOutput output(folder, source, TakenOutputs());
    batchOutputs_.push_back(output.FinalPath());
    // The row being converted, for the handlers that run inside it (the end of the session).
    const ScopeExit rowOver([this] {
        run_.currentRow = -1;
        run_.rowOutput = nullptr;
    });
    run_.currentRow = row;
    run_.rowOutput = &output;
    rowDetails_.erase(rowKey);
    try {
        RunRow(source, preset, folder, output);
        // The run dispatched messages: all is read afresh.
        return EndRow(row, rowKey, JudgeAndPublish(output));
    } catch (const std::exception& error) {
        // The error goes on to the error report; the row does not stay "Converting...", and
        // what the ended run wrote goes with it.
        output.Discard();
        estimate_.RowEnded(BatchSeconds(), false);
        SetRowStatus(row, L"Error: " + OneLine(win::ExceptionMessage(error)));
        throw;
    }
}

void TForm1::RunRow(const std::wstring& source, int preset, const std::wstring& folder,
                    const RowOutput& output) {
    // What the source holds: its streams, and its duration for the time left.
    std::optional<SourceSurvey> survey;
    if (run_.ErrorText.empty()) {
        survey = SurveyForRow(source);
    }
    estimate_.RowStarted(BatchSeconds(), preset,
                         survey ? survey->duration : std::optional<double>());
    // The streams a viewer expects, by the settings as they stand now; a file with no picture
    // ends the row before the encoder starts.
    const StreamChoice streams =
        ChooseStreams(survey ? *survey : SourceSurvey{}, StreamWishesFor(source, run_.Options()));
    if (run_.ErrorText.empty() && streams.surveyed && !streams.video) {
        run_.ErrorText = win::ToWide(NoPictureError);
    }
    // An output the drive cannot hold ends the row before the encoder starts.
    if (run_.ErrorText.empty()) {
        run_.ErrorText = TooLargeError(folder, preset, survey);
    }
    // Run FFmpeg in a job and follow its log (nothing runs once an error is known or the
    // batch must end).
    if (!run_.MustEnd()) {
        encoder_.RunEncoder(EncoderImagePath(),
                            FfmpegArgumentsFor(preset, source, output.PrivatePath(), streams));
    }
}

std::wstring TForm1::JudgeAndPublish(RowOutput& output) {
    const Verdict verdict = JudgeRun(GatherFacts(output));
    run_.ErrorText = win::ToWide(verdict.errorText);
    if (!verdict.publish) {
        output.Discard();
    } else if (const DWORD error = output.Publish(run_.Options().keepSourceDate); error != 0) {
        run_.ErrorText = FileNameOf(output.FinalPath()) + L": " + win::SystemErrorText(error);
        return L"Error: " + run_.ErrorText;
    }
    return win::ToWide(verdict.status);
}

TForm1::RowEnd TForm1::EndRow(int row, LPARAM rowKey, const std::wstring& status) {
    SetRowStatus(row, status);
    const RowEnd end = status == L"Converted" ? RowEnd::Converted
                       : status == L"Stopped" ? RowEnd::Stopped
                                              : RowEnd::Failed;
    FeedProgress();
    estimate_.RowEnded(BatchSeconds(), end == RowEnd::Converted);
    if (end == RowEnd::Failed) {
        TaskbarProgress().ShowError();
        // What the encoder said last, for the row's tooltip; a row that never started an
        // encoder has only its status to say.
        const std::wstring lines = win::ToWide(encoder_.Log().ReadLastLines(kDetailLines));
        rowDetails_[rowKey] = status + (lines.empty() ? L"" : L"\r\n\r\n" + lines);
    }
    ProgressBar1->SetPosition(0);
    return end;
}

std::wstring TForm1::RowDetails(int row) const {
    const auto found = rowDetails_.find(Lv->RowKey(row));
    return found == rowDetails_.end() ? std::wstring() : found->second;
}

void TForm1::ShowRowDetails(int row) {
    const std::wstring details = RowDetails(row);
    if (details.empty()) {
        return;
    }
    const std::wstring text = Lv->Caption(row) + L"\r\n\r\n" + details;
    MessageBoxW(Handle(), text.c_str(), ui::Application().Title().c_str(),
                MB_OK | MB_ICONINFORMATION);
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

void TForm1::BeginBatch() {
    run_.running = true;
    SetBatchButtons(true);
    // Logging off or shutting down asks first, and is told why not now.
    ShutdownBlockReasonCreate(Handle(), kShutdownBlockReason);
    awake_.emplace(kAwakeReason);
    queueRecord_ = {};
    queueKeeper_.emplace();

    run_.Begin();
    batchOutputs_.clear();
    estimate_ = BatchEstimate();
    finish_.Reset();
    progressFed_.reset();
    converted_ = failed_ = stopped_ = 0;
    batchRow_ = -1;
    batchStart_ = win::SteadyClock::now();
    SetBatchLine(win::ToWide(EstimatingText));
    SetTimer(Handle(), kTimeLeftTimer, kTimeLeftMs, nullptr);
}

void TForm1::btnConvertClick(ui::TControl& /*sender*/) {
    if (run_.running) {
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
    WarnOfTooLargeOutputs(FullOutputFolder(edOutputDir->Text()));

    // Whatever ends the batch, an error included, the buttons come back to idle, the computer
    // may sleep again and the queue file goes.
    const ScopeExit batchOver([this] {
        KillTimer(Handle(), kTimeLeftTimer);
        LetBatchGo();
        ShutdownBlockReasonDestroy(Handle());
        TaskbarProgress().Clear();
        SetBatchButtons(false);
        run_.running = false;
    });
    BeginBatch();
    KeepQueue();
    // Rows handed over during the batch join it: the list is read afresh before each row.
    for (int row = 0; row < Lv->ItemCount(); ++row) {
        if (run_.MustEnd()) {
            break;
        }
        batchRow_ = row;
        const RowEnd end = ConvertRow(row);
        ++(end == RowEnd::Converted ? converted_ : end == RowEnd::Failed ? failed_ : stopped_);
        if (end == RowEnd::Converted && row < static_cast<int>(queueRecord_.rows.size())) {
            queueRecord_.rows[row].converted = true;
        }
        KeepQueue();
    }
    LetBatchGo();
    ShowBatchAccount();
    // A session that ends wants no switch-off request and no sound.
    if (!run_.sessionEnded) {
        RunCompletionActions(run_.Options());
    }
}

void TForm1::btnStopClick(ui::TControl& /*sender*/) {
    run_.StopRequested = TRUE;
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
    return !run_.running;
}

void TForm1::WMEndSession(bool ending) {
    if (!ending || !run_.running) {
        return;
    }
    // The session ends even so, and this process may end as soon as we return: it is a Stop,
    // carried out here. The encoder goes, then its private output; the row says "Stopped";
    // no later row starts.
    run_.sessionEnded = true;
    run_.StopRequested = TRUE;
    LetBatchGo();
    encoder_.EndEncoderAndWait();
    if (run_.rowOutput != nullptr) {
        run_.rowOutput->Discard();
    }
    if (run_.currentRow >= 0) {
        SetRowStatus(run_.currentRow, L"Stopped");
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
