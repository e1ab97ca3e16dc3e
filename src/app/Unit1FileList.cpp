// The queue of files: adding through the open-file dialog or by dropping files onto the
// list, removing the selected rows and clearing the list.

#include "app/Unit1.h"

#include "core/VideoFiles.h"
#include "core/uFunctions.h"
#include "win/Handles.h"
#include "win/WinText.h"
#include "win/uFunctions.h"

#include <commdlg.h>
#include <shellapi.h>

#include <vector>

namespace quill::app {

namespace {

// The user's decimal separator, as the regional settings give it.
Text UserDecimalSeparator() {
    wchar_t separator[8]{};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) <= 1) {
        return u".";
    }
    return win::ToText(separator);
}

// The dialog wants the filter's parts separated by nulls and ended by two.
std::wstring DialogFilter() {
    std::wstring filter = win::ToWide(VideoFilesFilter);
    for (wchar_t& c : filter) {
        if (c == L'|') {
            c = L'\0';
        }
    }
    filter.push_back(L'\0');
    return filter;
}

// Splits the dialog's answer: one full path, or a folder followed by file names.
std::vector<std::wstring> ChosenPaths(const std::wstring& buffer) {
    std::vector<std::wstring> parts;
    for (size_t start = 0; start < buffer.size() && buffer[start] != L'\0';) {
        const size_t end = buffer.find(L'\0', start);
        parts.push_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    if (parts.size() <= 1) {
        return parts;
    }
    const std::wstring folder = win::ToWide(IncludeTrailingBackslash(win::ToText(parts[0])));
    std::vector<std::wstring> paths;
    for (size_t i = 1; i < parts.size(); ++i) {
        paths.push_back(folder + parts[i]);
    }
    return paths;
}

// Asks the shell for the small icon of the file's type without opening the file; the
// caller owns the icon.
HICON SmallTypeIcon(const std::wstring& path) {
    SHFILEINFOW info{};
    SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                   SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    return info.hIcon;
}

} // namespace

void TForm1::AddFileToList(const std::wstring& path) {
    if (Lv->FindCaption(path) != -1) {
        return; // already queued, perhaps under another letter case
    }
    int imageIndex = -1;
    if (const win::UniqueIcon icon{SmallTypeIcon(path)}) {
        imageIndex = ImageList1->AddIcon(icon.get());
    }
    const int row = Lv->AddItem(path, imageIndex);
    Lv->SetSubItem(row, 1,
                   win::ToWide(FormatFileSize(win::GetFileSize64(path), UserDecimalSeparator())));
    Lv->SetSubItem(row, 2, L"Ready...");
}

void TForm1::btnAddFilesClick(ui::TControl& /*sender*/) {
    const std::wstring filter = DialogFilter();
    std::wstring buffer(1 << 18, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = Handle();
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    // Several files, each of which must exist. The read-only box is hidden: nothing
    // here would heed it.
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT |
                   OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameW(&dialog)) {
        return;
    }
    for (const std::wstring& path : ChosenPaths(buffer)) {
        AddFileToList(path);
    }
}

void TForm1::AddDroppedFiles(HDROP drop) {
    POINT point{};
    DragQueryPoint(drop, &point);
    const bool ontoList = PtInRect(&Lv->BoundsRect(), point) != FALSE;
    // Files are taken only where Add would take them: onto the list, while Add is enabled.
    if (!ontoList || !btnAddFiles->Enabled()) {
        return;
    }
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        if (win::FileExists(path) && HasVideoExtension(win::ToText(path))) {
            AddFileToList(path);
        }
    }
}

void TForm1::btnRemoveClick(ui::TControl& /*sender*/) {
    // Deleting a row moves the later ones up, so the index only advances past kept rows.
    for (int row = 0; row < Lv->ItemCount();) {
        if (Lv->Selected(row)) {
            Lv->DeleteItem(row);
        } else {
            ++row;
        }
    }
}

void TForm1::btnClearAllClick(ui::TControl& /*sender*/) {
    SendMessageW(Lv->Handle(), WM_SETREDRAW, FALSE, 0);
    Lv->Clear();
    SendMessageW(Lv->Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Lv->Handle(), nullptr, TRUE);
}

} // namespace quill::app
