#pragma once
// A coloured container for other controls.

#include "ui/Controls.h"

namespace quill::ui {

// A container with a background colour of its own and no bevel or caption.
class TPanel : public TWinControl {
public:
    TPanel(TForm& owner, RECT bounds, int tabOrder, COLORREF color, const TFont& font);
    COLORREF Color() const { return color_; }
    HBRUSH Brush() const { return brush_.get(); }

private:
    COLORREF color_;
    win::UniqueBrush brush_;
};

} // namespace quill::ui
