// The reference for Quillmere's start and memory: the least a Windows program with a window
// does. One window class, one CreateWindowExW of Quillmere's client size, a client area
// painted with the button-face colour and one line of text, and the message loop. No
// manifest, no common controls, no COM. Not a test: bench/startup-bench.sh starts it beside
// Quillmere under the same Wine.

#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        const HDC dc = BeginPaint(window, &ps);
        FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
        SetBkMode(dc, TRANSPARENT);
        static constexpr wchar_t kText[] = L"A minimal window";
        TextOutW(dc, 16, 16, kText, static_cast<int>(sizeof(kText) / sizeof(kText[0]) - 1));
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int show) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = &WindowProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.lpszClassName = L"MinimalWindow";
    RegisterClassExW(&cls);
    // The client area of Quillmere's main window at 96 dots per inch.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT rect{0, 0, 730, 583};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    const HWND window = CreateWindowExW(
        0, cls.lpszClassName, L"Minimal window", style, CW_USEDEFAULT, CW_USEDEFAULT,
        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
