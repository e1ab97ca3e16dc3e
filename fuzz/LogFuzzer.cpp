// libFuzzer target over the routines that read text from outside the program:
// the encoder log, times taken from it, and file names. Besides running them
// under the sanitizers it checks each result against a plain reading of the
// rules, so that a wrong answer stops the run as a crash would.
//
// Input: one mode byte, then the text. Mode bit 0 chooses how the bytes are
// widened (1: pairs of bytes as UTF-16 code units, 0: one byte each, as the
// log is widened); bits 1-3 give the LastLines count (0 to 7). When the text
// holds two RS characters (U+001E), what stands before them are the start and
// end tags for TextBetween and a pattern for FindText.

#include "core/EncoderLog.h"
#include "core/TextSearch.h"
#include "core/uFunctions.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using quill::Text;
using quill::TextView;

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #condition, __LINE__);            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// The lines of a text read front to back, by the rules LastLines follows.
std::vector<TextView> SplitLines(TextView text) {
    text = text.substr(0, text.find(u'\0'));
    std::vector<TextView> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines.push_back(text.substr(start, i - start));
            i += (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

Text ReferenceLastLines(TextView text, int count) {
    const std::vector<TextView> lines = SplitLines(text);
    Text out;
    int taken = 0;
    for (std::size_t i = lines.size(); i > 1 && taken < count; --i, ++taken) {
        out.append(lines[i - 1]);
        out.append(u"\r\n");
    }
    return out;
}

Text ReferenceTextBetween(TextView text, TextView startTag, TextView endTag) {
    if (startTag.empty() || endTag.empty()) {
        return Text();
    }
    const std::size_t start = text.find(startTag);
    if (start == TextView::npos) {
        return Text();
    }
    const std::size_t inner = start + startTag.size();
    const std::size_t end = text.find(endTag, inner);
    return end == TextView::npos ? Text() : Text(text.substr(inner, end - inner));
}

const TextView Catalogue[] = {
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

Text ReferenceKnownError(TextView text) {
    for (const TextView pattern : Catalogue) {
        if (text.find(pattern) != TextView::npos) {
            return quill::FormatErrorText(pattern);
        }
    }
    return Text();
}

Text ReplaceAll(TextView text, char16_t from, TextView to) {
    Text out;
    for (const char16_t c : text) {
        if (c == from) {
            out.append(to);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void CheckTimeToSeconds(TextView text) {
    const auto seconds = quill::TimeToSeconds(text);
    if (text.empty()) {
        FUZZ_CHECK(seconds == 0);
        return;
    }
    // Blanks at the ends are skipped, and blanks beside a ':' merge with it.
    FUZZ_CHECK(quill::TimeToSeconds(u" " + Text(text) + u"\t") == seconds);
    FUZZ_CHECK(quill::TimeToSeconds(ReplaceAll(text, u':', u" :\r\n")) == seconds);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    ++data;
    --size;

    Text input;
    if (mode & 1) {
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            input.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        }
    } else {
        input.assign(data, data + size);
    }
    const int count = (mode >> 1) & 7;

    TextView text = input;
    TextView startTag = u"time=";
    TextView endTag = u" bitrate=";
    const std::size_t firstRs = text.find(u'\x1e');
    const std::size_t secondRs =
        firstRs == TextView::npos ? TextView::npos : text.find(u'\x1e', firstRs + 1);
    if (secondRs != TextView::npos) {
        startTag = text.substr(0, firstRs);
        endTag = text.substr(firstRs + 1, secondRs - firstRs - 1);
        text = text.substr(secondRs + 1);
    }

    FUZZ_CHECK(quill::LastLines(text, count) == ReferenceLastLines(text, count));
    FUZZ_CHECK(quill::TextBetween(text, startTag, endTag) ==
               ReferenceTextBetween(text, startTag, endTag));
    FUZZ_CHECK(quill::ExtractProgressTime(text) ==
               ReferenceTextBetween(text, u"time=", u" bitrate="));
    FUZZ_CHECK(quill::FindText(text, startTag) == text.find(startTag));
    FUZZ_CHECK(quill::FindText(text, endTag, count) == text.find(endTag, count));
    FUZZ_CHECK(quill::FindNul(text) == text.find(u'\0'));
    FUZZ_CHECK(quill::FindKnownError(text) == ReferenceKnownError(text));

    CheckTimeToSeconds(text);
    CheckTimeToSeconds(quill::ExtractProgressTime(quill::LastLines(text, 3)));
    (void)quill::ProgressSeconds(text);

    const Text error = quill::FormatErrorText(text);
    FUZZ_CHECK(error.size() <= text.size());
    if (text.find(u": ") == TextView::npos) {
        Text same(text);
        if (!same.empty() && same[0] >= u'a' && same[0] <= u'z') {
            same[0] = static_cast<char16_t>(same[0] - u'a' + u'A');
        }
        FUZZ_CHECK(error == same);
    }

    const Text name = quill::FileNameWithoutExt(text);
    FUZZ_CHECK(text.find(name) != TextView::npos);
    FUZZ_CHECK(name.find_first_of(u"\\:") == Text::npos);
    return 0;
}
