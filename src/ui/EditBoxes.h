#pragma once
// The edit box and the drop-down list.

#include "ui/Controls.h"

#include <string>

namespace quill::ui {

class TEdit : public TWinControl {
public:
    TEdit(TForm& owner, RECT bounds, int tabOrder, const TFont& font);
};

// A pick-only drop-down list.
class TComboBox : public TWinControl {
public:
    TComboBox(TForm& owner, RECT bounds, int tabOrder, const TFont& font);
    void ApplyDpi() override;
    void AddItem(const std::wstring& text);
    int ItemCount() const;
    std::wstring Item(int index) const;
    int ItemIndex() const;
    void SetItemIndex(int index);

protected:
    // The window's height is that of the open list.
    RECT WindowRect() const override;

private:
    void SizeClosedBox();
};

} // namespace quill::ui
