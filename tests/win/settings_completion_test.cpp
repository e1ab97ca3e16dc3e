// The completion step: the switch-off request and the sound that the settings window's
// options ask for when a batch has ended, their order and when they happen. Nothing is
// switched off and nothing is played: the switch-off request goes to a recorder through
// the ExitWindowsEx seam, and this program's import of PlaySoundW is pointed at another.
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include "win/uFunctions.h"

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <cstring>
#include <string>
#include <vector>

using namespace quill;

namespace {

// Points one imported function of this program at a replacement for the life of the
// object. The application's code is linked into the program and calls through it.
class ImportPatch {
public:
    ImportPatch(const char* dll, const char* function, const void* replacement) {
        auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports =
            nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* entry =
                 reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             imports.VirtualAddress != 0 && entry->Name != 0 && slot_ == nullptr; ++entry) {
            if (::lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) {
                continue;
            }
            const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
                base +
                (entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk));
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
            for (; names->u1.AddressOfData != 0; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                    continue;
                }
                const auto* byName =
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                    slot_ = &slots->u1.Function;
                    break;
                }
            }
        }
        if (slot_ != nullptr) {
            original_ = *slot_;
            Write(reinterpret_cast<ULONG_PTR>(replacement));
        }
    }
    ~ImportPatch() {
        if (slot_ != nullptr) {
            Write(original_);
        }
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;
    bool Patched() const { return slot_ != nullptr; }

private:
    void Write(ULONG_PTR value) {
        DWORD old = 0;
        ::VirtualProtect(slot_, sizeof(*slot_), PAGE_READWRITE, &old);
        *slot_ = value;
        ::VirtualProtect(slot_, sizeof(*slot_), old, &old);
    }

    decltype(IMAGE_THUNK_DATA::u1.Function)* slot_ = nullptr;
    ULONG_PTR original_ = 0;
};

// What the completion step asked for, in order.
struct Action {
    enum Kind { SwitchOff, Sound } kind;
    UINT flags;         // ExitWindowsEx flags, or PlaySoundW flags
    DWORD reason;       // ExitWindowsEx only
    std::wstring sound; // PlaySoundW only
    HMODULE module;     // PlaySoundW only
    bool buttonsIdle;   // Convert was enabled at that moment
};
std::vector<Action> actions;

bool ButtonsIdle() {
    return app::Form1 != nullptr && app::Form1->btnConvert->Enabled();
}

BOOL WINAPI RecordSwitchOff(UINT flags, DWORD reason) {
    actions.push_back({Action::SwitchOff, flags, reason, L"", nullptr, ButtonsIdle()});
    return TRUE;
}

BOOL WINAPI RecordSound(LPCWSTR name, HMODULE module, DWORD flags) {
    actions.push_back(
        {Action::Sound, flags, 0, name != nullptr ? name : L"", module, ButtonsIdle()});
    return TRUE;
}

using Kinds = std::vector<Action::Kind>;

std::wstring SoundPath() {
    return test::ProgramFolder() + L"sound\\music-box-big-daddy.wav";
}

class CompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        actions.clear();
        previous_ = win::SetExitWindowsExFunction(&RecordSwitchOff);
        ASSERT_TRUE(sound_.Patched()) << "this program does not import PlaySoundW";
        test::DeleteQuillmereKey();
        windows_ = std::make_unique<test::QuillmereWindows>();
        main().Show();
        SetSoundFile(true);
    }
    void TearDown() override {
        windows_.reset();
        SetSoundFile(false);
        ::RemoveDirectoryW((test::ProgramFolder() + L"sound").c_str());
        test::DeleteQuillmereKey();
        win::SetExitWindowsExFunction(previous_);
    }

    app::TForm1& main() const { return windows_->main(); }
    app::TFrmSettings& settings() const { return windows_->settings(); }

    // Puts the sound file beside this program, or takes it away. Only its presence
    // matters: the recorder plays nothing.
    static void SetSoundFile(bool present) {
        if (present) {
            ::CreateDirectoryW((test::ProgramFolder() + L"sound").c_str(), nullptr);
            test::WriteFileBytes(SoundPath(), "RIFF");
        } else {
            ::DeleteFileW(SoundPath().c_str());
        }
    }

    void SetOptions(bool switchOff, bool sound) {
        settings().CheckBox2->SetChecked(switchOff);
        settings().CheckBox1->SetChecked(sound);
    }

    static std::vector<Action::Kind> Seen() {
        std::vector<Action::Kind> kinds;
        for (const Action& action : actions) {
            kinds.push_back(action.kind);
        }
        return kinds;
    }

