#include "app/InstanceHandOver.h"

#include "win/WinText.h"

#include <cstdint>

namespace quill::app {

namespace {

// What the first copy publishes: its process and its main window.
struct PublishedWindow {
    std::uint32_t processId;
    std::uint32_t reserved;
    std::uint64_t window;
};

struct MappedViewTraits {
    static void* None() noexcept { return nullptr; }
    static void Free(void* view) noexcept { ::UnmapViewOfFile(view); }
};
using UniqueMappedView = win::UniqueResource<void*, MappedViewTraits>;

// The window the running copy published, checked to be still that copy's; nullptr when
// there is none.
HWND PublishedMainWindow(DWORD& processId) {
    const win::UniqueHandle mapping(
        ::OpenFileMappingW(FILE_MAP_READ, FALSE, MainWindowMappingName));
    if (!mapping) {
        return nullptr;
    }
    const UniqueMappedView view(
        ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(PublishedWindow)));
    if (!view) {
        return nullptr;
    }
    const PublishedWindow published = *static_cast<const PublishedWindow*>(view.get());
    const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(published.window));
    DWORD owner = 0;
    if (window == nullptr || !::IsWindow(window) ||
        ::GetWindowThreadProcessId(window, &owner) == 0 || owner != published.processId) {
        return nullptr;
    }
    processId = owner;
    return window;
}

} // namespace

TStartUp::TStartUp() : lock_(::CreateMutexW(nullptr, FALSE, StartUpLockName)) {
    if (lock_) {
        const DWORD waited = ::WaitForSingleObject(lock_.get(), StartUpLockWait);
        holdsLock_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
}

TStartUp::~TStartUp() {
    ReleaseLock();
}

void TStartUp::ReleaseLock() {
    if (holdsLock_) {
        ::ReleaseMutex(lock_.get());
        holdsLock_ = false;
    }
}

bool TStartUp::HandOver(const std::vector<std::wstring>& files) const {
    if (files.empty()) {
        return false;
    }
    DWORD processId = 0;
    const HWND window = PublishedMainWindow(processId);
    if (window == nullptr) {
        return false;
    }
    FileListMessage message;
    // The receiver drops a list that reaches it after this sender has given up waiting and
    // opened a window of its own, so no file lands in two windows.
    message.deadline = ::GetTickCount64() + HandOverWait;
    for (const std::wstring& file : files) {
        message.paths.push_back(win::ToText(file));
    }
    std::vector<std::uint8_t> bytes = EncodeFileList(message);
    COPYDATASTRUCT data{};
    data.dwData = FileListMessageTag;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = bytes.data();
    // The receiving window comes to the front; only a process in the foreground may let it.
    ::AllowSetForegroundWindow(processId);
    DWORD_PTR taken = FALSE;
    const LRESULT sent =
        ::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                              SMTO_ABORTIFHUNG, HandOverWait, &taken);
    return sent != 0 && taken == TRUE;
}

void TStartUp::Publish(HWND window) {
    // Only the copy that holds the lock may publish: without it, another start may be
    // publishing at this moment.
    if (holdsLock_) {
        win::UniqueHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr,
                                                       PAGE_READWRITE, 0, sizeof(PublishedWindow),
                                                       MainWindowMappingName));
        // A mapping that already exists belongs to a running copy (it may be hung): it stays
        // the one that takes hand-overs.
        if (mapping && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            const UniqueMappedView view(
                ::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(PublishedWindow)));
            if (view) {
                *static_cast<PublishedWindow*>(view.get()) = PublishedWindow{
                    ::GetCurrentProcessId(), 0,
                    static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window))};
                publication_ = std::move(mapping);
            }
        }
    }
    ReleaseLock();
}

std::optional<std::vector<std::wstring>> HandedOverFiles(const COPYDATASTRUCT& data) {
    if (data.dwData != FileListMessageTag) {
        return std::nullopt;
    }
    const std::optional<FileListMessage> message =
        DecodeFileList(static_cast<const std::uint8_t*>(data.lpData), data.cbData);
    if (!message || ::GetTickCount64() > message->deadline) {
        return std::nullopt;
    }
    std::vector<std::wstring> files;
    for (const Text& path : message->paths) {
        files.push_back(win::ToWide(path));
    }
    return files;
}

} // namespace quill::app
