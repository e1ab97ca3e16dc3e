// quilldrive: acts on a running Quillmere through its windows only, as a user would, and
// reads back what the windows show. Used by the end-to-end tests, the demonstration and
// the benchmarks.
//
//   quilldrive <command> [arguments] [-- <command> [arguments]]...
//
// With QUILL_DESKTOP set, the driver works on that Wine desktop (where
// "explorer /desktop=<name>,<size> Quillmere.exe" put the program).
//
// Commands run in order; the first that fails ends the run with exit code 1 (usage
// errors give 2, a message box where none was expected gives 3). Run "quilldrive help"
// for the list.

#include "Failure.h"
#include "Remote.h"
#include "WindowFinder.h"

#include "win/Handles.h"
#include "win/uFunctions.h"

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>
#include <psapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace quill::e2e {

namespace {

using Args = std::vector<std::wstring>;

constexpr DWORD kDialogWait = 20000;
constexpr wchar_t kRegistryKey[] = L"Software\\Orbelund\\Quillmere";

// A message box showed where the command expected something else.
struct UnexpectedMessageBox {
    std::wstring text;
};

struct UsageError {
    std::wstring message;
};

DWORD NumberArg(const Args& args, size_t index, DWORD fallback) {
    if (index >= args.size()) {
        return fallback;
    }
    wchar_t* end = nullptr;
    const unsigned long value = wcstoul(args[index].c_str(), &end, 10);
    if (end == args[index].c_str() || *end != L'\0') {
        throw UsageError{L"not a number: " + args[index]};
    }
    return static_cast<DWORD>(value);
}

const std::wstring& RequiredArg(const Args& args, size_t index, const wchar_t* what) {
    if (index >= args.size()) {
        throw UsageError{std::wstring(L"missing argument: ") + what};
    }
    return args[index];
}

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring WithoutTrailingBackslash(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\') {
        path.pop_back();
    }
    return path;
}

// ---- The desktop ---------------------------------------------------------------------

// A program started on a Wine desktop of its own ("explorer /desktop=<name>") has its
// windows there; the driver joins that desktop when QUILL_DESKTOP names it. The desktop
// appears a moment after its explorer has started: the commands that follow a start wait
// for it, the others take the desktop as it is.
std::wstring DesktopName() {
    wchar_t name[256] = {};
    if (GetEnvironmentVariableW(L"QUILL_DESKTOP", name, 256) == 0) {
        return {};
    }
    return name;
}

void JoinDesktop(DWORD wait) {
    static bool joined = false;
    const std::wstring name = DesktopName();
    if (joined || name.empty()) {
        return;
    }
    HDESK desktop = nullptr;
    WaitUntil(
        [&] { return (desktop = OpenDesktopW(name.c_str(), 0, FALSE, GENERIC_ALL)) != nullptr; },
        wait);
    // The handle stays open for the life of the driver: its thread works on the desktop.
    if (desktop != nullptr && !SetThreadDesktop(desktop)) {
        FailWithLastError(L"cannot join the desktop " + name);
    }
    joined = desktop != nullptr;
}

// ---- The main window's controls --------------------------------------------------------

HWND MainWindow() {
    const HWND window = FindMainWindow();
    if (window == nullptr) {
        Fail(L"Quillmere's main window is not open");
    }
    return window;
}

HWND MainControl(const wchar_t* windowClass) {
    const HWND control = FindChild(MainWindow(), windowClass);
    if (control == nullptr) {
        Fail(std::wstring(L"the main window has no ") + windowClass);
    }
    return control;
}

HWND MainButton(const std::wstring& caption) {
    const HWND button = FindButton(MainWindow(), caption);
    if (button == nullptr) {
        Fail(L"the main window has no button \"" + caption + L"\"");
    }
    return button;
}

// A mouse click on the button, then a pause until the program has taken it.
void ClickMainButton(const std::wstring& caption) {
    const HWND button = MainButton(caption);
    if (!IsWindowVisible(button) || !IsWindowEnabled(button)) {
        Fail(L"the button \"" + caption + L"\" is disabled");
    }
    PostMessageW(button, BM_CLICK, 0, 0);
    Settle(MainWindow());
}

std::vector<ListRow> Rows() {
    return RemoteListView(MainControl(WC_LISTVIEWW)).Rows();
}

void PrintRows(const std::vector<ListRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const ListRow& row = rows[i];
        PrintLine(std::to_wstring(i) + L"\t" + std::to_wstring(row.image) + L"\t" + row.caption +
                  L"\t" + row.size + L"\t" + row.status + L"\t" + (row.selected ? L"1" : L"0"));
    }
}

// No batch runs: Stop is disabled and Clear All, which a batch disables until its end,
// is enabled.
bool Idle(HWND stop, HWND clearAll) {
    return !IsWindowEnabled(stop) && IsWindowEnabled(clearAll);
}

bool Idle() {
    return Idle(MainButton(L"Stop"), MainButton(L"Clear All"));
}

void FailOnMessageBox(DWORD processId) {
    if (const HWND box = FindDialog(processId, DialogKind::MessageBox)) {
        throw UnexpectedMessageBox{MessageBoxText(box)};
    }
}

// ---- Commands: window and state ---------------------------------------------------------

void WaitWindowCommand(const Args& args) {
    const HWND window = WaitForMainWindow(NumberArg(args, 0, 30000));
    PrintLine(L"window of process " + std::to_wstring(WindowProcess(window)));
}

void ClickCommand(const Args& args) {
    ClickMainButton(RequiredArg(args, 0, L"caption"));
}

void ButtonsCommand(const Args&) {
    for (const HWND child : Descendants(MainWindow())) {
        if (lstrcmpiW(WindowClass(child).c_str(), WC_BUTTONW) == 0) {
            PrintLine(WindowText(child) + L"\t" +
                      (IsWindowEnabled(child) ? L"enabled" : L"disabled"));
        }
    }
}

