// The settings window on the real windows: its layout at 96 and 144 dpi, the options restored
// from and stored into the registry, and its modal showing from the main window's Settings
// button (placement, keyboard, closing).
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quill;
using test::Box;

namespace {

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

DWORD ValueCount() {
    win::UniqueRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, test::kQuillmereSubKey, 0, KEY_READ, key.put()) !=
        ERROR_SUCCESS) {
        return 0;
    }
    DWORD values = 0;
    ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                       nullptr, nullptr, nullptr, nullptr);
    return values;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { test::DeleteQuillmereKey(); }
    void TearDown() override {
        windows_.reset();
        test::DeleteQuillmereKey();
    }

    void Start() {
        windows_ = std::make_unique<test::QuillmereWindows>();
        main().Show();
        ui::Application().ProcessMessages();
    }
    app::TForm1& main() const { return windows_->main(); }
    app::TFrmSettings& settings() const { return windows_->settings(); }

    // Presses Settings; while the window shows modally, runs the work from a timer inside
    // its loop. Fails the test if the window did not show, and closes it if the work left
    // it open. True when the window was still open after the work.
    bool WhileShown(const std::function<void()>& work) {
        bool leftOpen = false;
        test::TimerWork timer(50, [&] {
            EXPECT_TRUE(settings().Visible()) << "the settings window is not showing";
            work();
            ui::Application().ProcessMessages();
            if (settings().Visible()) {
                leftOpen = true;
                settings().Hide();
            }
        });
        test::Click(*main().btnSettings);
        EXPECT_TRUE(timer.Ran()) << "Settings returned before its window was shown";
        EXPECT_FALSE(settings().Visible());
        return leftOpen;
    }

    // Delivers a key to the focused control the way the keyboard does, and lets the
    // window's loop handle it.
    static void PressKey(WPARAM key) {
        test::PostKey(::GetFocus(), key);
        ui::Application().ProcessMessages();
    }

private:
    std::unique_ptr<test::QuillmereWindows> windows_;
};

} // namespace

// The settings window as the product defines it: its client size and each control's box at
// 96 dpi (OK's on the panel), with its tab number, in creation order. The tests write these
// figures here only: this holds the layout table to them, and the other tests hold the live
// window to the table.
TEST(SettingsWindowLayout, TheTableHoldsTheDesign) {
    test::ExpectLayoutIs(app::kSettingsWindowLayout, SIZE{524, 240},
                         {
                             {"Bevel2", Box(0, 0, 524, 2)},
                             {"Bevel1", Box(0, 182, 524, 2)},
                             {"CheckBox2", Box(24, 39, 479, 17), 0},
                             {"Panel1", Box(0, 184, 524, 56), 1},
                             {"btnOK", Box(24, 14, 108, 28), 0, "Panel1"},
                             {"CheckBox1", Box(24, 62, 479, 17), 2},
                             {"CheckBox3", Box(24, 85, 479, 17), 3},
                             {"CheckBox4", Box(24, 108, 479, 17), 4},
                             {"CheckBox5", Box(24, 131, 479, 17), 5},
                         });
}

