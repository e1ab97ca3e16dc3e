#pragma once
// A coloured container for other controls.

#include "ui/Controls.h"

namespace quill::ui {

// A container with a background colour of its own and no bevel or caption.
class TPanel : public TWinControl {
public:
    TPanel(TForm& owner, RECT bounds, int tabOrder, COLORREF color, const TFont& font);
    ~TPanel() override;
    COLORREF Color() const { return color_; }
    HBRUSH Brush() const { return brush_; }

private:
    COLORREF color_;
    HBRUSH brush_;
};

} // namespace quill::ui
