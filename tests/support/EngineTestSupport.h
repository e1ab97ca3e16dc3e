#pragma once
// Shared pieces of the engine tests: the real main window and settings window in a scratch
// setting of their own, queued rows, timers that act while a batch runs (the batch
// dispatches the thread's messages, so their callbacks run inside it), message boxes found
// and answered, and the encoder processes left running.
//
// The test programs lie in an application folder of their own with the stand-in encoder
// (or the real one) in "ffmpeg\" below it: the engine finds its encoder beside the running
// program.

#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "app/Unit1.h"
#include "app/uFrmSettings.h"
#include "core/ArgumentQuoting.h"
#include "core/EncoderCommandLine.h"
#include "ui/Application.h"
#include "win/Handles.h"
#include "win/WinText.h"
#include "win/uFunctions.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quill::test {

// ---- Timers that act during a batch -----------------------------------------------------

// Runs the action on every tick of a thread timer until it returns true or the object goes.
class Ticker {
public:
    Ticker(UINT periodMs, std::function<bool()> action) {
        id_ = SetTimer(nullptr, 0, periodMs, &Ticker::OnTimer);
        Actions()[id_] = std::move(action);
    }
    ~Ticker() { Stop(); }
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    void Stop() {
        if (id_ != 0) {
            KillTimer(nullptr, id_);
            Actions().erase(id_);
            id_ = 0;
        }
    }

private:
    static std::map<UINT_PTR, std::function<bool()>>& Actions() {
        static std::map<UINT_PTR, std::function<bool()>> actions;
        return actions;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
        const auto found = Actions().find(id);
        if (found == Actions().end() || !found->second) {
            return;
        }
        // The action may run a nested handler that dispatches this timer again.
        std::function<bool()> action = std::move(found->second);
        const bool done = action();
        const auto again = Actions().find(id);
        if (again == Actions().end()) {
            return;
        }
        if (done) {
            KillTimer(nullptr, id);
            Actions().erase(again);
        } else {
            again->second = std::move(action);
        }
    }

    UINT_PTR id_ = 0;
};

// ---- Message boxes ------------------------------------------------------------------------

struct MessageBoxSeen {
    std::wstring caption;
    std::wstring text;
    HWND owner = nullptr;
    HICON icon = nullptr; // the icon the box shows
};

// Window enumeration callbacks (named functions: a lambda has no stdcall conversion on
// 32-bit builds).
inline BOOL CALLBACK TakeVisibleDialog(HWND window, LPARAM param) {
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

inline BOOL CALLBACK TakeShownIcon(HWND child, LPARAM param) {
    if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        *reinterpret_cast<HICON*>(param) =
            reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        return FALSE;
    }
    return TRUE;
}

// The visible dialog window of this thread (a message box), or nullptr.
inline HWND FindThreadDialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &TakeVisibleDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Reads the box.
inline MessageBoxSeen ReadMessageBox(HWND box) {
    MessageBoxSeen seen;
    wchar_t text[1024] = {};
    GetWindowTextW(box, text, 1024);
    seen.caption = text;
    text[0] = L'\0';
    GetDlgItemTextW(box, 0xFFFF, text, 1024); // the message text's static control
    seen.text = text;
    seen.owner = GetWindow(box, GW_OWNER);
    EnumChildWindows(box, &TakeShownIcon, reinterpret_cast<LPARAM>(&seen.icon));
    return seen;
}

// Reads the box and presses its button (OK unless told).
inline MessageBoxSeen AnswerMessageBox(HWND box, int button = IDOK) {
    const MessageBoxSeen seen = ReadMessageBox(box);
    PostMessageW(box, WM_COMMAND, button, 0);
    return seen;
}

// Answers every message box shown while it lives, and keeps what they said.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer()
        : ticker_(50, [this] {
              if (const HWND box = FindThreadDialog(); box != nullptr && box != last_) {
                  last_ = box;
                  seen_.push_back(AnswerMessageBox(box));
              }
              return false;
          }) {}
    const std::vector<MessageBoxSeen>& Seen() const { return seen_; }

private:
    std::vector<MessageBoxSeen> seen_;
    HWND last_ = nullptr;
    Ticker ticker_;
};

// ---- Processes ----------------------------------------------------------------------------

// The ids of running processes started by the given one.
inline std::vector<DWORD> ChildrenOf(DWORD parent) {
    std::vector<DWORD> ids;
    const win::UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = snapshot && Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ParentProcessID == parent) {
            ids.push_back(entry.th32ProcessID);
        }
    }
    return ids;
}

