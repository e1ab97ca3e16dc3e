#include "core/EncoderLog.h"

#include "core/TextSearch.h"
#include "core/uFunctions.h"

#include <cstddef>

namespace quill {

Text LogFilePathIn(TextView tempDirectory) {
    return Text(tempDirectory) + LogFileName;
}

Text ExtractProgressTime(TextView text) {
    return TextBetween(text, u"time=", u" bitrate=");
}

Text FindKnownError(TextView text) {
    for (const TextView pattern : KnownErrorPatterns) {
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
