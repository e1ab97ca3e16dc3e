#pragma once
// Screen density: the dots per inch a window is shown at, and sizes for it. The routines
// of Windows 10 that know a window's own density are used where the system has them;
// older systems give the screen's.

#include <windows.h>

namespace quill::win {

// The density every layout of ours is written for.
inline constexpr int kDesignDpi = 96;

// A length of the layout at 96 dots per inch, at the density (rounded half away from 0).
inline int ScaleForDpi(int length, int dpi) {
    return MulDiv(length, dpi, kDesignDpi);
}

// The density the window is shown at.
int WindowDpi(HWND window);

// The window's outer rectangle for the client rectangle, at the density.
RECT WindowRectForClient(const RECT& client, DWORD style, DWORD exStyle, int dpi);

// A system metric (SM_CXICON, ...) at the density.
int SystemMetricForDpi(int index, int dpi);

} // namespace quill::win
