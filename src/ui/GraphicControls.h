#pragma once
// Labels, pictures and bevel lines: controls without a window of their own, painted by
// their form.

#include "ui/Controls.h"

#include <string>

namespace quill::ui {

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

// A picture stored as a resource: a PNG (decoded by core/Png, alpha kept, without the
// system's imaging component) or an icon. The rendering nearest to the form's density is drawn at
// its natural size from the box's top-left corner and clipped to the box.
class TImage : public TGraphicControl {
public:
    enum class Kind { Png, Icon };
    TImage(TForm& owner, RECT bounds, Kind kind, TPicture picture);
    void Paint(HDC dc) const override;
    void ApplyDpi() override;
    SIZE PictureSize() const { return size_; }
    bool HasPicture() const { return bitmap_ || icon_; }

private:
    void Load();
    void Free();

    Kind kind_;
    TPicture picture_;
    win::UniqueBitmap bitmap_; // premultiplied 32-bit top-down DIB
    win::UniqueIcon icon_;
    SIZE size_{};
};

// A 2-pixel lowered (etched) horizontal separator.
class TBevel : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    void Paint(HDC dc) const override;
};

} // namespace quill::ui
