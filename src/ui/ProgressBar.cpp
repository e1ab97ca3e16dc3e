#include "ui/ProgressBar.h"

#include "ui/Form.h"

namespace quill::ui {

TProgressBar::TProgressBar(TForm& owner, RECT bounds, int tabOrder)
    : TWinControl(owner, bounds, tabOrder) {
    CreateHandle(PROGRESS_CLASSW, 0, 0, L"", nullptr, owner.Font());
    SendMessageW(Handle(), PBM_SETRANGE32, 0, 100);
    SendMessageW(Handle(), PBM_SETPOS, 0, 0);
}

int TProgressBar::Max() const {
    return static_cast<int>(SendMessageW(Handle(), PBM_GETRANGE, FALSE, 0));
}

void TProgressBar::SetMax(int max) {
    const int min = static_cast<int>(SendMessageW(Handle(), PBM_GETRANGE, TRUE, 0));
    SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min), max);
}

int TProgressBar::Position() const {
    return static_cast<int>(SendMessageW(Handle(), PBM_GETPOS, 0, 0));
}

void TProgressBar::SetPosition(int position) {
    SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

} // namespace quill::ui
