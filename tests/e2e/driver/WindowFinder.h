#pragma once
// Finding Quillmere's windows and the system dialogs it shows, from another process.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace quill::e2e {

// Polls the condition every few milliseconds; true as soon as it holds, false when
// the time is up.
bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds);

std::wstring WindowText(HWND window);
std::wstring WindowClass(HWND window);
DWORD WindowProcess(HWND window);

// Every window below the parent, at any depth.
std::vector<HWND> Descendants(HWND parent);
// The top-level windows of a process (all of them when processId is 0).
std::vector<HWND> TopLevelWindows(DWORD processId);

// The visible main window of Quillmere (of the process QUILL_PROCESS names, when it is
// set), or nullptr.
HWND FindMainWindow();
// Waits for it; fails when it does not come in time.
HWND WaitForMainWindow(DWORD milliseconds);

HWND FindChild(HWND parent, const wchar_t* windowClass);
// A push button below the parent whose caption, with its & marks removed, is the text.
HWND FindButton(HWND parent, const std::wstring& caption);

// The dialogs Quillmere shows: the open-file dialog, the folder browser, message boxes.
enum class DialogKind { OpenFile, FolderBrowser, MessageBox };

// The visible dialog of that kind in the process, or nullptr.
HWND FindDialog(DWORD processId, DialogKind kind);
HWND WaitForDialog(DWORD processId, DialogKind kind, DWORD milliseconds);

// The text of a message box (its static texts joined by line breaks).
std::wstring MessageBoxText(HWND box);

// Lets the program's GUI thread take every message posted to it so far: each answered
// message shows that its thread came back to reading its queue.
void Settle(HWND window);

// Presses a dialog button by posting a click to it, as a mouse would; fails when it is
// missing or disabled.
void PressDialogButton(HWND dialog, int id);

} // namespace quill::e2e
