#include "ui/Panel.h"

#include "ui/Form.h"

namespace quill::ui {

namespace {

constexpr wchar_t kPanelClass[] = L"QuillmerePanel";

LRESULT CALLBACK PanelWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        if (auto* panel = dynamic_cast<TPanel*>(TWinControl::FromHandle(hwnd))) {
            RECT rect{};
            GetClientRect(hwnd, &rect);
            FillRect(reinterpret_cast<HDC>(wParam), &rect, panel->Brush());
            return 1;
        }
        break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        // The form hands notifications to the controls, wherever they stand.
        return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

TPanel::TPanel(TForm& owner, RECT bounds, int tabOrder, COLORREF color, const TFont& font)
    : TWinControl(owner, bounds, tabOrder), color_(color), brush_(CreateSolidBrush(color)) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = &PanelWndProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.lpszClassName = kPanelClass;
    RegisterClassExW(&cls); // fails harmlessly once registered
    CreateHandle(kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, L"", nullptr, font);
}

} // namespace quill::ui
