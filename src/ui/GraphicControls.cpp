#include "ui/GraphicControls.h"

#include "ui/Form.h"

#include "core/Png.h"

#include <cstring>
#include <optional>

namespace quill::ui {

namespace {

// Decodes a PNG stored as RCDATA into a premultiplied 32-bit top-down DIB section, with our
// own small decoder: the system's imaging component would load itself, COM's automation
// library and the property system into the program for three small pictures.
win::UniqueBitmap LoadPngResource(int resourceId, SIZE& size) {
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(resourceId), RT_RCDATA);
    const HGLOBAL data = info ? LoadResource(module, info) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (bytes == nullptr) {
        return {};
    }
    const std::optional<PremultipliedImage> image =
        DecodePng(static_cast<const std::uint8_t*>(bytes), SizeofResource(module, info));
    if (!image) {
        return {};
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = image->width;
    bmi.bmiHeader.biHeight = -image->height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    win::UniqueBitmap bitmap(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) {
        return {};
    }
    std::memcpy(bits, image->bgra.data(), image->bgra.size());
    size = SIZE{image->width, image->height};
    return bitmap;
}

} // namespace

TLabel::TLabel(TForm& owner, RECT bounds, std::wstring caption, const TFont& font, COLORREF color,
               bool autoSize)
    : TGraphicControl(owner, bounds), caption_(std::move(caption)), font_(font), color_(color),
      autoSize_(autoSize) {
    FitToCaption();
}

void TLabel::ApplyDpi() {
    TGraphicControl::ApplyDpi();
    FitToCaption();
}

void TLabel::FitToCaption() {
    if (autoSize_) {
        const HDC dc = GetDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, font_.Handle());
        SIZE extent{};
        GetTextExtentPoint32W(dc, caption_.c_str(), static_cast<int>(caption_.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        bounds_.right = bounds_.left + extent.cx;
        bounds_.bottom = bounds_.top + extent.cy;
    }
}

RECT TLabel::PaintRect() const {
    constexpr int kOverhang = 3;
    RECT rect = bounds_;
    rect.right += owner_.Scale(kOverhang);
    return rect;
}

void TLabel::Paint(HDC dc) const {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : color_);
    const HGDIOBJ old = SelectObject(dc, font_.Handle());
    // The form clips to PaintRect(); DrawText itself would cut at the box.
    RECT box = bounds_;
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &box,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SelectObject(dc, old);
}

TImage::TImage(TForm& owner, RECT bounds, Kind kind, TPicture picture)
    : TGraphicControl(owner, bounds), kind_(kind), picture_(picture) {
    Load();
}

void TImage::ApplyDpi() {
    TGraphicControl::ApplyDpi();
    Free();
    Load();
}

void TImage::Free() {
    bitmap_.reset();
    icon_.reset();
    size_ = SIZE{};
}

void TImage::Load() {
    // The rendering nearest to the density; halfway, the smaller one, which fits the box.
    const int dpi = owner_.Dpi();
    const int step = dpi <= 120 ? 0 : (dpi <= 168 ? 1 : 2);
    if (kind_ == Kind::Png) {
        const int ids[] = {picture_.resource100, picture_.resource150, picture_.resource200};
        int id = ids[step];
        for (int i = step; id == 0 && i > 0; --i) {
            id = ids[i - 1];
        }
        bitmap_ = LoadPngResource(id, size_);
        return;
    }
    const int size = picture_.iconSize * (2 + step) / 2;
    icon_.reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                              MAKEINTRESOURCEW(picture_.resource100), IMAGE_ICON,
                                              size, size, 0)));
    ICONINFO info{};
    if (icon_ && GetIconInfo(icon_.get(), &info)) {
        // The icon's bitmaps are copies made for us.
        const win::UniqueBitmap color(info.hbmColor);
        const win::UniqueBitmap mask(info.hbmMask);
        BITMAP bm{};
        GetObjectW(color ? color.get() : mask.get(), sizeof(bm), &bm);
        size_ = SIZE{bm.bmWidth, color ? bm.bmHeight : bm.bmHeight / 2};
    }
}

void TImage::Paint(HDC dc) const {
    if (icon_) {
        DrawIconEx(dc, bounds_.left, bounds_.top, icon_.get(), size_.cx, size_.cy, 0, nullptr,
                   DI_NORMAL);
        return;
    }
    if (!bitmap_) {
        return;
    }
    const win::UniqueMemoryDC memory(CreateCompatibleDC(dc));
    const HGDIOBJ old = SelectObject(memory.get(), bitmap_.get());
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // GDI's own entry point: the same routine as msimg32's AlphaBlend, without that DLL.
    GdiAlphaBlend(dc, bounds_.left, bounds_.top, size_.cx, size_.cy, memory.get(), 0, 0, size_.cx,
                  size_.cy, blend);
    SelectObject(memory.get(), old);
}

void TBevel::Paint(HDC dc) const {
    RECT line = bounds_;
    const int thickness = Height() / 2;
    if (thickness <= 1) {
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    // At higher densities the two lines of the etch grow with the bevel.
    RECT shadow{line.left, line.top, line.right, line.top + thickness};
    RECT light{line.left, line.top + thickness, line.right, line.top + 2 * thickness};
    FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
    FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

} // namespace quill::ui
