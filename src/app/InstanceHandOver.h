#pragma once
// One window takes what is sent to it. A start of the program with files on its command line
// hands them to the copy already running in this session (its queue takes them by the rules
// of a drop) and ends; with no running copy it starts as before.
//
// Starts are taken one at a time: a start holds the session's start-up lock from before it
// looks for a running copy until its own window is published (or it has handed its files
// over), so two starts at once, or a start while another copy is still making its window,
// never give two windows. The first copy's window is published in a named mapping that lives
// as long as the copy does. A copy that holds the lock for more than StartUpLockWait, or
// does not answer within HandOverWait, is passed by: the start then opens a window of its
// own with its files, so a hung copy never costs the user the files they sent.

#include "core/FileListMessage.h"
#include "win/Handles.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace quill::app {

inline constexpr DWORD StartUpLockWait = 10000; // ms
inline constexpr DWORD HandOverWait = 5000;     // ms

// Kernel object names, per session (the Local namespace) and per user (default security).
inline constexpr wchar_t StartUpLockName[] = L"Local\\Orbelund.Quillmere.StartUp";
inline constexpr wchar_t MainWindowMappingName[] = L"Local\\Orbelund.Quillmere.MainWindow";

// One start of the program: the start-up lock, and the publication of its window.
class TStartUp {
public:
    // Waits up to StartUpLockWait for the start-up lock. A lock left by a copy that ended
    // without releasing it is taken over.
    TStartUp();
    ~TStartUp();
    TStartUp(const TStartUp&) = delete;
    TStartUp& operator=(const TStartUp&) = delete;

    // Hands the files (full paths) to the copy whose window is published; true when it took
    // them. False when none is published, its window is gone or refuses them, or it does
    // not answer within HandOverWait.
    bool HandOver(const std::vector<std::wstring>& files) const;

    // Publishes the window as the one that takes hand-overs, unless another copy's window
    // already is; then lets the next start go on. The publication lasts until this object
    // is destroyed (or the process ends).
    void Publish(HWND window);

private:
    void ReleaseLock();

    win::UniqueHandle lock_;
    bool holdsLock_ = false;
    win::UniqueHandle publication_;
};

// The files of a hand-over message sent to the main window: a file list (FileListMessageTag)
// of full paths whose sender still waits. Nothing for any other message.
std::optional<std::vector<std::wstring>> HandedOverFiles(const COPYDATASTRUCT& data);

} // namespace quill::app