// The ids of running processes whose image is the path (ASCII letters folded).
inline std::vector<DWORD> ProcessesOf(const std::wstring& imagePath) {
    std::vector<DWORD> ids;
    const win::UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return ids;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        const win::UniqueHandle process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (process && win::SameImagePath(win::ProcessImagePath(process.get()), imagePath)) {
            ids.push_back(entry.th32ProcessID);
        }
    }
    return ids;
}

inline std::wstring EncoderImage() {
    return app::EncoderFolder() + L"ffmpeg.exe";
}

// The names of the files in a folder, sorted.
inline std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const win::UniqueFindHandle search(FindFirstFileW((folder + L"*").c_str(), &found));
    for (bool more = static_cast<bool>(search); more;
         more = FindNextFileW(search.get(), &found) != FALSE) {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.emplace_back(found.cFileName);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Text ---------------------------------------------------------------------------------

using win::WideToUtf8;

inline std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) {
        return std::wstring();
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

inline std::string ReadBytes(const std::wstring& path) {
    const win::UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    if (!file) {
        return bytes;
    }
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    return bytes;
}

// The argument lists the stand-in recorded, one per run, argv[0] left out: the conversions,
// or with `surveys` the runs that only described a source (given it alone, "-hide_banner -i").
inline std::vector<std::vector<std::wstring>> RecordedRuns(const std::wstring& argvFile,
                                                           bool surveys = false) {
    std::vector<std::vector<std::wstring>> runs(1);
    const std::string text = ReadBytes(argvFile);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (line == "end") {
            runs.emplace_back();
        } else if (line.rfind("argv[0]=", 0) != 0) {
            runs.back().push_back(Wide(line.substr(line.find('=') + 1)));
        }
    }
    runs.pop_back();
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [surveys](const std::vector<std::wstring>& run) {
                                  return (!run.empty() && run[0] == L"-hide_banner") != surveys;
                              }),
               runs.end());
    return runs;
}

// The streams the engine chooses for a source of the stand-in's usual shape: its picture
// (0:0) and its sound (0:1).
inline const StreamChoice kPictureAndSound{true, 0, 1, std::nullopt};

// The arguments FFmpeg should receive for the preset, the two paths and the streams: the
// preset's text with the paths put in, as FFmpeg needs it (core/EncoderCommandLine.h), read as
// FFmpeg reads it.
inline std::vector<std::wstring> ExpectedArguments(int preset, const std::wstring& source,
                                                   const std::wstring& dest,
                                                   const StreamChoice& streams = kPictureAndSound) {
    std::vector<std::wstring> tokens;
    for (const Text& token : SplitArguments(FfmpegArguments(
             win::ToText(app::BuildEncoderArguments(preset, source, dest)), preset, streams))) {
        tokens.push_back(win::ToWide(token));
    }
    return tokens;
}

// Whether the encoder was given a private name beside the final output: in its folder, its
// name the final name's stem, then ".~quill", then ".mp4".
inline bool IsPrivateOutputOf(const std::wstring& written, const std::wstring& finalPath) {
    const std::wstring stem = finalPath.substr(0, finalPath.size() - 4);
    return written.size() > stem.size() + 11 && written.compare(0, stem.size(), stem) == 0 &&
           written.compare(stem.size(), 7, L".~quill") == 0 &&
           written.compare(written.size() - 4, 4, L".mp4") == 0 &&
           written.find(L'\\', stem.size()) == std::wstring::npos;
}

// A recorded run converted `source` with the preset into a private file that was published
// (or discarded) under `finalPath`.
inline void ExpectRun(const std::vector<std::wstring>& run, int preset, const std::wstring& source,
                      const std::wstring& finalPath) {
    ASSERT_FALSE(run.empty());
    EXPECT_TRUE(IsPrivateOutputOf(run.back(), finalPath))
        << WideToUtf8(run.back()) << " beside " << WideToUtf8(finalPath);
    EXPECT_EQ(run, ExpectedArguments(preset, source, run.back()));
    EXPECT_FALSE(win::FileExists(run.back())) << "the private file stayed";
}

// ---- The windows in a scratch setting -------------------------------------------------------

// The number of switch-off requests the completion step made while the recorder was in place.
inline int& ShutDownRequests() {
    static int count = 0;
    return count;
}

inline BOOL WINAPI RecordShutDown(UINT /*flags*/, DWORD /*reason*/) {
    ++ShutDownRequests();
    return TRUE;
}

// The enabled states of the buttons a batch changes.
struct ButtonStates {
    bool add, convert, clearAll, remove, stop;
    bool operator==(const ButtonStates& o) const {
        return add == o.add && convert == o.convert && clearAll == o.clearAll &&
               remove == o.remove && stop == o.stop;
    }
};

