#include "win/uFunctions.h"

#include "core/uFunctions.h"
#include "win/Errors.h"
#include "win/Handles.h"
#include "win/WinText.h"

#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace quill::win {

namespace {

constexpr DWORD kPathUnits = MAX_PATH; // 260 units plus the terminator

// A process that refused a termination gets this long to show that it is ending.
constexpr DWORD kEndingGraceMs = 500;
// A signalled handle that does not end a wait is looked at again after this long.
constexpr DWORD kSignalledPollMs = 5;

std::wstring WithTrailingBackslash(const std::wstring& path) {
    return ToWide(quill::IncludeTrailingBackslash(ToText(path)));
}

// The text of a zero-terminated buffer up to its first terminator.
std::wstring UpToTerminator(const wchar_t* buffer) {
    return std::wstring(buffer);
}

// Attributes of what the path names, following symbolic links and junctions;
// INVALID_FILE_ATTRIBUTES when nothing is there (a dangling link included).
DWORD TargetAttributes(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return attributes;
    }
    // Opening without FILE_FLAG_OPEN_REPARSE_POINT follows the link; the backup
    // flag lets directories be opened too.
    const UniqueFileHandle target(
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!target || !::GetFileInformationByHandle(target.get(), &info)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return info.dwFileAttributes;
}

// "Cannot open file "<full path>". <reason>"
[[noreturn]] void RaiseFileError(const wchar_t* what, const std::wstring& fileName, DWORD code,
                                 const std::wstring& reason) {
    throw OSError(code, std::wstring(what) + L" \"" + FullPath(fileName) + L"\". " + reason);
}

[[noreturn]] void RaiseFileError(const wchar_t* what, const std::wstring& fileName, DWORD code) {
    RaiseFileError(what, fileName, code, SystemErrorText(code));
}

wchar_t FoldAscii(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// True when the process has ended, or ends within the grace period.
bool ProcessHasEnded(HANDLE process) {
    const DWORD wait = ::WaitForSingleObject(process, kEndingGraceMs);
    if (wait == WAIT_OBJECT_0) {
        return true;
    }
    if (wait == WAIT_TIMEOUT) {
        return false;
    }
    // No SYNCHRONIZE right: the exit code still tells an ended process.
    DWORD exitCode = 0;
    return ::GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE;
}

ExitWindowsExFunction exitWindowsEx = &::ExitWindowsEx;
MessagePump messagePump = nullptr;

} // namespace

std::wstring ProcessImagePath(HANDLE process) {
    // Most paths fit MAX_PATH; a longer one gets the longest buffer the system may need.
    std::wstring path(MAX_PATH + 1, L'\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(path.size());
        if (::QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
            path.resize(size);
            return path;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() >= 32768) {
            return {};
        }
        path.resize(32768);
    }
}

// --- Shell -----------------------------------------------------------------

void ShellOpen(const std::wstring& target) {
    try {
        const ComApartment com;
        ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOW);
    } catch (...) {
        // Opening a link is a convenience; nothing is reported.
    }
}

void OpenFolder(const std::wstring& folder) {
    try {
        if (!DirectoryExists(folder)) {
            return;
        }
        const ComApartment com;
        ::ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOW);
    } catch (...) {
        // As ShellOpen: nothing is reported.
    }
}

bool BrowseForFolder(std::wstring& folder, const std::wstring& title, HWND owner) {
    const ComApartment com;
    wchar_t buffer[kPathUnits + 1] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = buffer;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;

    const CoTaskMemPtr<ITEMIDLIST> chosen(::SHBrowseForFolderW(&info));
    if (!chosen || !::SHGetPathFromIDListW(chosen.get(), buffer)) {
        return false;
    }
    folder = UpToTerminator(buffer);
    return true;
}

// --- Folders ---------------------------------------------------------------

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // Cut short: try a larger buffer, up to the longest path the system has.
        if (path.size() >= 32768) {
            return {};
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring GetSpecialFolderPath(int folderId) {
    CoTaskMemPtr<ITEMIDLIST> item;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, folderId, item.put())) || !item) {
        return {};
    }
    wchar_t buffer[kPathUnits + 1] = {};
    if (!::SHGetPathFromIDListW(item.get(), buffer)) {
        return {};
    }
    std::wstring path = UpToTerminator(buffer);
    // Only a path with something besides blanks and control characters gets the backslash.
    for (const wchar_t c : path) {
        if (c > L' ') {
            return WithTrailingBackslash(path);
        }
    }
    return path;
}

std::wstring GetTempDirectory() {
    wchar_t buffer[kPathUnits + 1] = {};
    const DWORD length = ::GetTempPathW(kPathUnits, buffer);
    if (length == 0 || length > kPathUnits) {
        return L"\\";
    }
    return WithTrailingBackslash(UpToTerminator(buffer));
}

// --- Files -----------------------------------------------------------------

