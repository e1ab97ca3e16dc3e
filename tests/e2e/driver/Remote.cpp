/*
 * Reads and drives list views, tree views and open-file dialogs that live in another process.
 * Calls that need a structure fill it locally, copy it into a RemoteBlock, send a message carrying
 * the block's remote address, and copy the answer back. SendMessageW returns after the control has
 * handled the message, which lets one block serve call after call. In the views' blocks the
 * structure lies at offset 0 and the text at kTextOffset, so a new request overwrites the last
 * one.
 */
#include "Remote.h"

#include "Failure.h"

#include <commdlg.h>

#include <algorithm>

namespace quill::e2e {

namespace {

// Counted in UTF-16 units, while kTextOffset counts bytes: a view's block takes 256 + 2048 * 2 =
// 4352 bytes.
constexpr size_t kTextUnits = 2048;
constexpr size_t kTextOffset = 256; // the structures go first, the text after them

static_assert(sizeof(LVITEMW) <= kTextOffset && sizeof(TVITEMW) <= kTextOffset,
              "the structures must fit before the text");

} // namespace

// The process handle is borrowed and must stay open as long as the block lives. When the
// reservation fails the constructor throws, and the destructor does not run.
RemoteBlock::RemoteBlock(HANDLE process, size_t size)
    : process_(process),
      address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)),
      size_(size) {
    if (address_ == nullptr) {
        FailWithLastError(L"cannot reserve memory in the other process");
    }
}

RemoteBlock::~RemoteBlock() {
    // MEM_RELEASE requires a size of 0 and frees the whole reservation. The views declare process_
    // before block_, so their handle is still open at this point.
    VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
}

// The offset is in bytes. The result is an address in the other process and must not be
// dereferenced here.
void* RemoteBlock::Address(size_t offset) const {
    return static_cast<char*>(address_) + offset;
}

void RemoteBlock::Write(size_t offset, const void* data, size_t size) {
    SIZE_T written = 0;
    if (offset + size > size_ ||
        !WriteProcessMemory(process_, Address(offset), data, size, &written) || written != size) {
        FailWithLastError(L"cannot write into the other process");
    }
}

void RemoteBlock::Read(size_t offset, void* data, size_t size) const {
    SIZE_T read = 0;
    if (offset + size > size_ || !ReadProcessMemory(process_, Address(offset), data, size, &read) ||
        read != size) {
        FailWithLastError(L"cannot read from the other process");
    }
}

// Copies maxUnits units whatever the text's length, so that many must fit in the block after the
// offset. The text is then cut at the first NUL; if there is none, it keeps its full length.
std::wstring RemoteBlock::ReadText(size_t offset, size_t maxUnits) const {
    std::wstring text(maxUnits, L'\0');
    Read(offset, text.data(), maxUnits * sizeof(wchar_t));
    text.resize(std::find(text.begin(), text.end(), L'\0') - text.begin());
    return text;
}

win::UniqueHandle OpenWindowProcess(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Reserving, freeing and writing memory need PROCESS_VM_OPERATION; the copies need the read
    // and write rights as well.
    win::UniqueHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ |
                                              PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                                          FALSE, processId));
    if (!process) {
        FailWithLastError(L"cannot open the process of the window");
    }
    return process;
}

namespace {

// True for a 32-bit process on 64-bit Windows (one whose pointers are narrower than those of
// a 64-bit process); a 32-bit driver is itself one, a 64-bit driver is not.
bool RunsUnderWow64(HANDLE process) {
    BOOL wow64 = FALSE;
    if (!IsWow64Process(process, &wow64)) {
        FailWithLastError(L"cannot tell the bitness of a process");
    }
    return wow64 != FALSE;
}

// Only 64-bit Windows has processes of two bitnesses, so a mismatch is named by that.
const wchar_t* BitnessName(bool wow64) {
    return wow64 ? L"32-bit" : L"64-bit";
}

} // namespace

// Compares the two WOW64 flags. A 64-bit driver (false) and a 32-bit program on 64-bit Windows
// (true) differ, so the call fails; on 32-bit Windows both are false and match.
win::UniqueHandle OpenSameBitnessProcess(HWND window) {
    win::UniqueHandle process = OpenWindowProcess(window);
    const bool targetWow64 = RunsUnderWow64(process.get());
    const bool driverWow64 = RunsUnderWow64(GetCurrentProcess());
    if (targetWow64 != driverWow64) {
        Fail(std::wstring(L"the window belongs to a ") + BitnessName(targetWow64) +
             L" program and this driver is " + BitnessName(driverWow64) +
             L": drive it with the quilldrive.exe its own build makes");
    }
    return process;
}

// ---- List view -----------------------------------------------------------------------

RemoteListView::RemoteListView(HWND listView)
    : listView_(listView), process_(OpenSameBitnessProcess(listView)),
      block_(process_.get(), kTextOffset + kTextUnits * sizeof(wchar_t)) {}

