/*
 * Finds windows and dialogs by enumerating them and comparing class, caption and visibility, and
 * waits for them by polling. CollectWindow gathers handles into a vector first, and the searches
 * then filter that list, so a window may have gone by the time it is looked at. Most searches
 * return nullptr when nothing fits, while WaitForMainWindow, Settle and PressDialogButton throw
 * through Fail. Dialogs are told apart by the controls they contain, since they share one window
 * class.
 */
#include "WindowFinder.h"

#include "Failure.h"

#include <commctrl.h>

namespace quill::e2e {

namespace {

constexpr wchar_t kMainClass[] = L"QuillmereForm";
constexpr wchar_t kMainCaption[] = L"Quillmere v1.0";
constexpr wchar_t kDialogClass[] = L"#32770";
constexpr int kFileNameBox = 0x47C; // the file-name box of the open-file dialog
constexpr DWORD kPollMilliseconds = 40;

// TRUE keeps the enumeration going; list is the address of the caller's vector, which must outlive
// the enumeration.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

bool HasChildWithId(HWND parent, int id) {
    for (const HWND child : Descendants(parent)) {
        if (GetDlgCtrlID(child) == id) {
            return true;
        }
    }
    return false;
}

// The order decides: a dialog with both the file-name box and a tree view counts as OpenFile.
// Whatever has neither falls through to MessageBox.
DialogKind KindOf(HWND dialog) {
    if (HasChildWithId(dialog, kFileNameBox)) {
        return DialogKind::OpenFile;
    }
    if (FindChild(dialog, WC_TREEVIEWW) != nullptr) {
        return DialogKind::FolderBrowser;
    }
    return DialogKind::MessageBox;
}

} // namespace

// Tests the condition before the clock, so a limit of 0 still tests it once. With 100 ms and a
// quick condition the tests fall near 0, 40, 80 and 120 ms. A slow condition can overrun the
// limit, and one that throws ends the wait.
bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount64() >= end) {
            return false;
        }
        Sleep(kPollMilliseconds);
    }
}

std::wstring WindowText(HWND window) {
    // WM_GETTEXT is carried across processes by the system, also for edit boxes.
    std::wstring text(4096, L'\0');
    DWORD_PTR length = 0;
    // The size passed includes the closing NUL, so at most 4095 characters arrive; the returned
    // length leaves the NUL out. A window that hangs or does not answer within 5 s reads as empty.
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 5000, &length)) {
        return {};
    }
    text.resize(static_cast<size_t>(length));
    return text;
}

std::wstring WindowClass(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

DWORD WindowProcess(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> windows;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> TopLevelWindows(DWORD processId) {
    std::vector<HWND> all;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> windows;
    for (const HWND window : all) {
        if (processId == 0 || WindowProcess(window) == processId) {
            windows.push_back(window);
        }
    }
    return windows;
}

HWND FindMainWindow() {
    // With QUILL_PROCESS set, only the main window of that process counts: several copies
    // may run at once.
    wchar_t wanted[16] = {};
    if (GetEnvironmentVariableW(L"QUILL_PROCESS", wanted, 16) > 0) {
        const DWORD processId = wcstoul(wanted, nullptr, 10);
        for (const HWND window : TopLevelWindows(processId)) {
            if (WindowClass(window) == kMainClass && WindowText(window) == kMainCaption &&
                IsWindowVisible(window)) {
                return window;
            }
        }
        return nullptr;
    }
    // FindWindowW gives a single match, and a hidden one counts as none.
    const HWND window = FindWindowW(kMainClass, kMainCaption);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

HWND WaitForMainWindow(DWORD milliseconds) {
    HWND window = nullptr;
    if (!WaitUntil([&] { return (window = FindMainWindow()) != nullptr; }, milliseconds)) {
        Fail(L"the main window \"Quillmere v1.0\" did not show within " +
             std::to_wstring(milliseconds) + L" ms");
    }
    return window;
}

// Returns the first match in enumeration order; class names are compared without regard to case.
HWND FindChild(HWND parent, const wchar_t* windowClass) {
    for (const HWND child : Descendants(parent)) {
        if (lstrcmpiW(WindowClass(child).c_str(), windowClass) == 0) {
            return child;
        }
    }
    return nullptr;
}

// The button's caption loses its & marks but the argument does not, so "&Add" is found as "Add".
// The comparison is exact, including case.
HWND FindButton(HWND parent, const std::wstring& caption) {
    for (const HWND child : Descendants(parent)) {
        if (lstrcmpiW(WindowClass(child).c_str(), WC_BUTTONW) != 0) {
            continue;
        }
        std::wstring text = WindowText(child);
        std::wstring plain;
        for (const wchar_t c : text) {
            if (c != L'&') {
                plain.push_back(c);
            }
        }
        if (plain == caption) {
            return child;
        }
    }
    return nullptr;
}

HWND FindDialog(DWORD processId, DialogKind kind) {
    for (const HWND window : TopLevelWindows(processId)) {
        // The cheap tests come first, because KindOf enumerates the dialog's children.
        if (IsWindowVisible(window) && WindowClass(window) == kDialogClass &&
            KindOf(window) == kind) {
            return window;
        }
    }
    return nullptr;
}

// Unlike WaitForMainWindow, a timeout is no failure here: the result is nullptr and the caller
// decides.
HWND WaitForDialog(DWORD processId, DialogKind kind, DWORD milliseconds) {
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = FindDialog(processId, kind)) != nullptr; }, milliseconds);
    return dialog;
}

std::wstring MessageBoxText(HWND box) {
    std::wstring text;
    for (const HWND child : Descendants(box)) {
        // The icon of a message box is a static control too, so it is told apart by its style and
        // skipped.
        if (lstrcmpiW(WindowClass(child).c_str(), WC_STATICW) != 0 ||
            (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            continue;
        }
        const std::wstring line = WindowText(child);
        if (!line.empty()) {
            text += text.empty() ? line : L"\n" + line;
        }
    }
    return text;
}

void Settle(HWND window) {
    for (int round = 0; round < 2; ++round) {
        DWORD_PTR result = 0;
        // A window destroyed meanwhile counts as settled; an unanswered message is a failure only
        // while the window still exists.
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result) &&
            IsWindow(window)) {
            Fail(L"the program did not answer within 20 s");
        }
    }
}

void PressDialogButton(HWND dialog, int id) {
    const HWND button = GetDlgItem(dialog, id);
    if (button == nullptr) {
        Fail(L"the dialog has no button " + std::to_wstring(id));
    }
    if (!IsWindowEnabled(button)) {
        Fail(L"the dialog's button \"" + WindowText(button) + L"\" is disabled");
    }
    // Posted, so the call returns before the click is handled; callers wait for its effect
    // themselves.
    PostMessageW(button, BM_CLICK, 0, 0);
}

} // namespace quill::e2e
