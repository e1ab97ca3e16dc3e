#pragma once
// The progress bar.

#include "ui/Controls.h"

namespace quill::ui {

class TProgressBar : public TWinControl {
public:
    TProgressBar(TForm& owner, RECT bounds, int tabOrder);
    int Max() const;
    void SetMax(int max);
    int Position() const;
    void SetPosition(int position);
};

} // namespace quill::ui
