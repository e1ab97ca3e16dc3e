#include "app/QueueKeeper.h"

#include "win/WinText.h"
#include "win/uFunctions.h"

#include <shlobj.h>

#include <cwchar>
#include <vector>

namespace quill::app {

namespace {

constexpr wchar_t kFilePrefix[] = L"queue-";
constexpr wchar_t kFileExtension[] = L".txt";
constexpr wchar_t kPrivateExtension[] = L".~tmp";
// A copy's claim, seen by every copy of every session (a user's folder may be shared by
// two sessions of that user).
constexpr wchar_t kClaimPrefix[] = L"Global\\Quillmere.Queue.";
// Taken while a start offers a left queue back.
constexpr wchar_t kOfferPrefix[] = L"Global\\Quillmere.QueueOffer.";
// A file larger than this is no record of ours.
constexpr std::int64_t kLargestRecord = 256ll * 1024 * 1024;

// This copy: its process id and its creation time, as "<id>-<16 hex digits>".
std::wstring CopyName() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    wchar_t name[40] = {};
    std::swprintf(name, 40, L"%lu-%08lX%08lX", static_cast<unsigned long>(GetCurrentProcessId()),
                  static_cast<unsigned long>(created.dwHighDateTime),
                  static_cast<unsigned long>(created.dwLowDateTime));
    return name;
}

// The copy's name in a queue file's name "queue-<copy>.txt" (or its private name); empty when
// the name is none of ours.
std::wstring CopyNameOf(const std::wstring& fileName, const wchar_t* extension) {
    const std::size_t prefix = std::wcslen(kFilePrefix);
    const std::size_t suffix = std::wcslen(extension);
    if (fileName.size() <= prefix + suffix ||
        _wcsnicmp(fileName.c_str(), kFilePrefix, prefix) != 0 ||
        _wcsicmp(fileName.c_str() + fileName.size() - suffix, extension) != 0) {
        return {};
    }
    const std::wstring name = fileName.substr(prefix, fileName.size() - prefix - suffix);
    const std::size_t dash = name.find(L'-');
    if (dash == 0 || dash == std::wstring::npos || dash > 10 || name.size() - dash - 1 != 16) {
        return {};
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        const bool digit = c >= L'0' && c <= L'9';
        const bool hex = digit || (c >= L'A' && c <= L'F');
        if (i == dash ? false : (i < dash ? !digit : !hex)) {
            return {};
        }
    }
    return name;
}

// Whether the copy of that name still runs: its claim exists (one we may not open is
// another user's, and counts as running).
bool CopyRuns(const std::wstring& copy) {
    const win::UniqueHandle claim(OpenMutexW(SYNCHRONIZE, FALSE, (kClaimPrefix + copy).c_str()));
    return claim || GetLastError() == ERROR_ACCESS_DENIED;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder, const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    const win::UniqueFindHandle find(FindFirstFileW((folder + pattern).c_str(), &data));
    if (!find) {
        return names;
    }
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.emplace_back(data.cFileName);
        }
    } while (FindNextFileW(find.get(), &data));
    return names;
}

} // namespace

std::wstring QueueFolder() {
    std::wstring base;
    const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size > 1) {
        base.resize(size);
        const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), size);
        base.resize(length < size ? length : 0);
    }
    if (base.empty()) {
        wchar_t buffer[MAX_PATH + 1] = {};
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                    buffer))) {
            return {};
        }
        base = buffer;
    }
    if (base.empty()) {
        return {};
    }
    if (base.back() != L'\\') {
        base += L'\\';
    }
    const std::wstring folder = base + L"Quillmere\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return win::DirectoryExists(folder) ? folder : std::wstring();
}

QueueKeeper::QueueKeeper() {
    const std::wstring copy = CopyName();
    const std::wstring folder = QueueFolder();
    win::UniqueHandle claim(CreateMutexW(nullptr, FALSE, (kClaimPrefix + copy).c_str()));
    if (folder.empty() || !claim || GetLastError() == ERROR_ALREADY_EXISTS) {
        return;
    }
    claim_ = std::move(claim);
    path_ = folder + kFilePrefix + copy + kFileExtension;
    private_ = folder + kFilePrefix + copy + kPrivateExtension;
}

QueueKeeper::~QueueKeeper() {
    if (claim_) {
        win::ForceDeleteFile(path_);
        win::ForceDeleteFile(private_);
    }
}

bool QueueKeeper::Write(const QueueRecord& record) {
    if (!claim_) {
        return false;
    }
    const std::string bytes = WriteQueueRecord(record);
    {
        const win::UniqueFileHandle file(CreateFileW(private_.c_str(), GENERIC_WRITE, 0, nullptr,
                                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                     nullptr));
        DWORD written = 0;
        if (!file ||
            !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr) ||
            written != bytes.size()) {
            return false;
        }
    }
    return MoveFileExW(private_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

void LeftQueue::Forget() const {
    win::ForceDeleteFile(path);
}

std::optional<LeftQueue> FindLeftQueue(int presetCount) {
    const std::wstring folder = QueueFolder();
    if (folder.empty()) {
        return std::nullopt;
    }
    // Private names of copies that no longer run: a write cut short.
    for (const std::wstring& name : FilesIn(folder, L"queue-*.~tmp")) {
        const std::wstring copy = CopyNameOf(name, kPrivateExtension);
        if (!copy.empty() && !CopyRuns(copy)) {
            win::ForceDeleteFile(folder + name);
        }
    }
    for (const std::wstring& name : FilesIn(folder, L"queue-*.txt")) {
        const std::wstring copy = CopyNameOf(name, kFileExtension);
        if (copy.empty() || CopyRuns(copy)) {
            continue;
        }
        LeftQueue left;
        left.path = folder + name;
        left.claim.reset(CreateMutexW(nullptr, FALSE, (kOfferPrefix + copy).c_str()));
        if (!left.claim || GetLastError() == ERROR_ALREADY_EXISTS) {
            continue; // another start is offering it
        }
        std::optional<QueueRecord> record;
        try {
            const std::int64_t size = win::GetFileSize64(left.path);
            if (size >= 0 && size <= kLargestRecord) {
                record = ReadQueueRecord(win::ReadFileToString(left.path), presetCount);
            }
        } catch (const std::exception&) {
            continue; // cannot be read now: perhaps at a later start
        }
        if (!record) {
            left.Forget();
            continue;
        }
        left.record = std::move(*record);
        return left;
    }
    return std::nullopt;
}

} // namespace quill::app
