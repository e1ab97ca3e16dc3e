#include "core/EncoderLog.h"

#include "core/TextSearch.h"
#include "core/uFunctions.h"

#include <cstddef>

namespace quill {

namespace {

// The encoder's error messages the program recognises, in the order they are
// tried. The first two differ only in the case of their first letter.
constexpr TextView KnownErrors[] = {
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

} // namespace

Text LogFilePathIn(TextView tempDirectory) {
    return Text(tempDirectory) + LogFileName;
}

Text ExtractProgressTime(TextView text) {
    return TextBetween(text, u"time=", u" bitrate=");
}

Text FindKnownError(TextView text) {
    for (const TextView pattern : KnownErrors) {
        if (FindText(text, pattern) != TextView::npos) {
            return FormatErrorText(pattern);
        }
    }
    return Text();
}

Text FormatErrorText(TextView pattern) {
    Text out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u':' && i + 1 < pattern.size() && pattern[i + 1] == u' ') {
            ++i;
            continue;
        }
        out.push_back(pattern[i]);
    }
    if (!out.empty() && out[0] >= u'a' && out[0] <= u'z') {
        out[0] = static_cast<char16_t>(out[0] - (u'a' - u'A'));
    }
    return out;
}

Text CutAtFirstDot(TextView text) {
    return Text(text.substr(0, text.find(u'.')));
}

std::optional<std::int32_t> ProgressSeconds(TextView logText) {
    const Text time = CutAtFirstDot(ExtractProgressTime(LastLines(logText, 3)));
    if (time.empty() || time.find_first_of(u"\r\n") != Text::npos) {
        return std::nullopt;
    }
    return TimeToSeconds(time);
}

} // namespace quill