// The message takes the row from wParam, so iItem is left at 0; only the column travels in the
// structure.
std::wstring RemoteListView::ItemText(int row, int column) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = static_cast<LPWSTR>(block_.Address(kTextOffset));
    item.cchTextMax = static_cast<int>(kTextUnits);
    // An empty text goes in first: if the control writes nothing, the result is empty and not the
    // text of the item asked for before.
    const wchar_t none = L'\0';
    block_.Write(kTextOffset, &none, sizeof(none));
    block_.Write(0, &item, sizeof(item));
    SendMessageW(listView_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(block_.Address()));
    return block_.ReadText(kTextOffset, kTextUnits);
}

std::vector<ListRow> RemoteListView::Rows() {
    const int count = static_cast<int>(SendMessageW(listView_, LVM_GETITEMCOUNT, 0, 0));
    std::vector<ListRow> rows;
    for (int i = 0; i < count; ++i) {
        ListRow row;
        row.caption = ItemText(i, 0);
        row.size = ItemText(i, 1);
        row.status = ItemText(i, 2);

        // ItemText uses the start of the same block, so this request is written after the three
        // texts have been read.
        LVITEMW item{};
        item.mask = LVIF_IMAGE | LVIF_STATE;
        item.iItem = i;
        item.stateMask = LVIS_SELECTED;
        block_.Write(0, &item, sizeof(item));
        SendMessageW(listView_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block_.Address()));
        // The control has put its answer into the remote copy; the local structure holds the
        // request until it is read back.
        block_.Read(0, &item, sizeof(item));
        row.image = item.iImage;
        row.selected = (item.state & LVIS_SELECTED) != 0;
        rows.push_back(row);
    }
    return rows;
}

// Clears the whole selection, then selects row by row: {1, 3} leaves those two selected, an empty
// list leaves none. The row goes in wParam, so one remote structure serves the whole loop.
void RemoteListView::Select(const std::vector<int>& rows) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    block_.Write(0, &item, sizeof(item));
    // Row -1 stands for every row.
    SendMessageW(listView_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(block_.Address()));
    // The remote copy still says "deselect" and must be rewritten before the loop.
    item.state = LVIS_SELECTED;
    block_.Write(0, &item, sizeof(item));
    for (const int row : rows) {
        SendMessageW(listView_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(block_.Address()));
    }
}

// ---- Tree view -----------------------------------------------------------------------

RemoteTreeView::RemoteTreeView(HWND treeView)
    : treeView_(treeView), process_(OpenSameBitnessProcess(treeView)),
      block_(process_.get(), kTextOffset + kTextUnits * sizeof(wchar_t)) {}

// Item handles belong to the control: the driver just hands them back in later messages.
HTREEITEM RemoteTreeView::Root() const {
    return reinterpret_cast<HTREEITEM>(SendMessageW(treeView_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

// Asks for the first child, then follows next-sibling links until a null handle; an item without
// children gives an empty list. BrowseCommand expands an item before it asks for its children.
std::vector<HTREEITEM> RemoteTreeView::Children(HTREEITEM item) const {
    std::vector<HTREEITEM> children;
    auto child = reinterpret_cast<HTREEITEM>(
        SendMessageW(treeView_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    while (child != nullptr) {
        children.push_back(child);
        child = reinterpret_cast<HTREEITEM>(
            SendMessageW(treeView_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)));
    }
    return children;
}

std::wstring RemoteTreeView::Text(HTREEITEM item) {
    TVITEMW data{};
    data.mask = TVIF_TEXT | TVIF_HANDLE;
    data.hItem = item;
    // The control writes through this pointer, so it must be the remote address of the text area.
    data.pszText = static_cast<LPWSTR>(block_.Address(kTextOffset));
    data.cchTextMax = static_cast<int>(kTextUnits);
    const wchar_t none = L'\0';
    block_.Write(kTextOffset, &none, sizeof(none));
    block_.Write(0, &data, sizeof(data));
    SendMessageW(treeView_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block_.Address()));
    return block_.ReadText(kTextOffset, kTextUnits);
}

void RemoteTreeView::Expand(HTREEITEM item) const {
    SendMessageW(treeView_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}

// Moves the caret item, which is what Selection reads back, then scrolls it into view.
void RemoteTreeView::Select(HTREEITEM item) const {
    SendMessageW(treeView_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    SendMessageW(treeView_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
}

HTREEITEM RemoteTreeView::Selection() const {
    return reinterpret_cast<HTREEITEM>(SendMessageW(treeView_, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// ---- Open-file dialog ----------------------------------------------------------------

std::wstring DialogFolder(HWND dialog) {
    // The message passes a plain character buffer with no pointers inside, so the process need not
    // have the driver's bitness.
    const win::UniqueHandle process = OpenWindowProcess(dialog);
    RemoteBlock block(process.get(), kTextUnits * sizeof(wchar_t));
    const wchar_t none = L'\0';
    block.Write(0, &none, sizeof(none));
    SendMessageW(dialog, CDM_GETFOLDERPATH, kTextUnits, reinterpret_cast<LPARAM>(block.Address()));
    return block.ReadText(0, kTextUnits);
}

} // namespace quill::e2e
