#pragma once
// Runs a routine when the scope is left, however it is left (an exception included): for
// undoing a state that a routine set, where no owner of a handle fits.
//
//     busy_ = true;
//     const ScopeExit notBusy([this] { busy_ = false; });

#include <utility>

namespace quill {

template <typename Undo> class ScopeExit {
public:
    explicit ScopeExit(Undo undo) : undo_(std::move(undo)) {}
    ~ScopeExit() { undo_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Undo undo_;
};

} // namespace quill
