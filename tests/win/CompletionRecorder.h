#pragma once
// What the completion step asks for, recorded instead of done: the switch-off request goes
// to a recorder through the ExitWindowsEx seam, and this program's import of PlaySoundW is
// pointed at another recorder. Nothing is switched off and nothing is played.

#include "TestSupport.h"
#include "app/Unit1.h"

#include <windows.h>

#include <string>
#include <vector>

namespace quill::test {

// The slot through which this program calls PlaySoundW: the linker's __imp_ pointer. The
// plain import library puts it in the import table; the delay-import library the program is
// linked with (winmm loads at the first sound) puts it beside its loading stub. Either way the
// application's code calls through it.
#if defined(_WIN64)
extern "C" void* __imp_PlaySoundW;
#else
extern "C" void* __imp_PlaySoundW __asm__("__imp__PlaySoundW@12");
#endif

// Points an import slot of this program at a replacement for the life of the object.
class ImportPatch {
public:
    ImportPatch(void** slot, const void* replacement) : slot_(slot), original_(*slot) {
        Write(const_cast<void*>(replacement));
    }
    ~ImportPatch() { Write(original_); }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;
    bool Patched() const { return *slot_ != original_; }

private:
    void Write(void* value) {
        DWORD old = 0;
        ::VirtualProtect(slot_, sizeof(*slot_), PAGE_READWRITE, &old);
        *slot_ = value;
        ::VirtualProtect(slot_, sizeof(*slot_), old, &old);
    }

    void** slot_;
    void* original_;
};

// One request of the completion step.
struct Action {
    enum Kind { SwitchOff, Sound } kind;
    UINT flags;         // ExitWindowsEx flags, or PlaySoundW flags
    DWORD reason;       // ExitWindowsEx only
    std::wstring sound; // PlaySoundW only
    HMODULE module;     // PlaySoundW only
    bool buttonsIdle;   // Convert was enabled at that moment
};

using Kinds = std::vector<Action::Kind>;

// The requests recorded so far, in order.
inline std::vector<Action>& Actions() {
    static std::vector<Action> actions;
    return actions;
}

inline Kinds ActionKinds() {
    Kinds kinds;
    for (const Action& action : Actions()) {
        kinds.push_back(action.kind);
    }
    return kinds;
}

inline bool ConvertEnabled() {
    return app::Form1 != nullptr && app::Form1->btnConvert->Enabled();
}

// Stands in for ExitWindowsEx (install with win::SetExitWindowsExFunction).
inline BOOL WINAPI RecordSwitchOff(UINT flags, DWORD reason) {
    Actions().push_back({Action::SwitchOff, flags, reason, L"", nullptr, ConvertEnabled()});
    return TRUE;
}

// Stands in for PlaySoundW (install with SoundPatch).
inline BOOL WINAPI RecordSound(LPCWSTR name, HMODULE module, DWORD flags) {
    Actions().push_back(
        {Action::Sound, flags, 0, name != nullptr ? name : L"", module, ConvertEnabled()});
    return TRUE;
}

// Points this program's PlaySoundW at RecordSound while it lives.
class SoundPatch : public ImportPatch {
public:
    SoundPatch() : ImportPatch(&__imp_PlaySoundW, reinterpret_cast<const void*>(&RecordSound)) {}
};

// The sound file the completion step looks for beside this program.
inline std::wstring CompletionSoundPath() {
    return ProgramFolder() + L"sound\\music-box-big-daddy.wav";
}

// Puts a sound file beside this program, or takes it and its folder away. Only its
// presence matters: the recorder plays nothing.
inline void SetCompletionSoundFile(bool present) {
    if (present) {
        ::CreateDirectoryW((ProgramFolder() + L"sound").c_str(), nullptr);
        WriteFileBytes(CompletionSoundPath(), "RIFF");
    } else {
        ::DeleteFileW(CompletionSoundPath().c_str());
        ::RemoveDirectoryW((ProgramFolder() + L"sound").c_str());
    }
}

} // namespace quill::test