void TypeCommand(const Args& args) {
    const std::wstring& text = RequiredArg(args, 0, L"text");
    const HWND edit = MainControl(WC_EDITW);
    // Select everything and type over it, key by key.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CLEAR, 0, 0);
    for (const wchar_t c : text) {
        SendMessageW(edit, WM_CHAR, c, 1);
    }
    const std::wstring shown = WindowText(edit);
    if (shown != text) {
        Fail(L"the edit box shows \"" + shown + L"\" after typing \"" + text + L"\"");
    }
}

void EditCommand(const Args&) {
    PrintLine(WindowText(MainControl(WC_EDITW)));
}

void PickCommand(const Args& args) {
    const DWORD index = NumberArg(args, 0, 0);
    const HWND combo = MainControl(WC_COMBOBOXW);
    const auto count = static_cast<DWORD>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    if (index >= count) {
        Fail(L"the preset list has only " + std::to_wstring(count) + L" items");
    }
    SendMessageW(combo, CB_SETCURSEL, index, 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    PrintLine(WindowText(combo));
}

void ComboCommand(const Args&) {
    const HWND combo = MainControl(WC_COMBOBOXW);
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    PrintLine(std::to_wstring(index) + L"\t" + WindowText(combo));
}

void RowsCommand(const Args&) {
    PrintRows(Rows());
}

// setting <caption> <on|off>: opens Settings, clicks the check box of that caption when it is
// not so already, as the user does, and closes the window with OK; prints the box's state.
void SettingCommand(const Args& args) {
    const std::wstring& caption = RequiredArg(args, 0, L"check box caption");
    const bool wanted = RequiredArg(args, 1, L"on or off") == L"on";
    const DWORD process = WindowProcess(MainWindow());
    ClickMainButton(L"Settings");
    HWND settings = nullptr;
    const auto shown = [&] {
        for (const HWND window : TopLevelWindows(process)) {
            if (IsWindowVisible(window) && WindowText(window) == L"Settings") {
                settings = window;
                return true;
            }
        }
        return false;
    };
    if (!WaitUntil(shown, 20000)) {
        Fail(L"the settings window did not show");
    }
    HWND box = nullptr;
    for (const HWND child : Descendants(settings)) {
        if (WindowClass(child) == L"Button" && WindowText(child) == caption) {
            box = child;
        }
    }
    if (box == nullptr) {
        Fail(L"the settings window has no box \"" + caption + L"\"");
    }
    if ((SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED) != wanted) {
        SendMessageW(box, BM_CLICK, 0, 0);
    }
    const bool checked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    PostMessageW(FindButton(settings, L"OK"), BM_CLICK, 0, 0);
    if (!WaitUntil([&] { return !IsWindowVisible(settings); }, 20000)) {
        Fail(L"the settings window did not close");
    }
    PrintLine(checked ? L"on" : L"off");
}

// Drops the paths onto the middle of the list as the shell does: a WM_DROPFILES whose
// DROPFILES block (the point, then the paths, each ended by a NUL, and a closing NUL) lies in
// Quillmere's memory. Sent, not posted, so the block outlives the handler; the program's own
// DragFinish may not free it (it is no heap block), and the driver frees it afterwards.
void DropCommand(const Args& args) {
    RequiredArg(args, 0, L"path");
    const HWND window = MainWindow();
    const HWND list = MainControl(WC_LISTVIEWW);
    RECT bounds{};
    GetWindowRect(list, &bounds);
    POINT at{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    ScreenToClient(window, &at);
    std::wstring names;
    for (const std::wstring& path : args) {
        names += path;
        names.push_back(L'\0');
    }
    names.push_back(L'\0');
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.pt = at;
    header.fNC = FALSE;
    header.fWide = TRUE;
    const win::UniqueHandle process = OpenWindowProcess(window);
    RemoteBlock block(process.get(), sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    block.Write(0, &header, sizeof(header));
    block.Write(sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block.Address()), 0,
                             SMTO_NORMAL, 20000, &result)) {
        FailWithLastError(L"the drop was not taken");
    }
}

void SelectCommand(const Args& args) {
    const std::wstring& list = RequiredArg(args, 0, L"rows (e.g. 1,3), all or none");
    RemoteListView view(MainControl(WC_LISTVIEWW));
    std::vector<int> rows;
    if (list == L"all") {
        for (size_t i = 0; i < view.Rows().size(); ++i) {
            rows.push_back(static_cast<int>(i));
        }
    } else if (list != L"none") {
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find(L',', start);
            if (end == std::wstring::npos) {
                end = list.size();
            }
            rows.push_back(std::stoi(list.substr(start, end - start)));
            start = end + 1;
        }
    }
    view.Select(rows);
}

void ProgressCommand(const Args&) {
    const HWND bar = MainControl(PROGRESS_CLASSW);
    const LRESULT position = SendMessageW(bar, PBM_GETPOS, 0, 0);
    const LRESULT maximum = SendMessageW(bar, PBM_GETRANGE, FALSE, 0);
    PrintLine(std::to_wstring(position) + L"\t" + std::to_wstring(maximum));
}

void WaitIdleCommand(const Args& args) {
    const DWORD processId = WindowProcess(MainWindow());
    const bool done = WaitUntil(
        [&] {
            FailOnMessageBox(processId);
            if (!Idle()) {
                return false;
            }
            for (const ListRow& row : Rows()) {
                if (row.status == L"Converting...") {
                    return false;
                }
            }
            return true;
        },
        NumberArg(args, 0, 600000));
    if (!done) {
        Fail(L"the batch did not end in time");
    }
}

// A moment on the system's clock, the one process creation and exit times are taken from,
// in 100 ns units.
ULONGLONG SystemTicks(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

ULONGLONG SystemTicksNow() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return SystemTicks(now);
}

std::wstring MillisecondsText(ULONGLONG ticks) {
    wchar_t text[32] = {};
    swprintf(text, 32, L"%.1f", static_cast<double>(ticks) / 10000.0);
    return text;
}

