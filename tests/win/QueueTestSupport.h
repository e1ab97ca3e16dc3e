#pragma once
// The pieces of the tests of a batch's hold on the computer and its queue file: the power
// calls recorded (under Wine they change nothing a test could see), and the engine's windows
// with %LOCALAPPDATA% in the scratch folder.

#include "tests/support/EngineTestSupport.h"

#include "core/QueueRecord.h"
#include "win/KeepAwake.h"

#include <optional>
#include <string>
#include <vector>

namespace quill::test {

// ---- The power calls, recorded -------------------------------------------------------------

struct PowerLog {
    std::vector<std::string> calls;
    std::wstring reason;
    DWORD reasonFlags = 0;
    bool requestFails = false;
    bool setFails = false;
    int held = 0; // requests set and not cleared, plus execution states not given back
};

inline PowerLog& Log() {
    static PowerLog log;
    return log;
}

inline HANDLE const kRequest = reinterpret_cast<HANDLE>(0x5150);

inline HANDLE WINAPI RecordCreate(PREASON_CONTEXT context) {
    Log().calls.push_back("create");
    Log().reasonFlags = context->Flags;
    if (context->Flags & POWER_REQUEST_CONTEXT_SIMPLE_STRING) {
        Log().reason = context->Reason.SimpleReasonString;
    }
    return Log().requestFails ? INVALID_HANDLE_VALUE : kRequest;
}
inline BOOL WINAPI RecordSet(HANDLE request, POWER_REQUEST_TYPE type) {
    Log().calls.push_back(type == PowerRequestSystemRequired ? "set system" : "set other");
    if (request != kRequest || Log().setFails) {
        return FALSE;
    }
    ++Log().held;
    return TRUE;
}
inline BOOL WINAPI RecordClear(HANDLE request, POWER_REQUEST_TYPE type) {
    Log().calls.push_back(type == PowerRequestSystemRequired ? "clear system" : "clear other");
    if (request == kRequest) {
        --Log().held;
    }
    return TRUE;
}
inline BOOL WINAPI RecordClose(HANDLE request) {
    Log().calls.push_back(request == kRequest ? "close" : "close other");
    return TRUE;
}
inline EXECUTION_STATE WINAPI RecordState(EXECUTION_STATE state) {
    if (state == (ES_CONTINUOUS | ES_SYSTEM_REQUIRED)) {
        Log().calls.push_back("state system");
        ++Log().held;
    } else if (state == ES_CONTINUOUS) {
        Log().calls.push_back("state plain");
        --Log().held;
    } else {
        Log().calls.push_back("state other");
    }
    return ES_CONTINUOUS;
}

// Puts the recorder in place for its lifetime.
class PowerRecorder {
public:
    PowerRecorder()
        : previous_(win::SetPowerCalls(
              {&RecordCreate, &RecordSet, &RecordClear, &RecordClose, &RecordState})) {
        Log() = PowerLog{};
    }
    ~PowerRecorder() { win::SetPowerCalls(previous_); }
    PowerRecorder(const PowerRecorder&) = delete;
    PowerRecorder& operator=(const PowerRecorder&) = delete;

private:
    win::PowerCalls previous_;
};

using Calls = std::vector<std::string>;

inline std::string QuickRun() {
    return "scenario=convert\nrun_ms=300\noutput_bytes=6000\n";
}
inline std::string LongRun() {
    return "scenario=convert\nrun_ms=60000\noutput_bytes=6000\n";
}

// The engine's windows with the power calls recorded (%LOCALAPPDATA% is the scratch folder's,
// as for every engine test).
class QueueTest : public EngineTest {
protected:
    std::wstring QueueFolder() const { return scratch / L"appdata\\Quillmere\\"; }
    std::vector<std::wstring> QueueFiles() const { return FilesIn(QueueFolder()); }

    // The record in the one queue file there is; nothing when there is none or it is damaged.
    std::optional<QueueRecord> KeptRecord() const {
        const std::vector<std::wstring> files = QueueFiles();
        if (files.size() != 1) {
            return std::nullopt;
        }
        return ReadQueueRecord(ReadBytes(QueueFolder() + files[0]), PresetCount);
    }

    // A queue file of a copy that no longer runs (no claim of that name exists).
    std::wstring LeftFile(const std::string& bytes,
                          const std::wstring& copy = L"4000000-01DB5F0A12345678") {
        CreateDirectoryW(QueueFolder().c_str(), nullptr);
        const std::wstring path = QueueFolder() + L"queue-" + copy + L".txt";
        WriteFileBytes(path, bytes);
        return path;
    }

    // What an action done during the first row's conversion changed at once.
    struct ReleaseSeen {
        bool keptBefore = false; // the file was whole and the computer held awake before it
        bool fileGoneAfter = false;
        int heldAfter = -1;
    };
    ReleaseSeen ActDuringFirstRow(const std::function<void()>& action) {
        ReleaseSeen seen;
        Ticker act(100, [&] {
            if (Status(0) != L"Converting..." || !KeptRecord()) {
                return false;
            }
            seen.keptBefore = Log().held == 1;
            action();
            seen.fileGoneAfter = QueueFiles().empty();
            seen.heldAfter = Log().held;
            return true;
        });
        Convert();
        return seen;
    }

private:
    PowerRecorder recorder_;
};

} // namespace quill::test
