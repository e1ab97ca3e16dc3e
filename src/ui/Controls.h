#pragma once
// The controls our forms are built from. Graphic controls (labels, pictures, bevel
// lines) have no window of their own: the form paints them in creation order, beneath
// the windowed controls. Windowed controls wrap one standard control each.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
    ~TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;
    HFONT Handle() const { return handle_; }
    // Makes the font anew for the density; the controls that use it must be given the
    // new handle.
    void SetDpi(int dpi);

private:
    std::wstring face_;
    int pixelHeight_;
    bool bold_;
    bool underline_;
    HFONT handle_ = nullptr;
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

class TLabel : public TGraphicControl {
public:
    // With autoSize the width and height follow the caption in the label's font.
    TLabel(TForm& owner, RECT bounds, std::wstring caption, const TFont& font,
           COLORREF color = CLR_DEFAULT, bool autoSize = false);
    const std::wstring& Caption() const { return caption_; }
    COLORREF Color() const { return color_; }
    const TFont& Font() const { return font_; }
    void Paint(HDC dc) const override;
    void ApplyDpi() override;
    // The box and a few columns past its right edge: a glyph's ink may reach beyond
    // its advance width (a colon in a hinted outline font, the slant of italics), and
    // a label sized to its text must not lose it.
    RECT PaintRect() const override;

private:
    void FitToCaption();

    std::wstring caption_;
    const TFont& font_;
    COLORREF color_;
    bool autoSize_;
};

// Where a picture's renderings are stored. A PNG has one resource for each of 96 dots
// per inch, 1.5 times and twice that; an icon holds its sizes in one resource, and
// iconSize is its size at 96 dots per inch.
struct TPicture {
    int resource100 = 0;
    int resource150 = 0;
    int resource200 = 0;
    int iconSize = 0;
};

// A picture stored as a resource: a PNG (decoded by the system's imaging component,
// alpha kept) or an icon. The rendering nearest to the form's density is drawn at its
// natural size from the box's top-left corner and clipped to the box.
class TImage : public TGraphicControl {
public:
    enum class Kind { Png, Icon };
    TImage(TForm& owner, RECT bounds, Kind kind, TPicture picture);
    ~TImage() override;
    void Paint(HDC dc) const override;
    void ApplyDpi() override;
    SIZE PictureSize() const { return size_; }
    bool HasPicture() const { return bitmap_ != nullptr || icon_ != nullptr; }

private:
    void Load();
    void Free();

    Kind kind_;
    TPicture picture_;
    HBITMAP bitmap_ = nullptr; // premultiplied 32-bit top-down DIB
    HICON icon_ = nullptr;
    SIZE size_{};
};

// A 2-pixel lowered (etched) horizontal separator.
class TBevel : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    void Paint(HDC dc) const override;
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

class TButton : public TWinControl {
public:
    TButton(TForm& owner, RECT bounds, int tabOrder, const std::wstring& caption, const TFont& font,
            HWND parent = nullptr);
    void HandleCommand(WORD code) override;
};

class TCheckBox : public TWinControl {
public:
    TCheckBox(TForm& owner, RECT bounds, int tabOrder, const std::wstring& caption,
              const TFont& font, bool checked);
    bool Checked() const;
    // Changing the state from code acts like a click: OnClick runs when the state changes.
    void SetChecked(bool checked);
    void HandleCommand(WORD code) override;
};

class TEdit : public TWinControl {
public:
    TEdit(TForm& owner, RECT bounds, int tabOrder, const TFont& font);
};

// A pick-only drop-down list.
class TComboBox : public TWinControl {
public:
    TComboBox(TForm& owner, RECT bounds, int tabOrder, const TFont& font);
    void ApplyDpi() override;
    void AddItem(const std::wstring& text);
    int ItemCount() const;
    std::wstring Item(int index) const;
    int ItemIndex() const;
    void SetItemIndex(int index);

protected:
    // The window's height is that of the open list.
    RECT WindowRect() const override;

private:
    void SizeClosedBox();
};

class TProgressBar : public TWinControl {
public:
    TProgressBar(TForm& owner, RECT bounds, int tabOrder);
    int Max() const;
    void SetMax(int max);
    int Position() const;
    void SetPosition(int position);
};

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

// A list of small images of one size.
class TImageList {
public:
    TImageList(int width, int height, COLORREF backgroundColor);
    ~TImageList();
    TImageList(const TImageList&) = delete;
    TImageList& operator=(const TImageList&) = delete;
    HIMAGELIST Handle() const { return handle_; }
    int Count() const;
    int Width() const;
    // Appends a copy of the icon drawn at the list's size; returns its index, or -1.
    int AddIcon(HICON icon);
    // Empties the list and gives it another image size. The handle changes: whoever
    // shows the list must be given it again.
    void Recreate(int width, int height);

private:
    HIMAGELIST handle_;
    COLORREF backgroundColor_;
};

// A report-style list view: columns, grid lines, several rows selectable, full-row
// selection, small images, captions not editable in place, no sorting.
class TListView : public TWinControl {
public:
    TListView(TForm& owner, RECT bounds, int tabOrder, const TFont& font);
    // width: at 96 dots per inch.
    void AddColumn(const std::wstring& header, int width);
    int ColumnCount() const;
    void ApplyDpi() override;
    void SetSmallImages(const TImageList& images);

    int ItemCount() const;
    // Appends a row and returns its index.
    int AddItem(const std::wstring& caption, int imageIndex);
    std::wstring Caption(int index) const;
    int ImageIndex(int index) const;
    // subItem 1 is the second column, 2 the third.
    std::wstring SubItem(int index, int subItem) const;
    void SetSubItem(int index, int subItem, const std::wstring& text);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelectedCount() const;
    void DeleteItem(int index);
    void Clear();
    // The list view's own find-by-caption: whole text, letter case ignored. -1 if none.
    // It reads every row.
    int FindCaption(const std::wstring& caption) const;
    // Whether some row's caption equals the text as FindCaption compares them, answered
    // from an index of the captions in about the same time however long the list is. The
    // index follows the rows added and deleted through this class.
    bool HasCaption(const std::wstring& caption) const;

    // Stops the list from drawing itself while many rows change; it draws once when the
    // last guard goes.
    class TUpdateGuard {
    public:
        explicit TUpdateGuard(TListView& list);
        ~TUpdateGuard();
        TUpdateGuard(const TUpdateGuard&) = delete;
        TUpdateGuard& operator=(const TUpdateGuard&) = delete;

    private:
        TListView& list_;
    };

private:
    // The key under which a caption is counted: equal keys for the texts the list's own
    // find takes as equal (the system's case-insensitive sort key).
    static std::string CaptionKey(const std::wstring& caption);
    void CountCaption(const std::wstring& caption, int delta);

    std::unordered_map<std::string, int> captions_; // key -> rows with such a caption
    std::vector<int> columnWidths_;                 // at 96 dots per inch
    int updateDepth_ = 0;
};

} // namespace quill::ui