// convert-timed <encoder image path> <count> [ms]: clicks Convert and waits for the batch's
// end, keeping a handle on each of the <count> encoders Quillmere starts meanwhile. Prints the
// batch's length, from the click to the moment no batch runs, and for every encoder when it
// started and ended, in ms from the click, as the system recorded them. For the benchmarks:
// it sends Quillmere nothing (the buttons are found once, their state is the system's) and
// sleeps on the running encoder, polling only between two encoders, so that it costs the
// supervision it measures next to nothing.
void ConvertTimedCommand(const Args& args) {
    const std::wstring& image = RequiredArg(args, 0, L"encoder image path");
    const DWORD count = NumberArg(args, 1, 0);
    if (count == 0) {
        throw UsageError{L"convert-timed needs the number of encoders to expect"};
    }
    const ULONGLONG limit = GetTickCount64() + NumberArg(args, 2, 600000);
    const HWND main = MainWindow();
    const DWORD processId = WindowProcess(main);
    const HWND convert = MainButton(L"Convert");
    const HWND stop = MainButton(L"Stop");
    const HWND clearAll = MainButton(L"Clear All");
    if (!IsWindowEnabled(convert)) {
        Fail(L"the button \"Convert\" is disabled");
    }
    std::vector<DWORD> seenIds;
    std::vector<win::UniqueHandle> encoders;
    // A new encoder of Quillmere's, or nullptr.
    const auto newEncoder = [&]() -> HANDLE {
        const win::UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = snapshot && Process32FirstW(snapshot.get(), &entry); more;
             more = Process32NextW(snapshot.get(), &entry)) {
            if (entry.th32ParentProcessID != processId ||
                std::find(seenIds.begin(), seenIds.end(), entry.th32ProcessID) != seenIds.end()) {
                continue;
            }
            win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
                                                  FALSE, entry.th32ProcessID));
            if (process && win::SameImagePath(win::ProcessImagePath(process.get()), image)) {
                seenIds.push_back(entry.th32ProcessID);
                encoders.push_back(std::move(process));
                return encoders.back().get();
            }
        }
        return nullptr;
    };
    const auto timeLeft = [&] {
        const ULONGLONG now = GetTickCount64();
        if (now >= limit) {
            Fail(L"the batch did not end in time");
        }
        return static_cast<DWORD>(limit - now);
    };

    const ULONGLONG clicked = SystemTicksNow();
    PostMessageW(convert, BM_CLICK, 0, 0);
    for (DWORD started = 0; started < count; ++started) {
        HANDLE encoder = nullptr;
        for (int poll = 0; (encoder = newEncoder()) == nullptr; ++poll) {
            if (poll % 50 == 49) {
                FailOnMessageBox(processId);
            }
            timeLeft();
            Sleep(5);
        }
        if (WaitForSingleObject(encoder, timeLeft()) != WAIT_OBJECT_0) {
            Fail(L"the batch did not end in time");
        }
    }
    while (!Idle(stop, clearAll)) {
        timeLeft();
        Sleep(5);
    }
    const ULONGLONG ended = SystemTicksNow();
    FailOnMessageBox(processId);

    // The click on the Unix clock too (the system's clock counts from 1601), for figures
    // taken from the file system.
    constexpr ULONGLONG kUnixEpoch = 116444736000000000ULL;
    PrintLine(L"clicked-unix-ms " + MillisecondsText(clicked - kUnixEpoch));
    PrintLine(L"batch-ms " + MillisecondsText(ended - clicked));
    for (size_t i = 0; i < encoders.size(); ++i) {
        FILETIME creation{}, exit{}, kernel{}, user{};
        if (!GetProcessTimes(encoders[i].get(), &creation, &exit, &kernel, &user)) {
            FailWithLastError(L"no times for encoder " + std::to_wstring(i + 1));
        }
        PrintLine(L"encoder " + std::to_wstring(i + 1) + L"\tstart-ms " +
                  MillisecondsText(SystemTicks(creation) - clicked) + L"\tend-ms " +
                  MillisecondsText(SystemTicks(exit) - clicked));
    }
}

void WaitStatusCommand(const Args& args) {
    const int row = static_cast<int>(NumberArg(args, 0, 0));
    const std::wstring& status = RequiredArg(args, 1, L"status");
    const DWORD processId = WindowProcess(MainWindow());
    std::wstring seen;
    const bool reached = WaitUntil(
        [&] {
            FailOnMessageBox(processId);
            const std::vector<ListRow> rows = Rows();
            seen = row < static_cast<int>(rows.size()) ? rows[row].status : L"(no such row)";
            return seen == status;
        },
        NumberArg(args, 2, 60000));
    if (!reached) {
        Fail(L"row " + std::to_wstring(row) + L" shows \"" + seen + L"\", not \"" + status + L"\"");
    }
}

// Waits until the progress bar has moved past the position.
void WaitProgressCommand(const Args& args) {
    const auto minimum = static_cast<LRESULT>(NumberArg(args, 0, 0));
    const HWND bar = MainControl(PROGRESS_CLASSW);
    if (!WaitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) > minimum; },
                   NumberArg(args, 1, 60000))) {
        Fail(L"the progress bar did not pass " + std::to_wstring(minimum));
    }
}

void CloseCommand(const Args& args) {
    const HWND window = MainWindow();
    const win::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, WindowProcess(window)));
    // What the close box, Alt+F4 and the system menu's Close send.
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    const DWORD wait = NumberArg(args, 0, 30000);
    if (process && WaitForSingleObject(process.get(), wait) != WAIT_OBJECT_0) {
        Fail(L"Quillmere did not end within " + std::to_wstring(wait) +
             L" ms of its close command");
    }
}

// ---- Commands: the system dialogs -------------------------------------------------------

