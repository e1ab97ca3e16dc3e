#include "ui/Controls.h"

#include "ui/Form.h"
#include "win/Dpi.h"

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <stdexcept>

namespace quill::ui {

namespace {

constexpr wchar_t kControlProperty[] = L"QuillmereControl";
constexpr wchar_t kPanelClass[] = L"QuillmerePanel";

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

int NextControlId() {
    static int next = 100; // clear of IDOK and IDCANCEL, which dialog keys send
    return next++;
}

// A COM interface pointer released when it goes out of scope.
template <typename T> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_ != nullptr) {
            p_->Release();
        }
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** Put() { return &p_; }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }

private:
    T* p_ = nullptr;
};

// Decodes a PNG stored as RCDATA into a premultiplied 32-bit top-down DIB section.
HBITMAP LoadPngResource(int resourceId, SIZE& size) {
    const HRSRC info = FindResourceW(Instance(), MAKEINTRESOURCEW(resourceId), RT_RCDATA);
    const HGLOBAL data = info ? LoadResource(Instance(), info) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (bytes == nullptr) {
        return nullptr;
    }
    ComPtr<IStream> stream;
    *stream.Put() =
        SHCreateMemStream(static_cast<const BYTE*>(bytes), SizeofResource(Instance(), info));
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    if (stream.Get() == nullptr ||
        FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Put()))) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                                decoder.Put())) ||
        FAILED(decoder->GetFrame(0, frame.Put())) ||
        FAILED(factory->CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return nullptr;
    }
    UINT width = 0;
    UINT height = 0;
    converter->GetSize(&width, &height);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = static_cast<LONG>(width);
    bmi.bmiHeader.biHeight = -static_cast<LONG>(height);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        return nullptr;
    }
    if (FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                     static_cast<BYTE*>(bits)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    size = SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
    return bitmap;
}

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

// ---- TFont --------------------------------------------------------------------------

TFont::TFont(const wchar_t* face, int pixelHeight, bool bold, bool underline, int dpi)
    : face_(face), pixelHeight_(pixelHeight), bold_(bold), underline_(underline) {
    SetDpi(dpi);
}

TFont::~TFont() {
    if (handle_ != nullptr) {
        DeleteObject(handle_);
    }
}

void TFont::SetDpi(int dpi) {
    const HFONT font = CreateFontW(-win::ScaleForDpi(pixelHeight_, dpi), 0, 0, 0,
                                   bold_ ? FW_BOLD : FW_NORMAL, FALSE, underline_ ? TRUE : FALSE,
                                   FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face_.c_str());
    if (font == nullptr) {
        return; // the old one is better than none
    }
    if (handle_ != nullptr) {
        DeleteObject(handle_);
    }
    handle_ = font;
}

// ---- TControl -----------------------------------------------------------------------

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

// ---- Graphic controls ---------------------------------------------------------------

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

TImage::~TImage() {
    Free();
}

void TImage::ApplyDpi() {
    TGraphicControl::ApplyDpi();
    Free();
    Load();
}

void TImage::Free() {
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
        bitmap_ = nullptr;
    }
    if (icon_ != nullptr) {
        DestroyIcon(icon_);
        icon_ = nullptr;
    }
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
    icon_ = static_cast<HICON>(
        LoadImageW(Instance(), MAKEINTRESOURCEW(picture_.resource100), IMAGE_ICON, size, size, 0));
    ICONINFO info{};
    if (icon_ != nullptr && GetIconInfo(icon_, &info)) {
        BITMAP bm{};
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
        size_ = SIZE{bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
        if (info.hbmColor) {
            DeleteObject(info.hbmColor);
        }
        if (info.hbmMask) {
            DeleteObject(info.hbmMask);
        }
    }
}

void TImage::Paint(HDC dc) const {
    if (icon_ != nullptr) {
        DrawIconEx(dc, bounds_.left, bounds_.top, icon_, size_.cx, size_.cy, 0, nullptr, DI_NORMAL);
        return;
    }
    if (bitmap_ == nullptr) {
        return;
    }
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, bitmap_);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, bounds_.left, bounds_.top, size_.cx, size_.cy, memory, 0, 0, size_.cx, size_.cy,
               blend);
    SelectObject(memory, old);
    DeleteDC(memory);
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

// ---- TWinControl --------------------------------------------------------------------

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
                              Instance(), nullptr);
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

// ---- Buttons and check boxes --------------------------------------------------------

