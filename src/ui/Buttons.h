#pragma once
// Push buttons and check boxes.

#include "ui/Controls.h"

#include <string>

namespace quill::ui {

class TButton : public TWinControl {
public:
    TButton(TForm& owner, RECT bounds, int tabOrder, const std::wstring& caption, const TFont& font,
            HWND parent = nullptr);
    void HandleCommand(WORD code) override;
};

class TCheckBox : public TWinControl {
public:
    TCheckBox(TForm& owner, RECT bounds, int tabOrder, const std::wstring& caption,
              const TFont& font, bool checked);
    bool Checked() const;
    // Changing the state from code acts like a click: OnClick runs when the state changes.
    void SetChecked(bool checked);
    void HandleCommand(WORD code) override;
};

} // namespace quill::ui