void SetFileNameBox(HWND dialog, const std::wstring& text) {
    const HWND box = GetDlgItem(dialog, 0x47C);
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Waits for the dialog to close; a message box that shows meanwhile is read, answered
// with OK, and the dialog cancelled; its text is then the result.
std::wstring WaitDialogClosed(DWORD processId, HWND dialog) {
    std::wstring refusal;
    const bool closed = WaitUntil(
        [&] {
            if (!IsWindow(dialog) || !IsWindowVisible(dialog)) {
                return true;
            }
            if (const HWND box = FindDialog(processId, DialogKind::MessageBox)) {
                refusal = MessageBoxText(box);
                PressDialogButton(box, IDOK);
                WaitUntil([&] { return !IsWindow(box); }, kDialogWait);
                PressDialogButton(dialog, IDCANCEL);
            }
            return false;
        },
        kDialogWait);
    if (!closed) {
        Fail(L"the dialog did not close");
    }
    return refusal;
}

HWND OpenFileDialog() {
    const DWORD processId = WindowProcess(MainWindow());
    ClickMainButton(L"Add");
    const HWND dialog = WaitForDialog(processId, DialogKind::OpenFile, kDialogWait);
    if (dialog == nullptr) {
        FailOnMessageBox(processId);
        Fail(L"the open-file dialog did not show");
    }
    return dialog;
}

// add-files <folder> <name>...: Add, the folder typed into the file-name box and
// confirmed, then the names (quoted when several) and Open.
void AddFilesCommand(const Args& args) {
    const std::wstring& folder = RequiredArg(args, 0, L"folder");
    RequiredArg(args, 1, L"file name");
    const HWND main = MainWindow();
    const DWORD processId = WindowProcess(main);
    const HWND dialog = OpenFileDialog();

    SetFileNameBox(dialog, folder);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    std::wstring shown;
    if (!WaitUntil(
            [&] {
                FailOnMessageBox(processId);
                shown = DialogFolder(dialog);
                return SameTextIgnoringCase(WithoutTrailingBackslash(shown),
                                            WithoutTrailingBackslash(folder));
            },
            kDialogWait)) {
        Fail(L"the open-file dialog shows \"" + shown + L"\", not \"" + folder + L"\"");
    }

    std::wstring names;
    if (args.size() == 2) {
        names = args[1];
    } else {
        for (size_t i = 1; i < args.size(); ++i) {
            names += (i > 1 ? L" \"" : L"\"") + args[i] + L"\"";
        }
    }
    SetFileNameBox(dialog, names);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    const std::wstring refusal = WaitDialogClosed(processId, dialog);
    Settle(main);
    if (!refusal.empty()) {
        throw UnexpectedMessageBox{refusal};
    }
    PrintLine(std::to_wstring(Rows().size()) + L" rows");
}

void AddCancelCommand(const Args&) {
    const HWND main = MainWindow();
    const HWND dialog = OpenFileDialog();
    PressDialogButton(dialog, IDCANCEL);
    WaitDialogClosed(WindowProcess(main), dialog);
    Settle(main);
}

HWND OpenFolderBrowser() {
    const HWND main = MainWindow();
    const DWORD processId = WindowProcess(main);
    ClickMainButton(L"...");
    const HWND dialog = WaitForDialog(processId, DialogKind::FolderBrowser, kDialogWait);
    if (dialog == nullptr) {
        FailOnMessageBox(processId);
        Fail(L"the folder browser did not show");
    }
    // The browser belongs to the hidden settings window: the main window stays usable.
    PrintLine(std::wstring(L"main window while browsing: ") +
              (IsWindowEnabled(main) ? L"enabled" : L"disabled"));
    return dialog;
}

// The names the shell shows for each step from the desktop down to the folder: the
// texts of the browser's tree items along the way.
std::vector<std::wstring> ShellNamesTo(const std::wstring& folder) {
    win::CoTaskMemPtr<ITEMIDLIST> target;
    if (FAILED(SHParseDisplayName(folder.c_str(), nullptr, target.put(), 0, nullptr))) {
        Fail(L"the shell does not know the folder " + folder);
    }
    const auto* bytes = reinterpret_cast<const BYTE*>(target.get());
    std::vector<std::wstring> names;
    size_t length = 0;
    for (;;) {
        const USHORT idSize = reinterpret_cast<const SHITEMID*>(bytes + length)->cb;
        if (idSize == 0) {
            break;
        }
        length += idSize;
        // The item list of the first steps, ended by an empty item.
        std::vector<BYTE> prefix(bytes, bytes + length);
        prefix.resize(length + sizeof(USHORT), 0);
        IShellFolder* parent = nullptr;
        PCUITEMID_CHILD child = nullptr;
        if (FAILED(SHBindToParent(reinterpret_cast<PCIDLIST_ABSOLUTE>(prefix.data()),
                                  IID_IShellFolder, reinterpret_cast<void**>(&parent), &child))) {
            Fail(L"the shell cannot bind to a parent of " + folder);
        }
        STRRET name{};
        wchar_t text[MAX_PATH] = {};
        const HRESULT got = parent->GetDisplayNameOf(child, SHGDN_NORMAL, &name);
        if (SUCCEEDED(got)) {
            StrRetToBufW(&name, child, text, MAX_PATH);
        }
        parent->Release();
        names.emplace_back(text);
    }
    return names;
}

// browse <folder>: "...", then the browser's tree opened step by step down to the
// folder, the folder selected, and OK.
void BrowseCommand(const Args& args) {
    const std::wstring& folder = RequiredArg(args, 0, L"folder");
    const win::ComApartment com;
    const std::vector<std::wstring> names = ShellNamesTo(folder);
    const HWND main = MainWindow();
    const HWND dialog = OpenFolderBrowser();
    RemoteTreeView tree(FindChild(dialog, WC_TREEVIEWW));

    HTREEITEM item = tree.Root();
    std::wstring path = tree.Text(item);
    for (const std::wstring& name : names) {
        tree.Expand(item);
        HTREEITEM next = nullptr;
        std::wstring seen;
        for (const HTREEITEM child : tree.Children(item)) {
            const std::wstring text = tree.Text(child);
            seen += L" \"" + text + L"\"";
            if (SameTextIgnoringCase(text, name)) {
                next = child;
                break;
            }
        }
        if (next == nullptr) {
            Fail(L"no item \"" + name + L"\" below \"" + path + L"\"; there are" + seen);
        }
        item = next;
        path += L" > " + name;
    }
    tree.Select(item);
    if (tree.Selection() != item) {
        Fail(L"the browser did not select \"" + path + L"\"");
    }
    PrintLine(L"chosen: " + path);
    PressDialogButton(dialog, IDOK);
    WaitDialogClosed(WindowProcess(main), dialog);
    Settle(main);
}

void BrowseCancelCommand(const Args&) {
    const HWND main = MainWindow();
    const HWND dialog = OpenFolderBrowser();
    PressDialogButton(dialog, IDCANCEL);
    WaitDialogClosed(WindowProcess(main), dialog);
    Settle(main);
}

// The running Quillmere: the process of its main window, or, before that window shows,
// the first process of that file name; 0 when there is none.
DWORD QuillmereProcess() {
    if (const HWND window = FindMainWindow()) {
        return WindowProcess(window);
    }
    const win::UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = snapshot && Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (lstrcmpiW(entry.szExeFile, L"Quillmere.exe") == 0) {
            return entry.th32ProcessID;
        }
    }
    return 0;
}

