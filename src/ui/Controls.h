#pragma once
// What every control of our forms is built on: the font they borrow, the control's place
// at the form's density, and the two kinds of control. Graphic controls have no window of
// their own: the form paints them in creation order, beneath the windowed controls.
// Windowed controls wrap one standard control each. The controls themselves stand in a
// file each by family: GraphicControls (labels, pictures, bevel lines), Buttons (push
// buttons, check boxes), EditBoxes (edit box, drop-down list), ProgressBar, Panel, and
// ListView (the list view and its image list).

#include "win/Handles.h"

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

namespace quill::ui {

class TForm;
class TControl;

using TNotifyEvent = std::function<void(TControl& sender)>;

// A font owned by whoever creates it; controls only borrow it. Its height is given for
// 96 dots per inch and made for the density it is set to.
class TFont {
public:
    TFont(const wchar_t* face, int pixelHeight, bool bold = false, bool underline = false,
          int dpi = 96);
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;
    HFONT Handle() const { return handle_.get(); }
    // Makes the font anew for the density; the controls that use it must be given the
    // new handle.
    void SetDpi(int dpi);

private:
    std::wstring face_;
    int pixelHeight_;
    bool bold_;
    bool underline_;
    win::UniqueFont handle_;
};

// A control's place is given in the layout's pixels at 96 dots per inch; it stands at
// that place scaled to its form's density.
class TControl {
public:
    TControl(TForm& owner, RECT bounds);
    virtual ~TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    TForm& Owner() const { return owner_; }
    const RECT& BoundsRect() const { return bounds_; }
    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.right - bounds_.left; }
    int Height() const { return bounds_.bottom - bounds_.top; }

    const std::wstring& Hint() const { return hint_; }
    void SetHint(std::wstring hint) { hint_ = std::move(hint); }

    virtual bool IsWindowed() const = 0;

    // The place in the layout at 96 dots per inch.
    const RECT& DesignRect() const { return design_; }
    // Takes its place, size and font for the form's density anew.
    virtual void ApplyDpi();

    // Runs OnClick, if set.
    void Click();
    TNotifyEvent OnClick;

protected:
    TForm& owner_;
    RECT design_;
    RECT bounds_;
    std::wstring hint_;
};

// ---- Graphic controls ---------------------------------------------------------------

class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    bool IsWindowed() const override { return false; }
    virtual void Paint(HDC dc) const = 0;
    // Where the control may leave paint: its box, unless it says otherwise.
    virtual RECT PaintRect() const { return bounds_; }

    // A hand cursor marks a control that reacts to clicks like a link.
    bool HandCursor() const { return handCursor_; }
    void SetHandCursor(bool hand) { handCursor_ = hand; }

private:
    bool handCursor_ = false;
};

// ---- Windowed controls --------------------------------------------------------------

class TWinControl : public TControl {
public:
    TWinControl(TForm& owner, RECT bounds, int tabOrder);
    ~TWinControl() override;
    bool IsWindowed() const override { return true; }

    HWND Handle() const { return handle_; }
    int TabOrder() const { return tabOrder_; }
    void ApplyDpi() override;

    bool Enabled() const;
    void SetEnabled(bool enabled);
    std::wstring Text() const;
    void SetText(const std::wstring& text);
    void SetFocus();

    // The wrapper of a control window made by this layer, or nullptr.
    static TWinControl* FromHandle(HWND handle);

    // Notifications the parent window hands back to the control.
    virtual void HandleCommand(WORD /*code*/) {}
    virtual LRESULT HandleNotify(NMHDR& /*header*/) { return 0; }

protected:
    // parent: the form's window, or a panel's window for controls placed on it.
    void CreateHandle(const wchar_t* className, DWORD style, DWORD exStyle,
                      const std::wstring& text, HWND parent, const TFont& font);
    // The window's rectangle in its parent: the control's box, unless it says otherwise.
    virtual RECT WindowRect() const { return bounds_; }

private:
    HWND handle_ = nullptr;
    const TFont* font_ = nullptr;
    int tabOrder_;
};

} // namespace quill::ui
