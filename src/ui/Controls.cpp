#include "ui/Controls.h"

#include "ui/Form.h"
#include "win/Dpi.h"

#include <stdexcept>

namespace quill::ui {

namespace {

constexpr wchar_t kControlProperty[] = L"QuillmereControl";

int NextControlId() {
    static int next = 100; // clear of IDOK and IDCANCEL, which dialog keys send
    return next++;
}

} // namespace

TFont::TFont(const wchar_t* face, int pixelHeight, bool bold, bool underline, int dpi)
    : face_(face), pixelHeight_(pixelHeight), bold_(bold), underline_(underline) {
    SetDpi(dpi);
}

void TFont::SetDpi(int dpi) {
    win::UniqueFont font(CreateFontW(
        -win::ScaleForDpi(pixelHeight_, dpi), 0, 0, 0, bold_ ? FW_BOLD : FW_NORMAL, FALSE,
        underline_ ? TRUE : FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face_.c_str()));
    if (font) {
        handle_ = std::move(font); // else the old one is better than none
    }
}

TControl::TControl(TForm& owner, RECT bounds)
    : owner_(owner), design_(bounds), bounds_(owner.ScaleRect(bounds)) {}

void TControl::ApplyDpi() {
    bounds_ = owner_.ScaleRect(design_);
}

void TControl::Click() {
    if (OnClick) {
        OnClick(*this);
    }
}

TWinControl::TWinControl(TForm& owner, RECT bounds, int tabOrder)
    : TControl(owner, bounds), tabOrder_(tabOrder) {}

TWinControl::~TWinControl() {
    if (handle_ != nullptr) {
        RemovePropW(handle_, kControlProperty);
        DestroyWindow(handle_);
    }
}

void TWinControl::CreateHandle(const wchar_t* className, DWORD style, DWORD exStyle,
                               const std::wstring& text, HWND parent, const TFont& font) {
    const RECT rect = WindowRect();
    handle_ = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                              rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                              parent != nullptr ? parent : owner_.Handle(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())),
                              GetModuleHandleW(nullptr), nullptr);
    if (handle_ == nullptr) {
        throw std::runtime_error("Cannot create a control window");
    }
    SetPropW(handle_, kControlProperty, this);
    font_ = &font;
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle()), FALSE);
}

void TWinControl::ApplyDpi() {
    TControl::ApplyDpi();
    if (handle_ == nullptr) {
        return;
    }
    if (font_ != nullptr) {
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), FALSE);
    }
    const RECT rect = WindowRect();
    SetWindowPos(handle_, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(handle_, nullptr, TRUE);
}

TWinControl* TWinControl::FromHandle(HWND handle) {
    return handle != nullptr ? static_cast<TWinControl*>(GetPropW(handle, kControlProperty))
                             : nullptr;
}

bool TWinControl::Enabled() const {
    return IsWindowEnabled(handle_) != FALSE;
}

void TWinControl::SetEnabled(bool enabled) {
    EnableWindow(handle_, enabled ? TRUE : FALSE);
}

std::wstring TWinControl::Text() const {
    const int length = GetWindowTextLengthW(handle_);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(handle_, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

void TWinControl::SetText(const std::wstring& text) {
    SetWindowTextW(handle_, text.c_str());
}

void TWinControl::SetFocus() {
    ::SetFocus(handle_);
}

} // namespace quill::ui