// msgbox [ok|yes|no] [ms]: waits for a message box of Quillmere, prints its caption and text,
// and with "ok", "yes" or "no" presses that button.
void MessageBoxCommand(const Args& args) {
    // The button that answers it, if one is named.
    int button = 0;
    if (!args.empty()) {
        button = args[0] == L"ok" ? IDOK : args[0] == L"yes" ? IDYES : args[0] == L"no" ? IDNO : 0;
    }
    const bool answer = button != 0;
    HWND box = nullptr;
    WaitUntil(
        [&] {
            const DWORD processId = QuillmereProcess();
            box = processId != 0 ? FindDialog(processId, DialogKind::MessageBox) : nullptr;
            return box != nullptr;
        },
        NumberArg(args, answer ? 1 : 0, 10000));
    if (box == nullptr) {
        Fail(L"no message box showed");
    }
    PrintLine(WindowText(box) + L"\t" + MessageBoxText(box));
    if (answer) {
        PressDialogButton(box, button);
        if (!WaitUntil([&] { return !IsWindow(box); }, kDialogWait)) {
            Fail(L"the message box did not close");
        }
    }
}

// windows: the visible top-level windows of every process, to see what a command opened,
// and whether each takes input.
void WindowsCommand(const Args&) {
    for (const HWND window : TopLevelWindows(0)) {
        if (IsWindowVisible(window)) {
            PrintLine(std::to_wstring(WindowProcess(window)) + L"\t" + WindowClass(window) + L"\t" +
                      WindowText(window) + L"\t" +
                      (IsWindowEnabled(window) ? L"enabled" : L"disabled"));
        }
    }
}

// mouse-click <caption>: the pointer moved to the middle of that button of Quillmere's main
// window and the left button pressed and let go there, as a user's hand does: the click
// reaches whatever takes input at that spot (nothing, while the window is hidden or
// disabled). The window is looked for shown or not.
void MouseClickCommand(const Args& args) {
    const std::wstring& caption = RequiredArg(args, 0, L"caption");
    HWND main = nullptr;
    for (const HWND window : TopLevelWindows(QuillmereProcess())) {
        if (WindowClass(window) == L"QuillmereForm" && GetWindow(window, GW_OWNER) == nullptr) {
            main = window;
        }
    }
    const HWND button = main != nullptr ? FindButton(main, caption) : nullptr;
    if (button == nullptr) {
        Fail(L"Quillmere has no main window with a button \"" + caption + L"\"");
    }
    RECT rect{};
    GetWindowRect(button, &rect);
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (SendInput(2, inputs, sizeof(INPUT)) != 2) {
        FailWithLastError(L"cannot click");
    }
    Sleep(300);
}

// Waits for a visible top-level window of that title (of any process: an installer's page,
// say) with a visible, enabled button of that caption; the button.
HWND WaitForTitledButton(const Args& args) {
    const std::wstring& title = RequiredArg(args, 0, L"title");
    const std::wstring& caption = RequiredArg(args, 1, L"caption");
    HWND button = nullptr;
    const bool found = WaitUntil(
        [&] {
            for (const HWND window : TopLevelWindows(0)) {
                // (NSIS ends its captions with a space.)
                std::wstring text = WindowText(window);
                while (!text.empty() && text.back() == L' ') {
                    text.pop_back();
                }
                if (IsWindowVisible(window) && text == title) {
                    button = FindButton(window, caption);
                    if (button != nullptr && IsWindowVisible(button) && IsWindowEnabled(button)) {
                        return true;
                    }
                }
            }
            return false;
        },
        NumberArg(args, 2, 20000));
    if (!found) {
        Fail(L"no window \"" + title + L"\" with an enabled button \"" + caption + L"\"");
    }
    return button;
}

// wait-button <title> <caption> [ms]: waits for a window of that title with that button
// enabled.
void WaitButtonCommand(const Args& args) {
    WaitForTitledButton(args);
}

// press-titled <title> <caption> [ms]: waits for that button as wait-button does, and clicks it.
void PressTitledCommand(const Args& args) {
    const HWND button = WaitForTitledButton(args);
    PostMessageW(button, BM_CLICK, 0, 0);
    Settle(GetAncestor(button, GA_ROOT));
}

std::vector<HWND> WindowsTitled(const std::wstring& title) {
    std::vector<HWND> found;
    for (const HWND window : TopLevelWindows(0)) {
        if (IsWindowVisible(window) && WindowText(window) == title) {
            found.push_back(window);
        }
    }
    return found;
}

// wait-titled <title> [ms]: waits for a visible top-level window of that title.
void WaitTitledCommand(const Args& args) {
    const std::wstring& title = RequiredArg(args, 0, L"title");
    if (!WaitUntil([&] { return !WindowsTitled(title).empty(); }, NumberArg(args, 1, 20000))) {
        Fail(L"no window \"" + title + L"\" showed");
    }
}

// close-titled <title>: asks every visible top-level window of that title to close.
void CloseTitledCommand(const Args& args) {
    const std::wstring& title = RequiredArg(args, 0, L"title");
    for (const HWND window : WindowsTitled(title)) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (!WaitUntil([&] { return WindowsTitled(title).empty(); }, 20000)) {
        Fail(L"the window \"" + title + L"\" did not close");
    }
}