TEST_F(SettingsTest, Layout) {
    Start();
    const app::TFrmSettings& s = settings();
    const HWND window = s.Handle();
    EXPECT_FALSE(s.Visible()) << "created hidden";
    EXPECT_EQ(test::WindowText(window), L"Settings");
    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, app::kSettingsWindowLayout.clientWidth);
    EXPECT_EQ(client.bottom, app::kSettingsWindowLayout.clientHeight);
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ(s.Color(), RGB(255, 255, 255));
    LOGFONTW font{};
    ::GetObjectW(s.Font().Handle(), sizeof(font), &font);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
    EXPECT_EQ(font.lfHeight, -11);

    // The window made the controls the table lists, in its order, where it puts them; they
    // keep apart and within the window.
    const std::map<std::string, const ui::TControl*> members = {
        {"Bevel2", s.Bevel2},       {"Bevel1", s.Bevel1},       {"CheckBox2", s.CheckBox2},
        {"Panel1", s.Panel1},       {"btnOK", s.btnOK},         {"CheckBox1", s.CheckBox1},
        {"CheckBox3", s.CheckBox3}, {"CheckBox4", s.CheckBox4}, {"CheckBox5", s.CheckBox5},
    };
    test::ExpectMadeInTableOrder(s, app::kSettingsWindowLayout, members);
    test::ExpectPlacedByLayout(s, app::kSettingsWindowLayout, 0);
    test::ExpectApartAndInside(s, app::kSettingsWindowLayout);

    struct Expected {
        const char* name;
        const ui::TWinControl* control;
        const wchar_t* text;
    };
    const Expected table[] = {
        {"CheckBox2", s.CheckBox2, L"Shutdown computer when done (requires admin privileges)"},
        {"Panel1", s.Panel1, L""},
        {"btnOK", s.btnOK, L"OK"},
        {"CheckBox1", s.CheckBox1, L"Play a sound when done"},
        {"CheckBox3", s.CheckBox3, L"Keep each video's date"},
        {"CheckBox4", s.CheckBox4, L"Prefer sound in my language when the file has it"},
        {"CheckBox5", s.CheckBox5,
         L"Burn in subtitles in my language when the sound is in another"},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(test::WindowText(e.control->Handle()), e.text);
        EXPECT_TRUE(e.control->Enabled());
    }
    EXPECT_EQ(s.Panel1->Color(), RGB(248, 248, 248));
    EXPECT_EQ(::GetWindowLongPtrW(s.btnOK->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON)
        << "OK is not the default button";
    for (const ui::TCheckBox* box :
         {s.CheckBox1, s.CheckBox2, s.CheckBox3, s.CheckBox4, s.CheckBox5}) {
        EXPECT_EQ(::GetWindowLongPtrW(box->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    }
}

// Told that it shows at 144 dpi (WM_DPICHANGED, as when moved to such a monitor) and back at
// 96: the window and every control stand where the table puts them at the density, apart and
// within the window, and each option's caption fits its box beside the check mark.
TEST_F(SettingsTest, LaidOutAt144DpiAndBackWithEveryCaptionInItsBox) {
    Start();
    app::TFrmSettings& s = settings();
    for (const int dpi : {144, 96}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        RECT suggested{};
        ::GetWindowRect(s.Handle(), &suggested);
        ::SendMessageW(s.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
        ASSERT_EQ(s.Dpi(), dpi);
        RECT client{};
        ::GetClientRect(s.Handle(), &client);
        EXPECT_EQ(client.right, test::ScaledForDpi(app::kSettingsWindowLayout.clientWidth, dpi));
        EXPECT_EQ(client.bottom, test::ScaledForDpi(app::kSettingsWindowLayout.clientHeight, dpi));
        test::ExpectPlacedByLayout(s, app::kSettingsWindowLayout, 1);
        test::ExpectApartAndInside(s, app::kSettingsWindowLayout);
        for (const ui::TCheckBox* box :
             {s.CheckBox2, s.CheckBox1, s.CheckBox3, s.CheckBox4, s.CheckBox5}) {
            const std::wstring caption = test::WindowText(box->Handle());
            SCOPED_TRACE(win::WideToUtf8(caption));
            const HDC dc = ::GetDC(box->Handle());
            const HGDIOBJ old = ::SelectObject(
                dc, reinterpret_cast<HFONT>(::SendMessageW(box->Handle(), WM_GETFONT, 0, 0)));
            SIZE text{};
            ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
            ::SelectObject(dc, old);
            ::ReleaseDC(box->Handle(), dc);
            // The check mark and the gap after it take some 20 pixels at 96 dpi.
            const RECT room = test::ClientRectOf(box->Handle());
            EXPECT_LE(text.cx + test::ScaledForDpi(20, dpi), room.right - room.left);
            EXPECT_LE(text.cy, room.bottom - room.top);
        }
    }
}

TEST_F(SettingsTest, PaintsWhiteWithAGreyPanel) {
    Start();
    app::TFrmSettings& s = settings();
    bool checked = false;
    WhileShown([&] {
        const HWND window = s.Handle();
        ::RedrawWindow(window, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const HDC dc = ::GetDC(window);
        // The window, the free part of each check box's line, and the panel.
        EXPECT_EQ(::GetPixel(dc, 300, 120) & 0xFFFFFF, RGB(255, 255, 255));
        EXPECT_EQ(::GetPixel(dc, 490, 47) & 0xFFFFFF, RGB(255, 255, 255))
            << "the shutdown option does not stand on white";
        EXPECT_EQ(::GetPixel(dc, 490, 70) & 0xFFFFFF, RGB(255, 255, 255))
            << "the sound option does not stand on white";
        EXPECT_EQ(::GetPixel(dc, 300, 220) & 0xFFFFFF, RGB(248, 248, 248));
        ::ReleaseDC(window, dc);
        checked = true;
        s.btnOK->Click();
    });
    EXPECT_TRUE(checked);
}

TEST_F(SettingsTest, FirstRunKeepsTheDesignStatesAndWritesNothing) {
    Start();
    EXPECT_TRUE(settings().CheckBox1->Checked()) << "the sound is on by default";
    EXPECT_FALSE(settings().CheckBox2->Checked()) << "switching off is off by default";
    EXPECT_TRUE(settings().CheckBox3->Checked()) << "keeping the dates is on by default";
    EXPECT_FALSE(settings().CheckBox4->Checked()) << "the sound in my language is off by default";
    EXPECT_FALSE(settings().CheckBox5->Checked()) << "subtitles in my language are off by default";
    EXPECT_TRUE(test::QuillmereKeyExists());
    EXPECT_EQ(ValueCount(), 0u) << "nothing may be written until an option changes";
}

TEST_F(SettingsTest, StoredOptionsAreRestoredAndRewrittenOnlyWhenTheyChangeABox) {
    // The values are stored as two-byte numbers, as another program might write them.
    // They read like four-byte ones, and a write-back shows as the four-byte form (the
    // registry keeps no trace of rewriting a value with the same bytes).
    struct Case {
        const char* what;
        const wchar_t* name;
        WORD stored;
        bool sound;
        bool switchOff;
        bool keepDate;
        bool mySound;
        bool mySubtitles;
        bool rewritten; // the restore changed the box, so its click handler wrote the value
        DWORD storedAfter;
    };
    const Case cases[] = {
        {"sound 0", L"CheckBox1", 0, false, false, true, false, false, true, 0},
        {"sound 1", L"CheckBox1", 1, true, false, true, false, false, false, 0},
        {"sound 2", L"CheckBox1", 2, true, false, true, false, false, false, 0},
        {"switch-off 0", L"CheckBox2", 0, true, false, true, false, false, false, 0},
        {"switch-off 1", L"CheckBox2", 1, true, true, true, false, false, true, 1},
        {"switch-off 2", L"CheckBox2", 2, true, true, true, false, false, true, 1},
        {"date 0", L"CheckBox3", 0, true, false, false, false, false, true, 0},
        {"date 1", L"CheckBox3", 1, true, false, true, false, false, false, 0},
        {"my sound 0", L"CheckBox4", 0, true, false, true, false, false, false, 0},
        {"my sound 1", L"CheckBox4", 1, true, false, true, true, false, true, 1},
        {"my subtitles 0", L"CheckBox5", 0, true, false, true, false, false, false, 0},
        {"my subtitles 3", L"CheckBox5", 3, true, false, true, false, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::DeleteQuillmereKey();
        test::Store(c.name, REG_DWORD, &c.stored, sizeof(c.stored));
        {
            const test::QuillmereWindows windows;
            EXPECT_EQ(windows.settings().CheckBox1->Checked(), c.sound);
            EXPECT_EQ(windows.settings().CheckBox2->Checked(), c.switchOff);
            EXPECT_EQ(windows.settings().CheckBox3->Checked(), c.keepDate);
            EXPECT_EQ(windows.settings().CheckBox4->Checked(), c.mySound);
            EXPECT_EQ(windows.settings().CheckBox5->Checked(), c.mySubtitles);
            // The options a row starts with are the boxes'.
            const app::BatchOptions options = windows.settings().Options();
            EXPECT_EQ(options.soundInMyLanguage, c.mySound);
            EXPECT_EQ(options.subtitlesInMyLanguage, c.mySubtitles);
        }
        const test::StoredValue after = test::ReadStored(c.name);
        EXPECT_EQ(after.type, DWORD{REG_DWORD});
        if (c.rewritten) {
            EXPECT_EQ(after.bytes, test::DwordBytes(c.storedAfter)) << "not written back";
        } else {
            EXPECT_EQ(after.bytes,
                      std::string(reinterpret_cast<const char*>(&c.stored), sizeof(c.stored)))
                << "written although the box kept its state";
        }
        EXPECT_EQ(ValueCount(), 1u) << "the other option was written";
    }
}

TEST_F(SettingsTest, AWrongTypedValueIsReportedAndTheRestoresAfterItAreSkipped) {
    struct Case {
        const char* what;
        const wchar_t* wrongName;
        std::wstring wrongText; // stored as REG_SZ
        const wchar_t* message;
        bool sound;
        bool switchOff;
    };
    const Case cases[] = {
        // The sound option fails first: the stored switch-off 1 is never read.
        {"sound as text 1", L"CheckBox1", L"1", L"Invalid data type for 'CheckBox1'", true, false},
        // Longer than four bytes: the read itself fails. The sound option, restored
        // before it, comes from its stored 0.
        {"switch-off as text True", L"CheckBox2", L"True", L"Failed to get data for 'CheckBox2'",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::DeleteQuillmereKey();
        test::StoreDword(L"CheckBox1", 0);
        test::StoreDword(L"CheckBox2", 1);
        test::StoreString(c.wrongName, c.wrongText);
        test::MessageBoxWatcher watcher;
        {
            const test::QuillmereWindows windows;
            EXPECT_TRUE(::IsWindow(windows.settings().Handle())) << "created all the same";
            EXPECT_EQ(windows.settings().CheckBox1->Checked(), c.sound);
            EXPECT_EQ(windows.settings().CheckBox2->Checked(), c.switchOff);
        }
        watcher.Stop();
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, L"Quillmere");
        EXPECT_EQ(boxes[0].icon, ::LoadIconW(nullptr, IDI_ERROR));
        EXPECT_EQ(test::ReadStored(c.wrongName).type, DWORD{REG_SZ}) << "left as it was";
    }
}

TEST_F(SettingsTest, AClickIsStoredAtOnce) {
    Start();
    app::TFrmSettings& s = settings();
    struct Step {
        ui::TCheckBox* box;
        const wchar_t* name;
        DWORD stored;
    };
    const Step steps[] = {
        {s.CheckBox2, L"CheckBox2", 1}, {s.CheckBox1, L"CheckBox1", 0},
        {s.CheckBox2, L"CheckBox2", 0}, {s.CheckBox1, L"CheckBox1", 1},
        {s.CheckBox3, L"CheckBox3", 0}, {s.CheckBox3, L"CheckBox3", 1},
        {s.CheckBox4, L"CheckBox4", 1}, {s.CheckBox5, L"CheckBox5", 1},
        {s.CheckBox4, L"CheckBox4", 0}, {s.CheckBox5, L"CheckBox5", 0},
    };
    for (const Step& step : steps) {
        test::Click(*step.box);
        EXPECT_EQ(step.box->Checked(), step.stored == 1);
        const app::BatchOptions options = s.Options();
        EXPECT_EQ(options.soundInMyLanguage, s.CheckBox4->Checked());
        EXPECT_EQ(options.subtitlesInMyLanguage, s.CheckBox5->Checked());
        const test::StoredValue value = test::ReadStored(step.name);
        EXPECT_EQ(value.type, DWORD{REG_DWORD});
        EXPECT_EQ(value.bytes, test::DwordBytes(step.stored));
    }
    // A change from code acts like a click; setting the same state does nothing.
    s.CheckBox2->SetChecked(true);
    EXPECT_EQ(test::ReadStored(L"CheckBox2").bytes, test::DwordBytes(1));
    test::DeleteQuillmereKey();
    s.CheckBox2->SetChecked(true);
    EXPECT_FALSE(test::ReadStored(L"CheckBox2").present());
}

TEST_F(SettingsTest, ShownModallyCentredOverTheMainWindowWhereverItIs) {
    Start();
    app::TForm1& f = main();
    app::TFrmSettings& s = settings();
    struct Case {
        POINT mainAt;
    };
    // The last one would put the settings window above and left of the desktop.
    const Case cases[] = {{{37, 51}}, {{400, 300}}, {{-300, -200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "main window at " << c.mainAt.x << ", " << c.mainAt.y);
        ::SetWindowPos(f.Handle(), nullptr, c.mainAt.x, c.mainAt.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT over{};
        ::GetWindowRect(f.Handle(), &over);
        RECT own{};
        ::GetWindowRect(s.Handle(), &own);
        const int width = own.right - own.left;
        const int height = own.bottom - own.top;
        const int left = std::max<int>(over.left + ((over.right - over.left) - width) / 2,
                                       ::GetSystemMetrics(SM_XVIRTUALSCREEN));
        const int top = std::max<int>(over.top + ((over.bottom - over.top) - height) / 2,
                                      ::GetSystemMetrics(SM_YVIRTUALSCREEN));
        const bool leftOpen = WhileShown([&] {
            RECT at{};
            ::GetWindowRect(s.Handle(), &at);
            EXPECT_EQ(at.left, left);
            EXPECT_EQ(at.top, top);
            EXPECT_FALSE(::IsWindowEnabled(f.Handle())) << "the main window must wait";
            EXPECT_TRUE(::IsWindowEnabled(s.Handle()));
            test::Click(*s.btnOK);
        });
        EXPECT_FALSE(leftOpen) << "OK did not close the window";
        EXPECT_TRUE(::IsWindowEnabled(f.Handle())) << "the main window is enabled again";
    }
}

TEST_F(SettingsTest, EscapeDoesNothingAndEnterPressesOkOnlyWhileOkHasTheFocus) {
    Start();
    app::TFrmSettings& s = settings();
    const bool leftOpen = WhileShown([&] {
        ASSERT_TRUE(::SetForegroundWindow(s.Handle()) || ::GetForegroundWindow() == s.Handle());
        s.CheckBox2->SetFocus();
        ASSERT_EQ(::GetFocus(), s.CheckBox2->Handle());
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(s.Visible()) << "Escape closed the window";
        PressKey(VK_RETURN);
        EXPECT_TRUE(s.Visible()) << "Enter on a check box closed the window";
        EXPECT_FALSE(s.CheckBox2->Checked()) << "Enter changed the option";

        // Tab order: the shutdown option, OK, the sound option, the dates option, the two
        // language options, and round again.
        PressKey(VK_TAB);
        EXPECT_EQ(::GetFocus(), s.btnOK->Handle());
        PressKey(VK_TAB);
        EXPECT_EQ(::GetFocus(), s.CheckBox1->Handle());
        PressKey(VK_TAB);
        EXPECT_EQ(::GetFocus(), s.CheckBox3->Handle());
        PressKey(VK_TAB);
        EXPECT_EQ(::GetFocus(), s.CheckBox4->Handle());
        PressKey(VK_TAB);
        EXPECT_EQ(::GetFocus(), s.CheckBox5->Handle());
        PressKey(VK_TAB);
        EXPECT_EQ(::GetFocus(), s.CheckBox2->Handle());
        PressKey(VK_TAB);
        ASSERT_EQ(::GetFocus(), s.btnOK->Handle());
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(s.Visible()) << "Escape closed the window";
        PressKey(VK_RETURN);
        EXPECT_FALSE(s.Visible()) << "Enter on OK did not close the window";
    });
    EXPECT_FALSE(leftOpen);

    // Also when OK got the focus otherwise than by the Tab key, which here marks the
    // focused button as the default one: undo that mark first.
    EXPECT_FALSE(WhileShown([&] {
        ASSERT_TRUE(::SetForegroundWindow(s.Handle()) || ::GetForegroundWindow() == s.Handle());
        ::SendMessageW(s.btnOK->Handle(), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        s.btnOK->SetFocus();
        ASSERT_EQ(::GetFocus(), s.btnOK->Handle());
        PressKey(VK_RETURN);
        EXPECT_FALSE(s.Visible()) << "Enter on OK did not close the window";
    }));
}

TEST_F(SettingsTest, TheSpaceBarTicksAnOptionAndTheCloseBoxKeepsTheChange) {
    Start();
    app::TFrmSettings& s = settings();
    const bool leftOpen = WhileShown([&] {
        ASSERT_TRUE(::SetForegroundWindow(s.Handle()) || ::GetForegroundWindow() == s.Handle());
        s.CheckBox2->SetFocus();
        PressKey(VK_SPACE);
        EXPECT_TRUE(s.CheckBox2->Checked());
        EXPECT_EQ(test::ReadStored(L"CheckBox2").bytes, test::DwordBytes(1))
            << "not stored the moment it changed";
        ::PostMessageW(s.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        ui::Application().ProcessMessages();
        EXPECT_FALSE(s.Visible()) << "the close box did not close the window";
    });
    EXPECT_FALSE(leftOpen);
    EXPECT_TRUE(s.CheckBox2->Checked()) << "closing undid the change";
    EXPECT_EQ(test::ReadStored(L"CheckBox2").bytes, test::DwordBytes(1));
    EXPECT_FALSE(ui::Application().Terminated()) << "closing the settings ended the application";
    EXPECT_FALSE(main().Run().ClosingRequested)
        << "the settings' close box is not the main window's";

    // Shown again, the window has the changed option and closes with OK as before.
    EXPECT_FALSE(WhileShown([&] {
        EXPECT_TRUE(s.CheckBox2->Checked());
        test::Click(*s.btnOK);
    }));
}

TEST_F(SettingsTest, OpensWithTheFocusOnTheFirstOptionThenWhereItWasLeft) {
    Start();
    app::TFrmSettings& s = settings();
    EXPECT_FALSE(WhileShown([&] {
        EXPECT_EQ(::GetActiveWindow(), s.Handle());
        EXPECT_EQ(::GetFocus(), s.CheckBox2->Handle());
        // The space bar acts on the first option at once.
        PressKey(VK_SPACE);
        EXPECT_TRUE(s.CheckBox2->Checked());
        PressKey(VK_TAB);
        PressKey(VK_TAB);
        EXPECT_EQ(::GetFocus(), s.CheckBox1->Handle());
        s.Hide();
    }));
    EXPECT_EQ(::GetActiveWindow(), main().Handle());
    // Clicking Settings put the focus on it; it comes back there.
    EXPECT_EQ(::GetFocus(), main().btnSettings->Handle());
    EXPECT_FALSE(WhileShown([&] {
        EXPECT_EQ(::GetFocus(), s.CheckBox1->Handle()) << "not where it was left";
        s.Hide();
    }));
}
