#pragma once
// Reading and changing the common controls of another process. Their messages carry
// pointers to structures, which must lie in the address space of the control's process:
// a block is reserved there, the structure written into it, the message sent, and the
// answer read back. Driver and driven program must have the same bitness.

#include "win/Handles.h"

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace quill::e2e {

// A block of memory in another process, released with the object.
class RemoteBlock {
public:
    RemoteBlock(HANDLE process, size_t size);
    ~RemoteBlock();
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    // The block's address as the other process sees it.
    void* Address(size_t offset = 0) const;
    void Write(size_t offset, const void* data, size_t size);
    void Read(size_t offset, void* data, size_t size) const;
    std::wstring ReadText(size_t offset, size_t maxUnits) const;

private:
    HANDLE process_;
    void* address_;
    size_t size_;
};

// Opens the process that owns the window, with the rights RemoteBlock needs.
win::UniqueHandle OpenWindowProcess(HWND window);

// Like OpenWindowProcess, for messages whose structures hold pointers (list and tree view
// items): fails, saying so, when that process's pointers are not as wide as the driver's,
// since the structures written for it would then be misread (a 64-bit driver reads a
// 32-bit list view's rows as empty texts).
win::UniqueHandle OpenSameBitnessProcess(HWND window);

// One row of a report-style list view.
struct ListRow {
    std::wstring caption;
    std::wstring size;
    std::wstring status;
    int image = -1;
    bool selected = false;
};

class RemoteListView {
public:
    explicit RemoteListView(HWND listView);

    std::vector<ListRow> Rows();
    // Selects exactly the given rows.
    void Select(const std::vector<int>& rows);

private:
    std::wstring ItemText(int row, int column);

    HWND listView_;
    win::UniqueHandle process_;
    RemoteBlock block_;
};

class RemoteTreeView {
public:
    explicit RemoteTreeView(HWND treeView);

    HTREEITEM Root() const;
    std::vector<HTREEITEM> Children(HTREEITEM item) const;
    std::wstring Text(HTREEITEM item);
    void Expand(HTREEITEM item) const;
    void Select(HTREEITEM item) const;
    HTREEITEM Selection() const;

private:
    HWND treeView_;
    win::UniqueHandle process_;
    RemoteBlock block_;
};

// Asks an open-file dialog of another process for the folder it shows.
std::wstring DialogFolder(HWND dialog);

} // namespace quill::e2e