std::wstring FullPath(const std::wstring& path) {
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return path;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return path;
    }
    full.resize(length);
    return full;
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = TargetAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
    const DWORD attributes = TargetAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDeleteFile(const std::wstring& fileName) {
    // Only a file has its read-only, hidden and system attributes cleared; a
    // directory of that name is left as it is.
    if (FileExists(fileName)) {
        ::SetFileAttributesW(fileName.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(fileName.c_str());
    }
    return !FileExists(fileName);
}

std::string ReadFileToString(const std::wstring& fileName) {
    std::string result;
    if (!FileExists(fileName)) {
        return result;
    }
    const UniqueFileHandle file(::CreateFileW(fileName.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        RaiseFileError(L"Cannot open file", fileName, ::GetLastError());
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        RaiseFileError(L"Cannot read file", fileName, ::GetLastError());
    }
    if (size.QuadPart <= 0) {
        return result;
    }
    if (size.QuadPart > INT_MAX) {
        RaiseFileError(L"Cannot read file", fileName, ERROR_FILE_TOO_LARGE,
                       L"The file is 2 GiB or larger");
    }
    result.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!::ReadFile(file.get(), result.data(), static_cast<DWORD>(result.size()), &read, nullptr)) {
        RaiseFileError(L"Cannot read file", fileName, ::GetLastError());
    }
    result.resize(read);
    return result;
}

std::int64_t GetFileSize64(const std::wstring& fileName) {
    WIN32_FIND_DATAW data{};
    const UniqueFindHandle find(::FindFirstFileW(fileName.c_str(), &data));
    if (!find) {
        return -1;
    }
    const std::uint64_t size =
        (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) + data.nFileSizeLow;
    return static_cast<std::int64_t>(size);
}

// --- Waiting ---------------------------------------------------------------

bool WaitPumping(HANDLE handle, SteadyClock::time_point deadline,
                 const std::function<bool()>& done) {
    // A high-resolution monotonic clock: the tick count moves in steps of up to 16 ms on
    // Windows and would let a wait end early.
    for (;;) {
        if (messagePump != nullptr) {
            messagePump();
        }
        if (done && done()) {
            return true;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        if (now >= deadline) {
            return false;
        }
        DWORD slice = INFINITE;
        if (deadline != SteadyClock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
            slice = static_cast<DWORD>(std::min<std::int64_t>(left.count(), 0x7FFFFFFF));
        }
        DWORD count = handle != nullptr ? 1 : 0;
        if (count == 1 && ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) {
            count = 0;
            slice = std::min(slice, kSignalledPollMs);
        }
        if (messagePump == nullptr) {
            if (count == 1) {
                ::WaitForSingleObject(handle, slice);
            } else {
                ::Sleep(slice);
            }
            continue;
        }
        // Sleep until a message arrives, the handle is signalled or the time is up, rather
        // than waking every millisecond: a supervised encoder then costs next to no processor
        // time.
        ::MsgWaitForMultipleObjectsEx(count, &handle, slice, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void Delay(int milliseconds) {
    WaitPumping(nullptr, SteadyClock::now() + std::chrono::milliseconds(milliseconds));
}

MessagePump SetMessagePump(MessagePump pump) {
    const MessagePump previous = messagePump;
    messagePump = pump;
    return previous;
}

// --- Processes -------------------------------------------------------------

bool TerminateOpenedProcess(HANDLE process) {
    if (::TerminateProcess(process, 0)) {
        return true;
    }
    const DWORD error = ::GetLastError();
    // A process that has ended or is already ending refuses a second termination;
    // it is going away all the same.
    if (ProcessHasEnded(process)) {
        return true;
    }
    RaiseOSError(error);
}

bool KillProcess(DWORD processId) {
    UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (!process && ::GetLastError() == ERROR_ACCESS_DENIED) {
        process.reset(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    }
    if (!process) {
        return false;
    }
    return TerminateOpenedProcess(process.get());
}

bool SameImagePath(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

void KillProcessesByPath(const std::wstring& imagePath) {
    const UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return;
    }
    const DWORD self = ::GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == 0 || entry.th32ProcessID == self) {
            continue;
        }
        // The handle is held while the process is killed, so its id cannot be
        // reused by another process in between.
        const UniqueHandle process(
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (process && SameImagePath(ProcessImagePath(process.get()), imagePath)) {
            KillProcess(entry.th32ProcessID);
        }
    }
}

// --- Shutdown --------------------------------------------------------------

bool EnableShutdownPrivilege() {
    UniqueHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                            token.put())) {
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        return false;
    }
    if (!::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr)) {
        return false;
    }
    // Success with ERROR_NOT_ALL_ASSIGNED means the token does not hold the privilege.
    return ::GetLastError() == ERROR_SUCCESS;
}

bool ShutDownComputer(UINT flags) {
    EnableShutdownPrivilege();
    return exitWindowsEx(flags, 0) != FALSE;
}

ExitWindowsExFunction SetExitWindowsExFunction(ExitWindowsExFunction function) {
    const ExitWindowsExFunction previous = exitWindowsEx;
    exitWindowsEx = function ? function : &::ExitWindowsEx;
    return previous;
}

} // namespace quill::win
