// The completion step at the end of a real batch, with the stand-in encoder of tests/support
// in "ffmpeg\" beside this program: whatever ended the batch, it runs once, and the options
// are read when the batch ends, not when it starts. Nothing is switched off and nothing is
// played (see CompletionRecorder.h).

#include "tests/support/EngineTestSupport.h"

#include "CompletionRecorder.h"
#include "WindowTestSupport.h"

#include "win/uFunctions.h"

#include <gtest/gtest.h>

#include <string>

using namespace quill;
using namespace quill::test;

namespace {

// Whether an encoder was still running when the switch-off request was made.
bool encoderRunningAtSwitchOff = false;

BOOL WINAPI RecordSwitchOffWithEncoder(UINT flags, DWORD reason) {
    encoderRunningAtSwitchOff = !ProcessesOf(EncoderImage()).empty();
    return RecordSwitchOff(flags, reason);
}

// The engine tests' windows with both options on, both requests recorded and a sound file
// beside this program. The stored options are put back as they were.
class EngineCompletionTest : public EngineTest {
protected:
    void SetUp() override {
        savedSound_ = ReadStored(L"CheckBox1");
        savedSwitchOff_ = ReadStored(L"CheckBox2");
        keyExisted_ = QuillmereKeyExists();
        EngineTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(sound_.Patched()) << "this program does not import PlaySoundW";
        previousExit_ = win::SetExitWindowsExFunction(&RecordSwitchOffWithEncoder);
        settings->CheckBox1->SetChecked(true);
        SetCompletionSoundFile(true);
        Actions().clear();
    }

    void TearDown() override {
        if (previousExit_ != nullptr) {
            win::SetExitWindowsExFunction(previousExit_);
        }
        SetCompletionSoundFile(false);
        EngineTest::TearDown();
        RestoreStored(L"CheckBox1", savedSound_);
        RestoreStored(L"CheckBox2", savedSwitchOff_);
        if (!keyExisted_) {
            DeleteQuillmereKey();
        }
    }

    // Checks the recorded requests: these kinds, each as the completion step makes it,
    // and all of them before the buttons came back.
    static void ExpectRequests(const Kinds& expected) {
        EXPECT_EQ(ActionKinds(), expected);
        for (const Action& action : Actions()) {
            if (action.kind == Action::SwitchOff) {
                EXPECT_EQ(action.flags, 12u) << "power off, forced";
                EXPECT_EQ(action.reason, 0u);
            } else {
                EXPECT_EQ(action.sound, CompletionSoundPath());
                EXPECT_EQ(action.flags, 0u);
            }
            EXPECT_FALSE(action.buttonsIdle) << "the buttons came back first";
        }
    }

private:
    static void RestoreStored(const wchar_t* name, const StoredValue& value) {
        if (value.present()) {
            Store(name, value.type, value.bytes.data(), static_cast<DWORD>(value.bytes.size()));
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kQuillmereSubKey, name);
        }
    }

    SoundPatch sound_;
    win::ExitWindowsExFunction previousExit_ = nullptr;
    StoredValue savedSound_;
    StoredValue savedSwitchOff_;
    bool keyExisted_ = false;
};

const std::string kQuickRun = "scenario=convert\nrun_ms=200\noutput_bytes=6000\n";

} // namespace

// A batch ended by Stop asks for what a batch that converted every row asks for, once, after
// the stopped encoder has ended and before the buttons come back.
TEST_F(EngineCompletionTest, AStoppedBatchActsOnceAsAFinishedOneDoes) {
    struct Case {
        const char* what;
        std::string firstRow;
        bool stop;
        const wchar_t* firstStatus;
        const wchar_t* secondStatus;
    };
    const Case cases[] = {
        {"every row converted", kQuickRun, false, L"Converted", L"Converted"},
        {"stopped in the first row", "scenario=hang\nduration=01:02:03.99\n", true, L"Stopped",
         L"Ready..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Actions().clear();
        encoderRunningAtSwitchOff = true;
        form1->Lv->Clear();
        Queue(Source(L"first.avi", c.firstRow));
        Queue(Source(L"second.avi", kQuickRun));
        bool stopped = false;
        size_t requestsAtStop = 0;
        Ticker stopper(100, [&] {
            // The hanging encoder's one progress record reads 00:00:10.52.
            if (!c.stop || Status(0) != L"Converting..." || form1->ProgressBar1->Position() != 10) {
                return false;
            }
            Click(form1->btnStop);
            requestsAtStop = Actions().size();
            stopped = true;
            return true;
        });
        Convert();
        stopper.Stop();

        EXPECT_EQ(stopped, c.stop);
        EXPECT_EQ(requestsAtStop, 0u) << "Stop itself asks for nothing";
        EXPECT_EQ(Status(0), c.firstStatus);
        EXPECT_EQ(Status(1), c.secondStatus);
        ExpectRequests({Action::SwitchOff, Action::Sound});
        EXPECT_EQ(Buttons(), kIdle);
        EXPECT_FALSE(encoderRunningAtSwitchOff) << "asked while the encoder still ran";
    }
}

// The options are read when the batch ends: a change made while a row converts, in code
// as the settings window does it or by a click in the settings window shown during the
// batch, decides.
TEST_F(EngineCompletionTest, TheSwitchOffOptionAtTheEndOfTheBatchDecides) {
    enum How { ByCode, InSettingsWindow };
    struct Case {
        const char* what;
        bool atStart;
        How how;
        bool atEnd;
        Kinds expected;
    };
    const Case cases[] = {
        {"off at the start, on during the run",
         false,
         ByCode,
         true,
         {Action::SwitchOff, Action::Sound}},
        {"on at the start, off during the run", true, ByCode, false, {Action::Sound}},
        {"off at the start, ticked in the settings window during the run",
         false,
         InSettingsWindow,
         true,
         {Action::SwitchOff, Action::Sound}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings->CheckBox2->SetChecked(c.atStart);
        Actions().clear();
        form1->Lv->Clear();
        Queue(Source(L"slow.avi", "scenario=convert\nrun_ms=1500\n"));
        bool changedDuringRun = false;
        bool windowShown = false;
        Ticker changer(100, [&] {
            if (Status(0) != L"Converting...") {
                return false;
            }
            changedDuringRun = Actions().empty() && !form1->btnConvert->Enabled();
            if (c.how == ByCode) {
                settings->CheckBox2->SetChecked(c.atEnd);
                return true;
            }
            // Settings shows its window modally inside the batch; a click in it ticks the
            // option and OK closes it.
            TimerWork inWindow(50, [&] {
                windowShown = settings->Visible();
                test::Click(*settings->CheckBox2);
                test::Click(*settings->btnOK);
            });
            Click(form1->btnSettings);
            return true;
        });
        Convert();
        changer.Stop();

        ASSERT_TRUE(changedDuringRun);
        if (c.how == InSettingsWindow) {
            EXPECT_TRUE(windowShown);
            EXPECT_FALSE(settings->Visible());
        }
        EXPECT_EQ(settings->CheckBox2->Checked(), c.atEnd);
        EXPECT_EQ(Status(0), L"Converted") << "the row ran on";
        ExpectRequests(c.expected);
        EXPECT_EQ(Buttons(), kIdle);
    }
}
