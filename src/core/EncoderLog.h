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

// The encoder's error messages the program recognises, in the order they are
// tried. The first two differ only in the case of their first letter.
inline constexpr TextView KnownErrorPatterns[] = {
    u": No such file or directory",
    u": could not find codec parameters",
    u"Could not find codec parameters for stream",
    u": unspecified frame size",
    u": Invalid data found when processing input",
    u"Error while opening encoder for output stream",
    u"Could not find input stream matching output stream",
    u": Invalid argument",
    u": audio conversion failed",
    u"Could not write header for output file",
    u": Operation not permitted",
    u"Invalid frame size",
    u"Unknown encoder",
    u"Stream map '0:1' matches no streams",
};

// The display text of the first pattern of KnownErrorPatterns the text holds,
// or the empty text.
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
