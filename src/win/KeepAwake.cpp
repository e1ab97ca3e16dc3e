#include "win/KeepAwake.h"

namespace quill::win {

namespace {

PowerCalls& Installed() {
    static PowerCalls calls = SystemPowerCalls();
    return calls;
}

} // namespace

PowerCalls SystemPowerCalls() {
    return PowerCalls{&::PowerCreateRequest, &::PowerSetRequest, &::PowerClearRequest,
                      &::CloseHandle, &::SetThreadExecutionState};
}

PowerCalls SetPowerCalls(const PowerCalls& calls) {
    const PowerCalls previous = Installed();
    Installed() = calls;
    return previous;
}

KeepAwake::KeepAwake(const wchar_t* reason) : calls_(Installed()) {
    const PowerCalls& calls = calls_;
    REASON_CONTEXT context{};
    context.Version = POWER_REQUEST_CONTEXT_VERSION;
    context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
    context.Reason.SimpleReasonString = const_cast<LPWSTR>(reason);
    HANDLE request = calls.createRequest(&context);
    if (request == INVALID_HANDLE_VALUE) {
        request = nullptr;
    }
    if (request != nullptr && calls.setRequest(request, PowerRequestSystemRequired)) {
        request_ = request;
        return;
    }
    if (request != nullptr) {
        calls.closeRequest(request);
    }
    // The thread's execution state: the batch and its end run on this very thread.
    byExecutionState_ = calls.setExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0;
}

KeepAwake::~KeepAwake() {
    const PowerCalls& calls = calls_;
    if (request_ != nullptr) {
        calls.clearRequest(request_, PowerRequestSystemRequired);
        calls.closeRequest(request_);
    }
    if (byExecutionState_) {
        calls.setExecutionState(ES_CONTINUOUS);
    }
}

} // namespace quill::win
