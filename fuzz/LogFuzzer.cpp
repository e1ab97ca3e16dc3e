// libFuzzer target over the routines that read text from outside the program:
// the encoder log, times taken from it, and file names (their stems and their
// natural order). Besides running them under the sanitizers it checks every
// result against what the routine promises, stated without the routine's own
// way of working: a property the result must have, or a plain reference written
// another way (a forward split where the code scans backwards). A wrong answer
// stops the run as a crash would.
//
// Input: one mode byte, then the text. Mode bit 0 chooses how the bytes are
// widened (1: pairs of bytes as UTF-16 code units, 0: one byte each, as the
// log is widened); bits 1-3 give the LastLines count (0 to 7). When the text
// holds two RS characters (U+001E), what stands before them are the start and
// end tags for TextBetween. The bytes after the mode
// byte also give the three numbers of a time that TimeToSeconds must read back. The text is
// also read as FFmpeg's description of a source, whose chosen streams must be streams it
// describes, of the right kind, from the picture's programme.

#include "FuzzCheck.h"
#include "core/EncoderLog.h"
#include "core/FolderTree.h"
#include "core/SourceSurvey.h"
#include "core/uFunctions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using quill::Text;
using quill::TextView;
constexpr std::size_t npos = TextView::npos;

// The lines of the text front to back: the text up to its first NUL, each CR LF
// and lone CR made a LF, then cut at every LF (a final LF starts no line).
std::vector<Text> PlainLines(TextView text) {
    Text plain;
    for (std::size_t i = 0; i < text.size() && text[i] != u'\0'; ++i) {
        if (text[i] == u'\r') {
            plain.push_back(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else {
            plain.push_back(text[i]);
        }
    }
    std::vector<Text> lines;
    for (std::size_t start = 0; start < plain.size();) {
        std::size_t end = plain.find(u'\n', start);
        if (end == npos) {
            end = plain.size();
        }
        lines.push_back(plain.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The newest `count` lines, newest first, each with CR LF; never the first line.
void CheckLastLines(TextView text, int count) {
    const std::vector<Text> lines = PlainLines(text);
    Text expected;
    for (std::size_t i = lines.size(); i > 1 && lines.size() - i < static_cast<std::size_t>(count);
         --i) {
        expected += lines[i - 1] + u"\r\n";
    }
    FUZZ_CHECK(quill::LastLines(text, count) == expected);
}

// The result stands right after the first start tag and right before the first
// end tag that follows it; it is empty when a tag is empty or missing.
void CheckTextBetween(TextView text, TextView startTag, TextView endTag) {
    const Text between = quill::TextBetween(text, startTag, endTag);
    const std::size_t start = text.find(startTag);
    if (startTag.empty() || endTag.empty() || start == npos) {
        FUZZ_CHECK(between.empty());
        return;
    }
    const TextView after = text.substr(start + startTag.size());
    if (between.empty()) {
        // No end tag follows the start tag, or one follows at once.
        FUZZ_CHECK(after.find(endTag) == npos || after.substr(0, endTag.size()) == endTag);
        return;
    }
    const Text closed = between + Text(endTag);
    FUZZ_CHECK(after.substr(0, closed.size()) == closed);
    // No earlier end tag: it would have ended the result sooner.
    FUZZ_CHECK(closed.find(endTag) == between.size());
}

// The catalogue pattern made ready for display, written as a split at every
// ": " and a table of capitals.
Text ReferenceFormatErrorText(TextView pattern) {
    Text out;
    std::size_t from = 0;
    for (std::size_t at = pattern.find(u": "); at != npos; at = pattern.find(u": ", from)) {
        out.append(pattern.substr(from, at - from));
        from = at + 2;
    }
    out.append(pattern.substr(from));
    static constexpr TextView Lower = u"abcdefghijklmnopqrstuvwxyz";
    static constexpr TextView Upper = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (!out.empty() && Lower.find(out[0]) != npos) {
        out[0] = Upper[Lower.find(out[0])];
    }
    return out;
}

// The result is the display text of a catalogue pattern the text holds, and
// the text holds no pattern that comes before it; empty when it holds none.
void CheckKnownError(TextView text) {
    const Text error = quill::FindKnownError(text);
    bool matched = false;
    for (const TextView pattern : quill::KnownErrorPatterns) {
        const bool held = text.find(pattern) != npos;
        if (held && quill::FormatErrorText(pattern) == error) {
            matched = true;
            break;
        }
        FUZZ_CHECK(!held);
    }
    FUZZ_CHECK(matched || error.empty());
}

// The name is the last part of the path after "\" or ":", cut before its last
// '.'; written as a forward walk that starts a new part at every separator.
Text ReferenceFileNameWithoutExt(TextView path) {
    Text part;
    std::size_t lastDot = npos;
    for (const char16_t c : path) {
        if (c == u'\\' || c == u':') {
            part.clear();
            lastDot = npos;
        } else {
            if (c == u'.') {
                lastDot = part.size();
            }
            part.push_back(c);
        }
    }
    return part.substr(0, lastDot);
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

// Three 32-bit numbers and a fraction digit, written as "h:m:s.f", read back as
// h * 3600 + m * 60 + s wrapped to 32 bits (a fraction never changes the sum).
void CheckTimeOfNumbers(const std::uint8_t* data, std::size_t size) {
    std::int32_t numbers[3];
    if (size < sizeof numbers + 1) {
        return;
    }
    std::memcpy(numbers, data, sizeof numbers);
    const auto [hours, minutes, seconds] = numbers;
    const std::string time = std::to_string(hours) + ':' + std::to_string(minutes) + ':' +
                             std::to_string(seconds) + '.' +
                             static_cast<char>('0' + data[sizeof numbers] % 10);
    const std::int64_t sum =
        std::int64_t{hours} * 3600 + std::int64_t{minutes} * 60 + std::int64_t{seconds};
    const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
    FUZZ_CHECK(quill::TimeToSeconds(quill::AsciiText(time)) == wrapped);
}

} // namespace

int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// File names from a folder are outside text too: the natural order must be a total order
// on any three names (here the text's thirds), whatever digits and letters they hold.
void CheckNaturalOrder(TextView text) {
    const std::size_t third = text.size() / 3;
    const TextView names[] = {text.substr(0, third), text.substr(third, third),
                              text.substr(2 * third)};
    for (const TextView a : names) {
        FUZZ_CHECK(quill::CompareNatural(a, a) == 0);
        for (const TextView b : names) {
            const int ab = Sign(quill::CompareNatural(a, b));
            FUZZ_CHECK(ab == -Sign(quill::CompareNatural(b, a)));
            FUZZ_CHECK((ab == 0) == (a == b));
            for (const TextView c : names) {
                if (ab < 0 && quill::CompareNatural(b, c) < 0) {
                    FUZZ_CHECK(quill::CompareNatural(a, c) < 0);
                }
            }
        }
    }
}

// What a description tells of its streams holds together: each stream once, by index; a
// programme lists only streams described; a title is one line.
void CheckSurveyShape(const quill::SourceSurvey& survey) {
    FUZZ_CHECK(!survey.duration || (*survey.duration >= 0 && *survey.duration < 1e12));
    FUZZ_CHECK(survey.inputRead || (survey.streams.empty() && survey.programmes.empty()));
    for (std::size_t i = 0; i < survey.streams.size(); ++i) {
        FUZZ_CHECK(survey.streams[i].index >= 0);
        FUZZ_CHECK(i == 0 || survey.streams[i - 1].index < survey.streams[i].index);
        FUZZ_CHECK(survey.streams[i].title.find_first_of(u"\r\n") == npos);
        FUZZ_CHECK(survey.streams[i].language.find_first_of(u"\r\n") == npos);
    }
    for (const quill::SourceProgramme& programme : survey.programmes) {
        for (const int index : programme.streams) {
            bool described = false;
            for (const quill::SourceStream& stream : survey.streams) {
                described = described || stream.index == index;
            }
            FUZZ_CHECK(described);
        }
    }
}

// The stream described with the index; none when no stream has it.
const quill::SourceStream* StreamAt(const quill::SourceSurvey& survey, std::optional<int> index) {
    for (const quill::SourceStream& stream : survey.streams) {
        if (index && stream.index == *index) {
            return &stream;
        }
    }
    return nullptr;
}

// Whether the stream goes with the picture: a programme holds both, or no programme holds the
// picture.
bool BesidePicture(const quill::SourceSurvey& survey, std::optional<int> picture, int index) {
    bool pictureHeld = false;
    bool together = false;
    for (const quill::SourceProgramme& programme : survey.programmes) {
        const auto holds = [&](int i) {
            return std::find(programme.streams.begin(), programme.streams.end(), i) !=
                   programme.streams.end();
        };
        const bool holdsPicture = picture && holds(*picture);
        pictureHeld = pictureHeld || holdsPicture;
        together = together || (holdsPicture && holds(index));
    }
    return !pictureHeld || together;
}

// The streams chosen from a description are among those it lists and of the right kind: the
// picture the first real one; the sound one beside it, marked as a commentary or a description
// only when every sound beside it is marked or titled; subtitles of a kind that is burned, at
// their place among the subtitle streams, forced when the user's language plays no part.
void CheckChoice(const quill::SourceSurvey& survey, const quill::StreamWishes& wishes) {
    using quill::SourceStream;
    const quill::StreamChoice choice = quill::ChooseStreams(survey, wishes);
    FUZZ_CHECK(choice.surveyed == (survey.inputRead && !survey.streams.empty()));
    if (!choice.surveyed) {
        FUZZ_CHECK(!choice.video && !choice.audio && !choice.subtitle);
        return;
    }
    const SourceStream* picture = nullptr;
    bool soundBeside = false;
    bool plainBeside = false;
    for (const SourceStream& stream : survey.streams) {
        if (stream.kind == SourceStream::Kind::Video && !stream.stillPicture && !picture) {
            picture = &stream;
        }
    }
    FUZZ_CHECK(choice.video == (picture ? std::optional<int>(picture->index) : std::nullopt));
    for (const SourceStream& stream : survey.streams) {
        if (stream.kind == SourceStream::Kind::Audio &&
            BesidePicture(survey, choice.video, stream.index)) {
            soundBeside = true;
            plainBeside = plainBeside || (!stream.comment && !stream.visualImpaired &&
                                          !stream.descriptions && stream.title.empty());
        }
    }
    const SourceStream* sound = StreamAt(survey, choice.audio);
    FUZZ_CHECK(choice.audio.has_value() == soundBeside);
    FUZZ_CHECK(!choice.audio || (sound != nullptr && sound->kind == SourceStream::Kind::Audio &&
                                 BesidePicture(survey, choice.video, sound->index)));
    FUZZ_CHECK(!sound || !plainBeside ||
               !(sound->comment || sound->visualImpaired || sound->descriptions));
    if (!choice.subtitle) {
        return;
    }
    FUZZ_CHECK(choice.subtitle->sidecarPath.empty() && choice.subtitle->stream);
    const SourceStream* track = StreamAt(survey, choice.subtitle->stream);
    FUZZ_CHECK(track != nullptr && track->kind == SourceStream::Kind::Subtitle);
    FUZZ_CHECK(BesidePicture(survey, choice.video, track->index));
    const quill::SubtitleKind kind = quill::SubtitleKindOf(track->codec);
    FUZZ_CHECK(kind != quill::SubtitleKind::None);
    FUZZ_CHECK(choice.subtitle->bitmap == (kind == quill::SubtitleKind::Bitmap));
    int before = 0;
    for (const SourceStream& stream : survey.streams) {
        before += stream.kind == SourceStream::Kind::Subtitle && stream.index < track->index;
    }
    FUZZ_CHECK(choice.subtitle->subtitleOrdinal == before);
    if (wishes.userLanguage.empty()) {
        FUZZ_CHECK(track->forced || !track->title.empty());
    }
}

void CheckSourceSurvey(TextView text) {
    const quill::SourceSurvey survey = quill::ReadSourceSurvey(text);
    CheckSurveyShape(survey);
    CheckChoice(survey, {});
    CheckChoice(survey, {u"de-DE", true, true, {}});
}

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
    const std::size_t secondRs = firstRs == npos ? npos : text.find(u'\x1e', firstRs + 1);
    if (secondRs != npos) {
        startTag = text.substr(0, firstRs);
        endTag = text.substr(firstRs + 1, secondRs - firstRs - 1);
        text = text.substr(secondRs + 1);
    }

    CheckLastLines(text, count);
    CheckTextBetween(text, startTag, endTag);
    FUZZ_CHECK(quill::ExtractProgressTime(text) ==
               quill::TextBetween(text, u"time=", u" bitrate="));
    CheckKnownError(text);
    FUZZ_CHECK(quill::FormatErrorText(text) == ReferenceFormatErrorText(text));
    FUZZ_CHECK(quill::FileNameWithoutExt(text) == ReferenceFileNameWithoutExt(text));

    CheckTimeToSeconds(text);
    CheckNaturalOrder(text);
    CheckTimeToSeconds(quill::ExtractProgressTime(quill::LastLines(text, 3)));
    CheckTimeOfNumbers(data, size);
    CheckSourceSurvey(text);
    (void)quill::ProgressSeconds(text);
    return 0;
}
