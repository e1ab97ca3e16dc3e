#pragma once
// The judgement of one row once its encoder run is over: what the row says, and whether the
// output the run wrote under its private name is published under its final name or deleted.
// A pure function of the facts the engine gathered; the engine only carries the verdict out.

#include "core/Text.h"

#include <cstdint>
#include <optional>

namespace quill {

// An output of at most this many bytes has failed.
inline constexpr std::int64_t FailedOutputLimit = 5000;

struct RunFacts {
    // Stop, a close, the ending application or the end of the session ended the row.
    bool stopped = false;
    // The error known before the run was over (ErrorText): a missing source, an encoder that
    // could not be started, a duration that could not be read, a catalogued error seen while
    // the run was watched. Empty: none.
    Text knownError;
    // The encoder's own exit code when it ended by itself; none when no encoder ran or this
    // program ended it.
    std::optional<std::uint32_t> exitCode;
    // Whether the whole log could be read, and if so the catalogued error it holds (empty:
    // none).
    bool logRead = true;
    Text catalogued;
    // Why the log could not be read, for the row ("Cannot read the encoder log: ...").
    Text logUnreadable;
    // LastErrorLine of the log's end; empty when none.
    Text lastErrorLine;
    // The size of the output the run wrote; -1 when there is none.
    std::int64_t outputSize = -1;
    // The file names of the run's private output and of its final output: the error line
    // names the final one, as the user knows it.
    Text privateName;
    Text finalName;
};

struct Verdict {
    Text status;    // "Converted", "Stopped" or "Error: " and the error text
    Text errorText; // the row's error (ErrorText afterwards); empty for none
    bool publish = false;
};

Verdict JudgeRun(const RunFacts& facts);

// The text with every occurrence of `from` replaced by `to` (nothing when `from` is empty).
Text ReplaceAllOf(TextView text, TextView from, TextView to);

} // namespace quill