private:
    win::ExitWindowsExFunction previous_ = nullptr;
    ImportPatch sound_{"winmm.dll", "PlaySoundW", reinterpret_cast<const void*>(&RecordSound)};
    std::unique_ptr<test::QuillmereWindows> windows_;
};

} // namespace

TEST_F(CompletionTest, TheOptionsDecideAndTheSwitchOffRequestComesFirst) {
    struct Case {
        const char* what;
        bool switchOff;
        bool sound;
        bool soundFile;
        Kinds expected;
    };
    const Case cases[] = {
        {"both", true, true, true, {Action::SwitchOff, Action::Sound}},
        {"the sound only (the defaults)", false, true, true, {Action::Sound}},
        {"switching off only", true, false, true, {Action::SwitchOff}},
        {"neither", false, false, true, {}},
        {"both, the sound file gone", true, true, false, {Action::SwitchOff}},
        {"the sound only, the sound file gone", false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actions.clear();
        SetOptions(c.switchOff, c.sound);
        SetSoundFile(c.soundFile);
        test::MessageBoxWatcher watcher;
        app::RunCompletionActions();
        watcher.Stop();
        EXPECT_TRUE(watcher.Boxes().empty()) << "nothing is ever reported";
        EXPECT_EQ(Seen(), c.expected);
        for (const Action& action : actions) {
            if (action.kind == Action::SwitchOff) {
                EXPECT_EQ(action.flags, 12u) << "power off, forced";
                EXPECT_EQ(action.reason, 0u);
            } else {
                EXPECT_EQ(action.sound, SoundPath());
                EXPECT_EQ(action.module, nullptr);
                EXPECT_EQ(action.flags, 0u) << "played to its end, the name not marked as a file";
            }
        }
    }
}

TEST_F(CompletionTest, ABatchThatNeverStartedDoesNothing) {
    SetOptions(true, true);
    struct Case {
        const char* what;
        bool row;
        bool folder;
    };
    const Case cases[] = {{"no rows", false, true}, {"no output folder", true, false}};
    test::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actions.clear();
        test::Click(*main().btnClearAll);
        if (c.row) {
            const std::wstring clip = dir / L"clip.avi";
            test::WriteFileBytes(clip, std::string(6000, 'v'));
            main().AddFileToList(clip);
        }
        main().edOutputDir->SetText(c.folder ? dir.Path() : dir / L"missing\\");
        test::MessageBoxWatcher watcher;
        test::Click(*main().btnConvert);
        watcher.Stop();
        EXPECT_EQ(watcher.Boxes().size(), 1u) << "the warning";
        EXPECT_TRUE(actions.empty());
        EXPECT_TRUE(main().btnConvert->Enabled());
    }
}

// A batch whose rows all fail (this program has no encoder beside it) has still ended:
// the completion step runs, before the buttons come back.
TEST_F(CompletionTest, AFinishedBatchActsBeforeTheButtonsComeBack) {
    SetOptions(true, true);
    test::TempFolder dir;
    const std::wstring clip = dir / L"clip.avi";
    test::WriteFileBytes(clip, std::string(6000, 'v'));
    main().AddFileToList(clip);
    main().edOutputDir->SetText(dir.Path());
    test::MessageBoxWatcher watcher;
    test::Click(*main().btnConvert);
    watcher.Stop();
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_EQ(main().Lv->SubItem(0, 2).rfind(L"Error: ", 0), 0u) << "the row did not run";
    ASSERT_EQ(Seen(), (Kinds{Action::SwitchOff, Action::Sound}));
    EXPECT_FALSE(actions[0].buttonsIdle);
    EXPECT_FALSE(actions[1].buttonsIdle) << "the buttons came back before the sound";
    EXPECT_TRUE(main().btnConvert->Enabled());
    EXPECT_FALSE(main().btnStop->Enabled());
}
