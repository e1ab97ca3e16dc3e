#pragma once
// The layouts of the two windows: each window's client size and each control's place, in
// pixels at 96 dots per inch (the form scales them to its density), listed in the order the
// window creates its controls. The windows build their controls from these tables and the
// tests hold the live windows against them.

#include <windows.h>

#include <cstddef>
#include <optional>

namespace quill::app {

// The tab number of a control without a window of its own: it takes no part in the tab order.
inline constexpr int kNoTabOrder = -1;

template <typename Id> struct ControlPlace {
    Id id;
    const char* name; // the window's member that holds the control
    int left;         // in the client area of its parent: the form, or the control it stands on
    int top;
    int width;
    int height;
    // A windowed control's place in its parent's tab order (a control that takes no focus
    // keeps its place among the child windows all the same).
    int tabOrder = kNoTabOrder;
    std::optional<Id> parent{}; // the control it stands on; none when on the form itself

    constexpr RECT Box() const { return RECT{left, top, left + width, top + height}; }
};

template <typename Id, std::size_t N> struct WindowLayout {
    int clientWidth;
    int clientHeight;
    ControlPlace<Id> controls[N];

    constexpr const ControlPlace<Id>& operator[](Id id) const {
        return controls[static_cast<std::size_t>(id)];
    }
    static constexpr std::size_t size() { return N; }
    constexpr const ControlPlace<Id>* begin() const { return controls; }
    constexpr const ControlPlace<Id>* end() const { return controls + N; }

    // Whether every control is listed at the place its id gives, so that the ids index the
    // table and the table's order is the order of the ids.
    constexpr bool ListedByIds() const {
        for (std::size_t i = 0; i < N; ++i) {
            if (static_cast<std::size_t>(controls[i].id) != i) {
                return false;
            }
        }
        return true;
    }
};

// ---- The main window -------------------------------------------------------------------

// In creation order: the pictures, labels and bevel lines the form paints beneath the
// windowed controls, then the windowed controls.
enum class MainControl {
    Image1,
    Label1,
    Image2,
    Bevel1,
    Bevel2,
    Label2,
    Bevel3,
    Label3,
    Bevel4,
    Label4,
    Image3,
    btnConvert,
    ProgressBar1,
    Lv,
    btnAddFiles,
    btnStop,
    btnRemove,
    btnClearAll,
    edOutputDir,
    Button3,
    Button4,
    btnSettings,
    ComboBox1,
    lblTimeLeft,
    Count
};

// The labels size themselves to their captions: their width and height here are the design's
// and give way to the caption's. The three lower bevel lines run past the right edge.
inline constexpr WindowLayout<MainControl, static_cast<std::size_t>(MainControl::Count)>
    kMainWindowLayout{
        730,
        583,
        {
            {MainControl::Image1, "Image1", 0, 0, 730, 80},
            {MainControl::Label1, "Label1", 568, 27, 124, 13},
            {MainControl::Image2, "Image2", 485, 23, 61, 24},
            {MainControl::Bevel1, "Bevel1", 0, 80, 730, 2},
            {MainControl::Bevel2, "Bevel2", 0, 322, 734, 2},
            {MainControl::Label2, "Label2", 16, 339, 137, 13},
            {MainControl::Bevel3, "Bevel3", 0, 407, 734, 2},
            {MainControl::Label3, "Label3", 16, 421, 140, 13},
            {MainControl::Bevel4, "Bevel4", 0, 482, 734, 2},
            {MainControl::Label4, "Label4", 85, 54, 258, 13},
            {MainControl::Image3, "Image3", 17, 10, 57, 50},
            {MainControl::btnConvert, "btnConvert", 16, 540, 136, 28, 0},
            {MainControl::ProgressBar1, "ProgressBar1", 16, 499, 697, 28, 1},
            {MainControl::Lv, "Lv", 16, 99, 697, 161, 2},
            {MainControl::btnAddFiles, "btnAddFiles", 16, 275, 136, 28, 3},
            {MainControl::btnStop, "btnStop", 160, 540, 136, 28, 4},
            {MainControl::btnRemove, "btnRemove", 160, 275, 136, 28, 5},
            {MainControl::btnClearAll, "btnClearAll", 304, 275, 136, 28, 6},
            {MainControl::edOutputDir, "edOutputDir", 16, 361, 516, 28, 7},
            {MainControl::Button3, "Button3", 538, 361, 33, 28, 8},
            {MainControl::Button4, "Button4", 576, 361, 136, 28, 9},
            {MainControl::btnSettings, "btnSettings", 577, 540, 136, 28, 10},
            {MainControl::ComboBox1, "ComboBox1", 16, 442, 697, 21, 11},
            {MainControl::lblTimeLeft, "lblTimeLeft", 304, 540, 265, 28, 12},
        },
    };
static_assert(kMainWindowLayout.ListedByIds(), "the main window's table is out of order");

// ---- The settings window ---------------------------------------------------------------

enum class SettingsControl {
    Bevel2,
    Bevel1,
    CheckBox2,
    Panel1,
    btnOK,
    CheckBox1,
    CheckBox3,
    CheckBox4,
    CheckBox5,
    Count
};

inline constexpr WindowLayout<SettingsControl, static_cast<std::size_t>(SettingsControl::Count)>
    kSettingsWindowLayout{
        524,
        240,
        {
            {SettingsControl::Bevel2, "Bevel2", 0, 0, 524, 2},
            {SettingsControl::Bevel1, "Bevel1", 0, 182, 524, 2},
            {SettingsControl::CheckBox2, "CheckBox2", 24, 39, 479, 17, 0},
            {SettingsControl::Panel1, "Panel1", 0, 184, 524, 56, 1},
            {SettingsControl::btnOK, "btnOK", 24, 14, 108, 28, 0, SettingsControl::Panel1},
            {SettingsControl::CheckBox1, "CheckBox1", 24, 62, 479, 17, 2},
            {SettingsControl::CheckBox3, "CheckBox3", 24, 85, 479, 17, 3},
            {SettingsControl::CheckBox4, "CheckBox4", 24, 108, 479, 17, 4},
            {SettingsControl::CheckBox5, "CheckBox5", 24, 131, 479, 17, 5},
        },
    };
static_assert(kSettingsWindowLayout.ListedByIds(), "the settings window's table is out of order");

} // namespace quill::app