TButton::TButton(TForm& owner, RECT bounds, int tabOrder, const std::wstring& caption,
                 const TFont& font, HWND parent)
    : TWinControl(owner, bounds, tabOrder) {
    CreateHandle(WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, caption, parent, font);
}

void TButton::HandleCommand(WORD code) {
    if (code == BN_CLICKED) {
        Click();
    }
}

TCheckBox::TCheckBox(TForm& owner, RECT bounds, int tabOrder, const std::wstring& caption,
                     const TFont& font, bool checked)
    : TWinControl(owner, bounds, tabOrder) {
    CreateHandle(WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP, 0, caption, nullptr, font);
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::Checked() const {
    return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
    if (checked == Checked()) {
        return;
    }
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    Click();
}

void TCheckBox::HandleCommand(WORD code) {
    if (code == BN_CLICKED) {
        Click();
    }
}

// ---- Edit box, drop-down list, progress bar, panel ----------------------------------

TEdit::TEdit(TForm& owner, RECT bounds, int tabOrder, const TFont& font)
    : TWinControl(owner, bounds, tabOrder) {
    CreateHandle(WC_EDITW, ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP, WS_EX_CLIENTEDGE, L"", nullptr,
                 font);
}

TComboBox::TComboBox(TForm& owner, RECT bounds, int tabOrder, const TFont& font)
    : TWinControl(owner, bounds, tabOrder) {
    CreateHandle(WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, L"", nullptr, font);
    SizeClosedBox();
}

RECT TComboBox::WindowRect() const {
    constexpr int kOpenHeight = 200;
    return RECT{bounds_.left, bounds_.top, bounds_.right, bounds_.top + owner_.Scale(kOpenHeight)};
}

void TComboBox::SizeClosedBox() {
    // The closed box is sized by its item height (within a 3-pixel edge above and below)
    // so that it stands as high as the layout asks.
    SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Height() - 6);
}

void TComboBox::ApplyDpi() {
    TWinControl::ApplyDpi();
    SizeClosedBox();
}

void TComboBox::AddItem(const std::wstring& text) {
    SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int TComboBox::ItemCount() const {
    return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0));
}

