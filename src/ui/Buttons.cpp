#include "ui/Buttons.h"

#include "ui/Form.h"

namespace quill::ui {

TButton::TButton(TForm& owner, RECT bounds, int tabOrder, const std::wstring& caption,
                 const TFont& font, HWND parent)
    : TWinControl(owner, bounds, tabOrder) {
    CreateHandle(WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, caption, parent, font);
}

void TButton::HandleCommand(WORD code) {
    if (code == BN_CLICKED) {
        Click();
    }
}

TCheckBox::TCheckBox(TForm& owner, RECT bounds, int tabOrder, const std::wstring& caption,
                     const TFont& font, bool checked)
    : TWinControl(owner, bounds, tabOrder) {
    CreateHandle(WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP, 0, caption, nullptr, font);
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::Checked() const {
    return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
    if (checked == Checked()) {
        return;
    }
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    Click();
}

void TCheckBox::HandleCommand(WORD code) {
    if (code == BN_CLICKED) {
        Click();
    }
}

} // namespace quill::ui
