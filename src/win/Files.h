#pragma once
// Files and folders on disk: full paths, what a path names, deleting, reading, sizes, the
// entries of a folder, and writing a file so that a reader sees it whole.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill::win {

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

// What a file's entry says of its contents: its size, and when it was last written (the
// system's 100-nanosecond ticks since 1601).
struct FileStamp {
    std::int64_t size = 0;
    std::uint64_t written = 0;
};

// The stamp of the file or folder at the path; nothing when it cannot be read.
std::optional<FileStamp> ReadFileStamp(const std::wstring& path);

// Whole seconds since the file at the path was last written, by the system's clock; nothing
// when that cannot be read.
std::optional<std::int64_t> SecondsSinceWritten(const std::wstring& path);

// One entry of a folder as the system lists it: its name alone, and whether it is a folder.
struct ListedEntry {
    const wchar_t* name;
    bool folder;
    bool hidden; // marked hidden or system
};

// Hands `visit` each entry of the folder whose name matches `pattern` (wildcards allowed;
// "*" lists "." and ".." too), in the order the system lists them; `folder` is a path with
// or without its trailing backslash. False when the folder cannot be listed or nothing
// matches.
bool ListEntries(const std::wstring& folder, const std::wstring& pattern,
                 const std::function<void(const ListedEntry&)>& visit);

// The names of the files in the folder whose names start with `start`, letter case folded as
// the system folds it in names; folders and entries marked hidden or system left out. Empty
// when there are none or the folder cannot be listed.
std::vector<std::wstring> FileNamesStartingWith(const std::wstring& folder,
                                                const std::wstring& start);

// Renames `from` over `to` in one step, replacing a file there. False (with the system's
// error as the thread's last error) when it cannot.
bool RenameOver(const std::wstring& from, const std::wstring& to);

// Writes `bytes` to `privatePath`, a name beside `path` in the same folder that only the
// caller uses, flushes it to the disk and renames it over `path` (RenameOver), so that a
// reader finds the whole old file or the whole new one. False when a step fails; the
// private file is then left for the caller.
bool WriteFileAtomically(const std::wstring& path, const std::wstring& privatePath,
                         std::string_view bytes);

} // namespace quill::win
