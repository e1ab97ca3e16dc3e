#pragma once
// The portable half of the utility unit: pure text routines shared by the file
// list, the conversion engine and the error report. The routines that talk to
// the system live on the Windows side.

#include "core/Text.h"

#include <cstdint>
#include <optional>

namespace quill {

// The Size column's text: bytes, KB, MB or GB (never a larger unit), the number
// rounded half away from zero to two places, trailing zeros and a bare
// separator left out, a zero number written as nothing at all ("0" bytes gives
// " bytes"). The Windows side passes the user's decimal separator.
Text FormatFileSize(std::int64_t size, TextView decimalSeparator = u".");

// What stands between the first startTag and the first endTag after it; empty
// when either tag is empty or missing. Line breaks are ordinary characters.
Text TextBetween(TextView text, TextView startTag, TextView endTag);

// The last `count` lines of the text, newest first, each followed by CR LF.
// CR, LF and CR LF each end a line; a final break starts no empty line; the
// first NUL ends the text. The first line of the text is never taken, so one
// line gives the empty text. Reads only the tail of the text, apart from one
// quick look for a NUL.
Text LastLines(TextView text, int count);

// A time "hours:minutes:seconds[.fraction]" as a number of seconds, with the
// seconds truncated toward zero and the sum wrapped to 32 bits. The empty text
// gives 0. A text that is no time gives no value: fewer than three items, an
// empty item among the first three, or an item that is no number (a double
// quote is an ordinary character, so a quoted item is no number either).
// Items are separated by ':' and by runs of characters 1 to 32.
std::optional<std::int32_t> TimeToSeconds(TextView text);

// The file name without its folder and its extension. Only "\" and ":"
// separate folders; "/" is an ordinary character.
Text FileNameWithoutExt(TextView fileName);

// The path with a "\" added at its end unless it already ends in one.
Text IncludeTrailingBackslash(TextView path);

// The text of the default error report: the message, with a full stop added
// when its last character's code is above that of '.'.
Text ErrorReportText(TextView message);

} // namespace quill
