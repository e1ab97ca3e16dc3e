#pragma once
// General routines over the shell, folders, files, processes and waiting.
// They keep no state between calls and report ordinary failure through their
// result. The portable text routines (FileNameWithoutExt, FormatFileSize, ...)
// live in core/uFunctions.h.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace quill::win {

// --- Shell -----------------------------------------------------------------

// Opens a document or a web link with the handler registered for it. Errors are dropped.
void ShellOpen(const std::wstring& target);

// Opens a file-manager window on the folder; does nothing when no directory is there.
void OpenFolder(const std::wstring& folder);

// Shows the shell's folder picker, modal to owner, with title above the tree.
// True and folder set to the chosen path; False (folder untouched) when cancelled
// or when the chosen item has no file-system path.
bool BrowseForFolder(std::wstring& folder, const std::wstring& title, HWND owner);

// --- Folders ---------------------------------------------------------------

// The folder of the running program's executable with its trailing backslash, or
// the empty text when the system cannot tell.
std::wstring ProgramFolder();

// The path of a shell special folder (CSIDL value) with one trailing backslash,
// or the empty text when it has no file-system path.
std::wstring GetSpecialFolderPath(int folderId);

// The temporary folder with one trailing backslash; "\" alone when the system
// call fails or the path is longer than MAX_PATH.
std::wstring GetTempDirectory();

// --- Files -----------------------------------------------------------------

// The path made full against the program's current folder; the path itself when it cannot be.
std::wstring FullPath(const std::wstring& path);

// True when the path names an existing file (not a directory), or an existing
// directory; both follow symbolic links and junctions to what they point at.
bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);

// Clears the file's attributes and deletes it. True when no file exists at the
// path afterwards (also when there was none to begin with).
bool ForceDeleteFile(const std::wstring& fileName);

// The whole file as bytes, read through a handle that lets other processes go on
// reading and writing it. Empty when no file exists. Raises Error
// "Cannot open file "<full path>". <system text>" when the file exists but cannot
// be opened, and likewise when it cannot be read or is 2 GiB or larger.
std::string ReadFileToString(const std::wstring& fileName);

// The size recorded in the directory entry of the first entry matching the name
// (wildcards allowed; a directory gives 0), or -1 when nothing matches.
std::int64_t GetFileSize64(const std::wstring& fileName);

// --- Waiting ---------------------------------------------------------------

using SteadyClock = std::chrono::steady_clock;

// The one wait that keeps the program's windows answering. Dispatches the thread's window
// messages through the installed message pump, asks `done` (when given), and unless it says
// so sleeps until a message arrives, `handle` (when given) is signalled or `deadline` comes;
// then again. True when `done` ended the wait, false when the deadline came. Pumps at least
// once, even for a deadline already past. A signalled handle that does not end the wait is
// looked at again every few milliseconds rather than waited on. SteadyClock::time_point::max()
// waits without a deadline. With no pump installed it only waits, leaving the messages where
// they are.
bool WaitPumping(HANDLE handle, SteadyClock::time_point deadline,
                 const std::function<bool()>& done = nullptr);

// WaitPumping for at least the given milliseconds, with no handle; pumps once even for 0 or a
// negative value.
void Delay(int milliseconds);

// The routine that dispatches every message waiting in the thread's queue. The application
// object installs its own when it is initialised, so that the message loop's rules (dialog
// keys, the terminate flag) hold inside every wait.
using MessagePump = void (*)();
// Installs pump (nullptr for none) and returns the previous one.
MessagePump SetMessagePump(MessagePump pump);

// --- Processes -------------------------------------------------------------

// Tells the process to terminate. False when it cannot be opened for termination.
// True when it was told to end, or has already ended or is ending. Raises OSError
// when the termination fails for any other reason.
bool KillProcess(DWORD processId);

// KillProcess through a handle the caller opened (it needs PROCESS_TERMINATE;
// SYNCHRONIZE or PROCESS_QUERY_LIMITED_INFORMATION let it see a process that is
// already ending). True when told to end or already ending; raises OSError otherwise.
bool TerminateOpenedProcess(HANDLE process);

// Ends every other process whose executable image is the given path. The paths
// are compared with ASCII letters a-z folded to upper case and no other folding.
// Image paths are read with PROCESS_QUERY_LIMITED_INFORMATION, which works across
// 32/64-bit. Errors of KillProcess pass through.
void KillProcessesByPath(const std::wstring& imagePath);

// The full path of the process's executable image (the handle needs
// PROCESS_QUERY_LIMITED_INFORMATION); empty when it cannot be read.
std::wstring ProcessImagePath(HANDLE process);

// True when the two paths are equal after folding ASCII a-z to upper case.
bool SameImagePath(const std::wstring& a, const std::wstring& b);

// --- Shutdown --------------------------------------------------------------

// Enables SeShutdownPrivilege in the process's own token. True when it is enabled.
bool EnableShutdownPrivilege();

// Enables the shutdown privilege (its result does not matter) and asks the system
// to shut down with the ExitWindowsEx flags given and reason 0. True when the
// system accepted the request.
bool ShutDownComputer(UINT flags);

// The call ShutDownComputer makes to ask for the shutdown; ExitWindowsEx unless
// replaced. Tests put a recorder here so that nothing is switched off.
using ExitWindowsExFunction = BOOL(WINAPI*)(UINT flags, DWORD reason);
// Installs function (nullptr restores ExitWindowsEx) and returns the previous one.
ExitWindowsExFunction SetExitWindowsExFunction(ExitWindowsExFunction function);

} // namespace quill::win