// dump: every window of Quillmere's process with its descendants.
void DumpCommand(const Args&) {
    for (const HWND window : TopLevelWindows(WindowProcess(MainWindow()))) {
        PrintLine(WindowClass(window) + L"\t\"" + WindowText(window) + L"\"" +
                  (IsWindowVisible(window) ? L"\tvisible" : L"\thidden"));
        for (const HWND child : Descendants(window)) {
            PrintLine(L"    " + WindowClass(child) + L"\tid " +
                      std::to_wstring(GetDlgCtrlID(child)) + L"\t\"" + WindowText(child) + L"\"" +
                      (IsWindowVisible(child) ? L"" : L"\thidden") +
                      (IsWindowEnabled(child) ? L"" : L"\tdisabled"));
        }
    }
}

// The main window's own controls, in their z-order (the tab order).
std::vector<HWND> MainControls() {
    std::vector<HWND> controls;
    for (HWND child = GetWindow(MainWindow(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        controls.push_back(child);
    }
    return controls;
}

// layout [<title>]: the client area's size, then each control: class, text, left, top, width
// and height in client pixels (tab-separated); of the main window, or of Quillmere's shown
// window of that title (with the controls that stand on its panels).
void LayoutCommand(const Args& args) {
    HWND window = MainWindow();
    std::vector<HWND> controls;
    if (args.empty()) {
        controls = MainControls();
    } else {
        window = nullptr;
        for (const HWND shown : WindowsTitled(args[0])) {
            window = IsWindowVisible(shown) ? shown : window;
        }
        if (window == nullptr) {
            Fail(L"no window \"" + args[0] + L"\" shows");
        }
        controls = Descendants(window);
    }
    RECT client{};
    GetClientRect(window, &client);
    PrintLine(L"client\t\t0\t0\t" + std::to_wstring(client.right) + L"\t" +
              std::to_wstring(client.bottom));
    for (const HWND control : controls) {
        RECT rect{};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        PrintLine(WindowClass(control) + L"\t" + WindowText(control) + L"\t" +
                  std::to_wstring(rect.left) + L"\t" + std::to_wstring(rect.top) + L"\t" +
                  std::to_wstring(rect.right - rect.left) + L"\t" +
                  std::to_wstring(rect.bottom - rect.top));
    }
}

// names: each control's class and the name a screen reader reads for it through MSAA.
void NamesCommand(const Args&) {
    // Spelled out: MinGW's import library does not hand it out as a usable value.
    const IID accessibleId = {
        0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    const win::ComApartment apartment;
    for (const HWND control : MainControls()) {
        IAccessible* accessible = nullptr;
        std::wstring name = L"(no accessible object)";
        if (SUCCEEDED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                                 accessibleId,
                                                 reinterpret_cast<void**>(&accessible)))) {
            VARIANT self{};
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            BSTR text = nullptr;
            const HRESULT hr = accessible->get_accName(self, &text);
            name = hr == S_OK && text != nullptr ? std::wstring(text) : L"(no name)";
            SysFreeString(text);
            accessible->Release();
        }
        PrintLine(WindowClass(control) + L"	" + name);
    }
}

// ---- Commands: processes and registry --------------------------------------------------

std::wstring ImagePath(DWORD processId) {
    const win::UniqueHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    return process ? win::ProcessImagePath(process.get()) : std::wstring();
}

// procs <image path>: one line per running process of that image.
void ProcsCommand(const Args& args) {
    const std::wstring& image = RequiredArg(args, 0, L"image path");
    const win::UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        FailWithLastError(L"no process snapshot");
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        const std::wstring path = ImagePath(entry.th32ProcessID);
        if (!path.empty() && SameTextIgnoringCase(path, image)) {
            PrintLine(std::to_wstring(entry.th32ProcessID) + L"\t" + path);
        }
    }
}

void MemoryCommand(const Args&) {
    const DWORD processId = WindowProcess(MainWindow());
    const win::UniqueHandle process(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (!process ||
        !GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof(counters))) {
        FailWithLastError(L"no memory figures for Quillmere");
    }
    PrintLine(L"working-set-kb " + std::to_wstring(counters.WorkingSetSize / 1024) +
              L"\tpeak-working-set-kb " + std::to_wstring(counters.PeakWorkingSetSize / 1024) +
              L"\tprivate-kb " + std::to_wstring(counters.PrivateUsage / 1024));
}

// reg get <value> | reg key | reg clear: Quillmere's key below HKEY_CURRENT_USER.
void RegCommand(const Args& args) {
    const std::wstring& action = RequiredArg(args, 0, L"get, key or clear");
    if (action == L"clear") {
        const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryKey);
        if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
            RegDeleteKeyW(HKEY_CURRENT_USER, kRegistryKey);
            return;
        }
        Fail(L"cannot delete the key (error " + std::to_wstring(status) + L")");
    }
    win::UniqueRegKey key;
    const bool exists =
        RegOpenKeyExW(HKEY_CURRENT_USER, kRegistryKey, 0, KEY_READ, key.put()) == ERROR_SUCCESS;
    if (action == L"key") {
        PrintLine(exists ? L"key exists" : L"no key");
        return;
    }
    if (action != L"get") {
        throw UsageError{L"reg: unknown action " + action};
    }
    const std::wstring& name = RequiredArg(args, 1, L"value name");
    if (!exists) {
        PrintLine(L"no key");
        return;
    }
    DWORD type = 0;
    std::vector<BYTE> data(65536);
    auto size = static_cast<DWORD>(data.size());
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS) {
        PrintLine(L"absent");
    } else if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD value = 0;
        memcpy(&value, data.data(), sizeof(value));
        PrintLine(L"REG_DWORD\t" + std::to_wstring(value));
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
        text.resize(std::find(text.begin(), text.end(), L'\0') - text.begin());
        PrintLine(std::wstring(type == REG_SZ ? L"REG_SZ\t" : L"REG_EXPAND_SZ\t") + text);
    } else {
        PrintLine(L"type " + std::to_wstring(type) + L", " + std::to_wstring(size) + L" bytes");
    }
}

