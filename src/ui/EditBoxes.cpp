#include "ui/EditBoxes.h"

#include "ui/Form.h"

namespace quill::ui {

TEdit::TEdit(TForm& owner, RECT bounds, int tabOrder, const TFont& font)
    : TWinControl(owner, bounds, tabOrder) {
    CreateHandle(WC_EDITW, ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP, WS_EX_CLIENTEDGE, L"", nullptr,
                 font);
}

TComboBox::TComboBox(TForm& owner, RECT bounds, int tabOrder, const TFont& font)
    : TWinControl(owner, bounds, tabOrder) {
    CreateHandle(WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, L"", nullptr, font);
    SizeClosedBox();
}

RECT TComboBox::WindowRect() const {
    constexpr int kOpenHeight = 200;
    return RECT{bounds_.left, bounds_.top, bounds_.right, bounds_.top + owner_.Scale(kOpenHeight)};
}

void TComboBox::SizeClosedBox() {
    // The closed box is sized by its item height (within a 3-pixel edge above and below)
    // so that it stands as high as the layout asks.
    SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Height() - 6);
}

void TComboBox::ApplyDpi() {
    TWinControl::ApplyDpi();
    SizeClosedBox();
}

void TComboBox::AddItem(const std::wstring& text) {
    SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int TComboBox::ItemCount() const {
    return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0));
}

std::wstring TComboBox::Item(int index) const {
    const LRESULT length = SendMessageW(Handle(), CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) {
        return {};
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(Handle(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

int TComboBox::ItemIndex() const {
    return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
    SendMessageW(Handle(), CB_SETCURSEL, index, 0);
}

} // namespace quill::ui