// The real TForm1 and TFrmSettings over a scratch folder: sources in src\, outputs in out\,
// the temporary folder (and so the encoder log) in tmp\. The switch-off option is on with its
// request recorded, so that every completion step counts; the sound is off. The options the
// check boxes store go with the test: a switch-off option left stored in the prefix would
// switch off the session, every program in it, at the end of a later test's batch.
class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ui::Application().Initialize();
        ui::Application().SetTitle(L"Quillmere");
    }

    void SetUp() override {
        ASSERT_TRUE(win::FileExists(EncoderImage()))
            << "no encoder beside the test program: " << WideToUtf8(EncoderImage());
        CreateDirectoryW((scratch / L"src").c_str(), nullptr);
        CreateDirectoryW((scratch / L"out").c_str(), nullptr);
        UseTempFolder(scratch / L"tmp\\");
        // A batch keeps its queue under %LOCALAPPDATA%: a test's, and its child copies', stays
        // in the scratch folder, so that no later start is offered a test's queue.
        CreateDirectoryW((scratch / L"appdata").c_str(), nullptr);
        environment_.Set(L"LOCALAPPDATA", scratch / L"appdata");
        environment_.Set(L"QUILL_STANDIN_ARGV_FILE", ArgvFile());

        form1 = std::make_unique<app::TForm1>();
        app::Form1 = form1.get();
        settings = std::make_unique<app::TFrmSettings>(*form1);
        app::FrmSettings = settings.get();
        settings->CheckBox1->SetChecked(false);
        settings->CheckBox2->SetChecked(true);
        previousExit_ = win::SetExitWindowsExFunction(&RecordShutDown);
        ShutDownRequests() = 0;
        form1->edOutputDir->SetText(scratch / L"out\\");
        form1->Show();
    }

    void TearDown() override {
        // No encoder may outlive a test.
        EXPECT_TRUE(ProcessesOf(EncoderImage()).empty()) << "an encoder was left running";
        win::KillProcessesByPath(EncoderImage());
        win::SetExitWindowsExFunction(previousExit_);
        app::FrmSettings = nullptr;
        settings.reset();
        app::Form1 = nullptr;
        form1.reset();
        environment_.Restore();
        ui::Application().ProcessMessages();
    }

    // Makes `folder` the temporary folder (it is created) for the engine and the encoder, until
    // the test ends.
    void UseTempFolder(const std::wstring& folder) {
        CreateDirectoryW(folder.c_str(), nullptr);
        environment_.Set(L"TMP", folder);
        environment_.Set(L"TEMP", folder);
    }

    // A source file holding the stand-in's script, in src\ unless a folder is given.
    std::wstring Source(const std::wstring& name, const std::string& script,
                        const std::wstring& folder = std::wstring()) {
        const std::wstring path = (folder.empty() ? scratch / L"src\\" : folder) + name;
        WriteFileBytes(path, script);
        return path;
    }

    // Queues a row as the file list does: caption, size text, "Ready...".
    int Queue(const std::wstring& path) {
        const int row = form1->Lv->AddItem(path, -1);
        form1->Lv->SetSubItem(row, 1, L"size");
        form1->Lv->SetSubItem(row, 2, L"Ready...");
        return row;
    }

    std::wstring Status(int row) const { return form1->Lv->SubItem(row, 2); }

    std::wstring Output(const std::wstring& name) const {
        return scratch / (L"out\\Converted-" + name + L".mp4");
    }

    std::wstring ArgvFile() const { return scratch / L"argv.txt"; }

    void Click(ui::TButton* button) { SendMessageW(button->Handle(), BM_CLICK, 0, 0); }

    // Presses Convert and returns when the batch has ended.
    void Convert() { Click(form1->btnConvert); }

    static constexpr ButtonStates kIdle{true, true, true, true, false};
    ButtonStates Buttons() const {
        return {form1->btnAddFiles->Enabled(), form1->btnConvert->Enabled(),
                form1->btnClearAll->Enabled(), form1->btnRemove->Enabled(),
                form1->btnStop->Enabled()};
    }

    // Declared first: the key goes before the windows are made and after they are gone.
    NoStoredSettings noStoredSettings_;
    TempFolder scratch;
    std::unique_ptr<app::TForm1> form1;
    std::unique_ptr<app::TFrmSettings> settings;

private:
    // TMP, TEMP, LOCALAPPDATA and the stand-in's argument file, as they were before the test.
    ScopedEnvironment environment_;
    win::ExitWindowsExFunction previousExit_ = nullptr;
};

inline std::ostream& operator<<(std::ostream& out, const ButtonStates& s) {
    return out << "add=" << s.add << " convert=" << s.convert << " clearAll=" << s.clearAll
               << " remove=" << s.remove << " stop=" << s.stop;
}

} // namespace quill::test