// ---- Commands: what other programs do ------------------------------------------------------

// end-procs <image path>: ends every running process of that image from outside, with exit
// code 1, as Task Manager's End task does; prints how many.
void EndProcsCommand(const Args& args) {
    const std::wstring& image = RequiredArg(args, 0, L"image path");
    const win::UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        FailWithLastError(L"no process snapshot");
    }
    int ended = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        const std::wstring path = ImagePath(entry.th32ProcessID);
        if (path.empty() || !SameTextIgnoringCase(path, image)) {
            continue;
        }
        const win::UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
        if (process && TerminateProcess(process.get(), 1)) {
            ++ended;
        }
    }
    PrintLine(L"ended " + std::to_wstring(ended));
}

// hold <file> <ms> <sharing: r, w, rw or none>: opens the file for reading, as a player or
// a viewer may, allowing others only the given sharing, and keeps it open that long.
void HoldCommand(const Args& args) {
    const std::wstring& path = RequiredArg(args, 0, L"file");
    const DWORD ms = NumberArg(args, 1, 5000);
    const std::wstring sharing = args.size() > 2 ? args[2] : L"none";
    DWORD share = 0;
    if (sharing.find(L'r') != std::wstring::npos) {
        share |= FILE_SHARE_READ;
    }
    if (sharing.find(L'w') != std::wstring::npos) {
        share |= FILE_SHARE_WRITE;
    }
    // A folder is opened as well as a file.
    const win::UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                                 nullptr));
    if (!file) {
        FailWithLastError(L"cannot open " + path);
    }
    PrintLine(L"holding");
    Sleep(ms);
}

// ---- Commands: measuring ----------------------------------------------------------------

bool Painted(HWND window) {
    if (GetUpdateRect(window, nullptr, FALSE)) {
        return false;
    }
    for (const HWND child : Descendants(window)) {
        if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
            return false;
        }
    }
    return true;
}

// launch <exe> [ms]: starts the program and reports the milliseconds until its main
// window showed and until it had painted it; the program is left running.
void LaunchCommand(const Args& args) {
    const std::wstring& exe = RequiredArg(args, 0, L"program");
    const DWORD wait = NumberArg(args, 1, 60000);
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    std::wstring commandLine = L"\"" + exe + L"\"";
    std::wstring desktop = DesktopName();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.lpDesktop = desktop.empty() ? nullptr : desktop.data();
    PROCESS_INFORMATION started{};
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
        FailWithLastError(L"cannot start " + exe);
    }
    const win::UniqueHandle process(started.hProcess);
    const win::UniqueHandle thread(started.hThread);
    const auto elapsed = [&] {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
               static_cast<double>(frequency.QuadPart);
    };
    HWND window = nullptr;
    if (!WaitUntil(
            [&] {
                window = FindMainWindow();
                return window != nullptr && WindowProcess(window) == started.dwProcessId;
            },
            wait)) {
        Fail(L"no main window within " + std::to_wstring(wait) + L" ms");
    }
    const double shown = elapsed();
    if (!WaitUntil([&] { return Painted(window); }, wait)) {
        Fail(L"the main window was not painted within " + std::to_wstring(wait) + L" ms");
    }
    const double painted = elapsed();
    PrintLine(L"shown-ms " + std::to_wstring(static_cast<long>(shown)) + L"\tpainted-ms " +
              std::to_wstring(static_cast<long>(painted)));
}

// ---- Dispatch -------------------------------------------------------------------------

struct Command {
    const wchar_t* name;
    const wchar_t* usage;
    void (*run)(const Args&);
    bool waitsForStart = false; // may follow the program's start at once
};

// ---- Commands: windows left open and processes ended from outside --------------------

// browser-open: "...", and the folder browser is left open.
void BrowserOpenCommand(const Args&) {
    OpenFolderBrowser();
}

// add-open: Add, and the open-file dialog is left open.
void AddOpenCommand(const Args&) {
    OpenFileDialog();
}

// dialog-cancel <browser|open-file>: cancels that dialog, which is open, and waits for it
// to close.
void DialogCancelCommand(const Args& args) {
    const std::wstring& which = RequiredArg(args, 0, L"browser or open-file");
    const DialogKind kind = which == L"browser" ? DialogKind::FolderBrowser : DialogKind::OpenFile;
    const DWORD processId = WindowProcess(MainWindow());
    const HWND dialog = FindDialog(processId, kind);
    if (dialog == nullptr) {
        Fail(L"no " + which + L" dialog is open");
    }
    PressDialogButton(dialog, IDCANCEL);
    if (!WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, kDialogWait)) {
        Fail(L"the " + which + L" dialog did not close");
    }
}

// pid: the process of Quillmere's main window.
void PidCommand(const Args&) {
    PrintLine(std::to_wstring(WindowProcess(MainWindow())));
}

// kill <pid>: ends the process from outside, as a task manager does, and waits for it.
void KillCommand(const Args& args) {
    const DWORD processId = NumberArg(args, 0, 0);
    const win::UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (!process || !TerminateProcess(process.get(), 9)) {
        FailWithLastError(L"cannot end process " + std::to_wstring(processId));
    }
    if (WaitForSingleObject(process.get(), 10000) != WAIT_OBJECT_0) {
        Fail(L"process " + std::to_wstring(processId) + L" did not end");
    }
}

// end-session: the end of the Windows session as the system tells a program: first asked
// (WM_QUERYENDSESSION; its answer is printed, 1 agreed, 0 refused), then told that the session
// ends all the same (WM_ENDSESSION TRUE), as when the user forces a log-off. Prints the time
// the program took to answer the second, in milliseconds: after it, Windows may end it.
void EndSessionCommand(const Args&) {
    const HWND window = MainWindow();
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000,
                             &answer)) {
        FailWithLastError(L"no answer to WM_QUERYENDSESSION");
    }
    const ULONGLONG start = GetTickCount64();
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000,
                             &ignored)) {
        FailWithLastError(L"no answer to WM_ENDSESSION within 20 s");
    }
    PrintLine(std::to_wstring(answer) + L"\t" + std::to_wstring(GetTickCount64() - start));
}

