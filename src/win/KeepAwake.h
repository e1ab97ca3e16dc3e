#pragma once
// Keeps the computer from sleeping while this owner lives; the display may still turn off.
// A power request with a reason (which "powercfg /requests" lists under SYSTEM), or, where
// no request can be made, the thread's execution state. Released when the owner goes; the
// system releases both when the process ends, however it ends.

#include <windows.h>

namespace quill::win {

// The calls the owner makes. The system's unless replaced: tests put recorders here, since
// a request changes nothing that a test could see under Wine.
struct PowerCalls {
    HANDLE(WINAPI* createRequest)(PREASON_CONTEXT context);
    BOOL(WINAPI* setRequest)(HANDLE request, POWER_REQUEST_TYPE type);
    BOOL(WINAPI* clearRequest)(HANDLE request, POWER_REQUEST_TYPE type);
    BOOL(WINAPI* closeRequest)(HANDLE request);
    EXECUTION_STATE(WINAPI* setExecutionState)(EXECUTION_STATE state);
};

// The system's calls.
PowerCalls SystemPowerCalls();
// Installs `calls` and returns those installed before.
PowerCalls SetPowerCalls(const PowerCalls& calls);

class KeepAwake {
public:
    // `reason` must outlive the owner (the system reads it when the request is made).
    explicit KeepAwake(const wchar_t* reason);
    ~KeepAwake();
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

    // Whether the system was asked by a request (true) or by the execution state (false).
    bool ByRequest() const { return request_ != nullptr; }

private:
    PowerCalls calls_; // those installed when the owner was made, to release by
    HANDLE request_ = nullptr;
    bool byExecutionState_ = false;
};

} // namespace quill::win
