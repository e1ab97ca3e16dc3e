#include "win/Files.h"

#include "core/uFunctions.h"
#include "win/Errors.h"
#include "win/Handles.h"
#include "win/WinText.h"

#include <windows.h>

#include <climits>

namespace quill::win {

namespace {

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

// A file time as one number of ticks.
std::uint64_t Ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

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

std::optional<FileStamp> ReadFileStamp(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    return FileStamp{
        static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                  data.nFileSizeLow),
        Ticks(data.ftLastWriteTime)};
}

std::optional<std::int64_t> SecondsSinceWritten(const std::wstring& path) {
    const std::optional<FileStamp> stamp = ReadFileStamp(path);
    if (!stamp) {
        return std::nullopt;
    }
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return (static_cast<std::int64_t>(Ticks(now)) - static_cast<std::int64_t>(stamp->written)) /
           10000000;
}

bool ListEntries(const std::wstring& folder, const std::wstring& pattern,
                 const std::function<void(const ListedEntry&)>& visit) {
    const std::wstring search = ToWide(IncludeTrailingBackslash(ToText(folder))) + pattern;
    WIN32_FIND_DATAW data{};
    // The short names are not wanted, and a big folder comes in fewer, larger pieces.
    const UniqueFindHandle find(::FindFirstFileExW(search.c_str(), FindExInfoBasic, &data,
                                                   FindExSearchNameMatch, nullptr,
                                                   FIND_FIRST_EX_LARGE_FETCH));
    if (!find) {
        return false;
    }
    do {
        visit({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
               (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0});
    } while (::FindNextFileW(find.get(), &data));
    return true;
}

std::vector<std::wstring> FileNamesStartingWith(const std::wstring& folder,
                                                const std::wstring& start) {
    std::vector<std::wstring> names;
    // A name cannot hold '*' or '?', so the start is matched as it is written.
    ListEntries(folder, start + L"*", [&](const ListedEntry& entry) {
        if (!entry.folder && !entry.hidden) {
            names.emplace_back(entry.name);
        }
    });
    return names;
}

bool RenameOver(const std::wstring& from, const std::wstring& to) {
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool WriteFileAtomically(const std::wstring& path, const std::wstring& privatePath,
                         std::string_view bytes) {
    if (bytes.size() > MAXDWORD) {
        return false;
    }
    // Flushed before the rename: after a power cut the name holds the whole new file, never
    // one the disk had not yet been given.
    {
        const UniqueFileHandle file(::CreateFileW(privatePath.c_str(), GENERIC_WRITE, 0, nullptr,
                                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!file ||
            !::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                         nullptr) ||
            written != bytes.size() || !::FlushFileBuffers(file.get())) {
            return false;
        }
    }
    return RenameOver(privatePath, path);
}

} // namespace quill::win