void HelpCommand(const Args&);

const Command kCommands[] = {
    {L"wait-window", L"[ms]  wait for the main window", WaitWindowCommand, true},
    {L"click", L"<caption>  click a button of the main window", ClickCommand},
    {L"buttons", L"  the main window's buttons and whether they are enabled", ButtonsCommand},
    {L"type", L"<text>  type over the output folder box", TypeCommand},
    {L"edit", L"  the output folder box's text", EditCommand},
    {L"pick", L"<index>  choose a preset", PickCommand},
    {L"combo", L"  the chosen preset: index and text", ComboCommand},
    {L"rows", L"  the list: row, image, file, size, status, selected (tab-separated)", RowsCommand},
    {L"select", L"<i,j,...|all|none>  select exactly these rows", SelectCommand},
    {L"setting", L"<caption> <on|off>  set a check box of the settings window, then OK",
     SettingCommand},
    {L"drop", L"<path>...  drop files and folders onto the list, as the shell does", DropCommand},
    {L"progress", L"  the progress bar: position and maximum", ProgressCommand},
    {L"wait-idle", L"[ms]  wait until no batch runs (fails on a message box)", WaitIdleCommand},
    {L"convert-timed",
     L"<encoder image path> <count> [ms]  Convert; times of the batch and encoders",
     ConvertTimedCommand},
    {L"wait-status", L"<row> <status> [ms]  wait for a row's status", WaitStatusCommand},
    {L"wait-progress", L"<position> [ms]  wait until the progress bar passes it",
     WaitProgressCommand},
    {L"close", L"[ms]  the close command; waits for Quillmere to end", CloseCommand},
    {L"add-files", L"<folder> <name>...  Add, through the open-file dialog", AddFilesCommand},
    {L"add-cancel", L"  Add, then cancel the open-file dialog", AddCancelCommand},
    {L"browse", L"<folder>  \"...\", then choose the folder in the folder browser", BrowseCommand},
    {L"browse-cancel", L"  \"...\", then cancel the folder browser", BrowseCancelCommand},
    {L"msgbox", L"[ok|yes|no] [ms]  wait for a message box: caption and text; answer it so",
     MessageBoxCommand, true},
    {L"windows", L"  visible top-level windows of every process", WindowsCommand},
    {L"wait-titled", L"<title> [ms]  wait for a window of that title", WaitTitledCommand},
    {L"wait-button",
     L"<title> <caption> [ms]  wait for that button, enabled, in a window of that title",
     WaitButtonCommand, true},
    {L"press-titled", L"<title> <caption> [ms]  click that button of a window of that title",
     PressTitledCommand, true},
    {L"mouse-click", L"<caption>  a pointer click where that button of the main window is",
     MouseClickCommand},
    {L"close-titled", L"<title>  close the windows of that title", CloseTitledCommand},
    {L"dump", L"  Quillmere's windows and their controls", DumpCommand},
    {L"layout", L"[<title>]  the client area and each control's place and size", LayoutCommand},
    {L"names", L"  each control's name for screen readers (MSAA)", NamesCommand},
    {L"procs", L"<image path>  running processes of that image", ProcsCommand},
    {L"memory", L"  Quillmere's working set", MemoryCommand},
    {L"reg", L"get <value> | key | clear  Quillmere's registry key", RegCommand},
    {L"launch", L"<exe> [ms]  start it; time to its window shown and painted", LaunchCommand, true},
    {L"browser-open", L"  \"...\", and the folder browser is left open", BrowserOpenCommand},
    {L"add-open", L"  Add, and the open-file dialog is left open", AddOpenCommand},
    {L"dialog-cancel", L"<browser|open-file>  cancel that open dialog", DialogCancelCommand},
    {L"pid", L"  the process of Quillmere's main window", PidCommand},
    {L"kill", L"<pid>  end that process from outside", KillCommand},
    {L"end-procs", L"<image path>  end its processes from outside (exit code 1)", EndProcsCommand},
    {L"hold", L"<file|folder> <ms> <r|w|rw|none>  keep it open for reading with that sharing",
     HoldCommand},
    {L"end-session", L"  the session's end: asked (answer printed), then told; ms taken",
     EndSessionCommand},
    {L"help", L"  this list", HelpCommand},
};

void HelpCommand(const Args&) {
    PrintLine(L"quilldrive <command> [arguments] [-- <command> [arguments]]...");
    for (const Command& command : kCommands) {
        PrintLine(std::wstring(L"  ") + command.name + L" " + command.usage);
    }
}

int Run(const Args& all) {
    if (all.empty()) {
        HelpCommand(all);
        return 2;
    }
    std::vector<Args> commands(1);
    for (const std::wstring& arg : all) {
        if (arg == L"--") {
            commands.emplace_back();
        } else {
            commands.back().push_back(arg);
        }
    }
    for (const Args& words : commands) {
        if (words.empty()) {
            throw UsageError{L"empty command"};
        }
        const Command* found = nullptr;
        for (const Command& command : kCommands) {
            if (words[0] == command.name) {
                found = &command;
            }
        }
        if (found == nullptr) {
            throw UsageError{L"unknown command " + words[0]};
        }
        JoinDesktop(found->waitsForStart ? 30000 : 0);
        found->run(Args(words.begin() + 1, words.end()));
    }
    return 0;
}

} // namespace

} // namespace quill::e2e

int wmain(int argc, wchar_t** argv) {
    using namespace quill::e2e;
    try {
        return Run(std::vector<std::wstring>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        PrintError(L"quilldrive: " + error.message + L" (see quilldrive help)");
        return 2;
    } catch (const UnexpectedMessageBox& box) {
        PrintError(L"quilldrive: a message box showed: " + box.text);
        return 3;
    } catch (const DriverFailure& failure) {
        PrintError(L"quilldrive: " + failure.message);
        return 1;
    } catch (const std::exception& error) {
        PrintError(L"quilldrive: " +
                   std::wstring(error.what(), error.what() + strlen(error.what())));
        return 1;
    }
}
