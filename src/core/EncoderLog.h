#pragma once
// Reading the encoder log: its name, the progress time, the catalogue of the
// encoder's error messages. Pure functions of the widened log text.

#include "core/Text.h"

#include <cstdint>
#include <optional>

namespace quill {

// The log's file name, in the temporary directory.
inline constexpr char16_t LogFileName[] = u"conversion_output1.txt";

// The log's path in `tempDirectory` (which ends in a backslash).
Text LogFilePathIn(TextView tempDirectory);

// The time of a progress record: what stands between "time=" and " bitrate=".
Text ExtractProgressTime(TextView text);

// The display text of the first catalogued error pattern the text holds (the
// patterns are tried in a fixed order), or the empty text.
Text FindKnownError(TextView text);

// A catalogue pattern made ready for display: every ": " removed and a first
// letter a to z made a capital.
Text FormatErrorText(TextView pattern);

// The characters before the first '.', or the whole text when it has none.
Text CutAtFirstDot(TextView text);

// One progress poll over the whole log text: the newest time among the last
// three lines, in whole seconds. No value when there is no progress time, or
// when the time is not a time, or when it was cut short by a read in the
// middle of a write and so runs on into an older line before its first '.'
// (reading that would move the progress bar back). A caller keeps the bar
// where it was when there is no value.
std::optional<std::int32_t> ProgressSeconds(TextView logText);

} // namespace quill