std::wstring TComboBox::Item(int index) const {
    const LRESULT length = SendMessageW(Handle(), CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) {
        return {};
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(Handle(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

int TComboBox::ItemIndex() const {
    return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
    SendMessageW(Handle(), CB_SETCURSEL, index, 0);
}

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

TPanel::TPanel(TForm& owner, RECT bounds, int tabOrder, COLORREF color, const TFont& font)
    : TWinControl(owner, bounds, tabOrder), color_(color), brush_(CreateSolidBrush(color)) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = &PanelWndProc;
    cls.hInstance = Instance();
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.lpszClassName = kPanelClass;
    RegisterClassExW(&cls); // fails harmlessly once registered
    CreateHandle(kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, L"", nullptr, font);
}

TPanel::~TPanel() {
    DeleteObject(brush_);
}

// ---- Image list ---------------------------------------------------------------------

TImageList::TImageList(int width, int height, COLORREF backgroundColor)
    : handle_(ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 0, 8)),
      backgroundColor_(backgroundColor) {
    if (handle_ == nullptr) {
        throw std::runtime_error("Cannot create an image list");
    }
    ImageList_SetBkColor(handle_, backgroundColor);
}

void TImageList::Recreate(int width, int height) {
    const HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 0, 8);
    if (list == nullptr) {
        throw std::runtime_error("Cannot create an image list");
    }
    ImageList_SetBkColor(list, backgroundColor_);
    ImageList_Destroy(handle_);
    handle_ = list;
}

int TImageList::Width() const {
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(handle_, &width, &height);
    return width;
}

TImageList::~TImageList() {
    ImageList_Destroy(handle_);
}

int TImageList::Count() const {
    return ImageList_GetImageCount(handle_);
}

int TImageList::AddIcon(HICON icon) {
    return ImageList_AddIcon(handle_, icon);
}

// ---- List view ----------------------------------------------------------------------

TListView::TListView(TForm& owner, RECT bounds, int tabOrder, const TFont& font)
    : TWinControl(owner, bounds, tabOrder) {
    CreateHandle(WC_LISTVIEWW, LVS_REPORT | LVS_SHAREIMAGELISTS | WS_TABSTOP, WS_EX_CLIENTEDGE, L"",
                 nullptr, font);
    SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

void TListView::AddColumn(const std::wstring& header, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(header.c_str());
    column.cx = owner_.Scale(width);
    column.iSubItem = ColumnCount();
    SendMessageW(Handle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(column.iSubItem),
                 reinterpret_cast<LPARAM>(&column));
    columnWidths_.push_back(width);
}

void TListView::ApplyDpi() {
    TWinControl::ApplyDpi();
    for (size_t i = 0; i < columnWidths_.size(); ++i) {
        SendMessageW(Handle(), LVM_SETCOLUMNWIDTH, i,
                     MAKELPARAM(owner_.Scale(columnWidths_[i]), 0));
    }
}

int TListView::ColumnCount() const {
    const auto header = reinterpret_cast<HWND>(SendMessageW(Handle(), LVM_GETHEADER, 0, 0));
    return header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

void TListView::SetSmallImages(const TImageList& images) {
    SendMessageW(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(images.Handle()));
}

int TListView::ItemCount() const {
    return static_cast<int>(SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0));
}

int TListView::AddItem(const std::wstring& caption, int imageIndex) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = ItemCount();
    item.pszText = const_cast<wchar_t*>(caption.c_str());
    item.iImage = imageIndex;
    const int row = static_cast<int>(
        SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (row != -1) {
        CountCaption(caption, +1);
    }
    return row;
}

std::wstring TListView::Caption(int index) const {
    return SubItem(index, 0);
}

int TListView::ImageIndex(int index) const {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    SendMessageW(Handle(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

std::wstring TListView::SubItem(int index, int subItem) const {
    // Grow the buffer until the text fits: paths may be long.
    for (size_t capacity = 512;; capacity *= 2) {
        std::wstring text(capacity, L'\0');
        LVITEMW item{};
        item.iSubItem = subItem;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(capacity);
        const auto length =
            static_cast<size_t>(SendMessageW(Handle(), LVM_GETITEMTEXTW, static_cast<WPARAM>(index),
                                             reinterpret_cast<LPARAM>(&item)));
        if (length + 1 < capacity || capacity >= 65536) {
            text.resize(length);
            return text;
        }
    }
}

void TListView::SetSubItem(int index, int subItem, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(Handle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

bool TListView::Selected(int index) const {
    return (SendMessageW(Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_SELECTED) &
            LVIS_SELECTED) != 0;
}

void TListView::SetSelected(int index, bool selected) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

int TListView::SelectedCount() const {
    return static_cast<int>(SendMessageW(Handle(), LVM_GETSELECTEDCOUNT, 0, 0));
}

void TListView::DeleteItem(int index) {
    const std::wstring caption = Caption(index);
    if (SendMessageW(Handle(), LVM_DELETEITEM, static_cast<WPARAM>(index), 0)) {
        CountCaption(caption, -1);
    }
}

void TListView::Clear() {
    SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0);
    captions_.clear();
}

int TListView::FindCaption(const std::wstring& caption) const {
    LVFINDINFOW find{};
    find.flags = LVFI_STRING | LVFI_WRAP;
    find.psz = caption.c_str();
    return static_cast<int>(SendMessageW(Handle(), LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(&find)));
}

bool TListView::HasCaption(const std::wstring& caption) const {
    return captions_.count(CaptionKey(caption)) != 0;
}

std::string TListView::CaptionKey(const std::wstring& caption) {
    // The find compares as lstrcmpiW does: the thread's locale, letter case ignored. Two
    // texts compare equal there exactly when their sort keys under the same rule match.
    constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
    const LCID locale = GetThreadLocale();
    const int length = static_cast<int>(caption.size());
    const int size = LCMapStringW(locale, kFlags, caption.c_str(), length, nullptr, 0);
    std::string key(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        LCMapStringW(locale, kFlags, caption.c_str(), length, reinterpret_cast<LPWSTR>(key.data()),
                     size);
    }
    return key;
}

void TListView::CountCaption(const std::wstring& caption, int delta) {
    const std::string key = CaptionKey(caption);
    const int count = (captions_[key] += delta);
    if (count <= 0) {
        captions_.erase(key);
    }
}

TListView::TUpdateGuard::TUpdateGuard(TListView& list) : list_(list) {
    if (list_.updateDepth_++ == 0) {
        SendMessageW(list_.Handle(), WM_SETREDRAW, FALSE, 0);
    }
}

TListView::TUpdateGuard::~TUpdateGuard() {
    if (--list_.updateDepth_ == 0) {
        SendMessageW(list_.Handle(), WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list_.Handle(), nullptr, TRUE);
    }
}

} // namespace quill::ui
