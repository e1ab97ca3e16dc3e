#pragma once
// Names that screen readers read for controls whose own text does not say what they are
// (an edit box, a drop-down list, a list view, a progress bar).

#include <windows.h>

#include <string>

namespace quill::ui {

// From now on the control answers a screen reader's question for its accessible object
// (WM_GETOBJECT, OBJID_CLIENT) with the system's standard object for it, whose name is
// `name`; everything else the standard object answers as before. The name goes with the
// control's window.
void SetAccessibleName(HWND control, const std::wstring& name);

} // namespace quill::ui
