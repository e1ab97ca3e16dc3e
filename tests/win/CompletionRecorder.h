#pragma once
// What the completion step asks for, recorded instead of done: the switch-off request goes
// to a recorder through the ExitWindowsEx seam, and this program's import of PlaySoundW is
// pointed at another recorder. Nothing is switched off and nothing is played.

#include "TestSupport.h"
#include "app/Unit1.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace quill::test {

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
    SoundPatch()
        : ImportPatch("winmm.dll", "PlaySoundW", reinterpret_cast<const void*>(&RecordSound)) {}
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
