#include "core/EncoderCommandLine.h"

#include "core/uFunctions.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>

namespace quill {

namespace {

struct Preset {
    const char16_t* caption;
    const char16_t* frameRate;    // -r
    const char16_t* frameSize;    // -s
    const char16_t* videoBitRate; // -b:v
    const char16_t* audioBitRate; // -b:a
    const char16_t* sampleRate;   // -ar
    const char16_t* aspect;       // -aspect, the frame's display aspect; none: square pixels
};

// The two HD frames are 16:9 with square pixels; the PAL and NTSC frames are shown at 4:3, so
// their pixels are 16:15 and 8:9.
constexpr Preset Presets[PresetCount] = {
    {u"High Quality - Xbox Full HD - 1920x1080, H.264, 5 Mbit/s - AAC 320 Kbit/s, 48 kHz",
     u"30.010000", u"1920x1080", u"5000000", u"320000", u"48000", nullptr},
    {u"High Quality - Xbox HD - 1366x768, H.264, 3.5 Mbit/s - AAC 192 Kbit/s, 48 kHz", u"30.010000",
     u"1366x768", u"3500000", u"192000", u"48000", nullptr},
    {u"Standard Quality - Xbox PAL TV - 720x576, H.264, 1.5 Mbit/s, 25 fps - AAC 128 Kbit/s, "
     u"44.1 kHz",
     u"25.000000", u"720x576", u"1500000", u"128000", u"44100", u"4:3"},
    {u"Standard Quality - Xbox NTSC TV - 720x480, H.264, 1.5 Mbit/s, 30 fps - AAC 128 Kbit/s, "
     u"44.1 kHz",
     u"29.970000", u"720x480", u"1500000", u"128000", u"44100", u"4:3"},
};

// The tokens every preset shares, up to the frame rate's value.
constexpr char16_t SharedHead[] =
    u"-y -strict experimental -i \"%SOURCE%\" -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 "
    u"-preset faster -profile:v main -level 31 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 "
    u"-mixed-refs 1 -me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 "
    u"-trellis 2 -subq 7 -brd_scale 1 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r ";

Text PresetTemplate(const Preset& preset) {
    Text out(SharedHead);
    out += preset.frameRate;
    out += u" -s ";
    out += preset.frameSize;
    out += u" -b:v ";
    out += preset.videoBitRate;
    if (preset.aspect != nullptr) {
        out += u" -aspect ";
        out += preset.aspect;
    }
    out += u" -acodec libvo_aacenc -b:a ";
    out += preset.audioBitRate;
    out += u" -ar ";
    out += preset.sampleRate;
    out += u" -ac 2 -f mp4 -async 1 -threads 0 \"%DEST%\"";
    return out;
}

char16_t AsciiUpper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c;
}

// Whether `text` holds `placeholder` (in capitals) at `pos`, in any case.
bool PlaceholderAt(TextView text, std::size_t pos, TextView placeholder) {
    if (text.size() - pos < placeholder.size()) {
        return false;
    }
    for (std::size_t i = 0; i < placeholder.size(); ++i) {
        if (AsciiUpper(text[pos + i]) != placeholder[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

const char16_t* PresetCaption(int index) {
    if (index < 0 || index >= PresetCount) {
        return nullptr;
    }
    return Presets[index].caption;
}

Text EncoderFolderIn(TextView programFolder) {
    return IncludeTrailingBackslash(programFolder) + EncoderFolderName;
}

Text EncoderImagePath(TextView encoderFolder) {
    return Text(encoderFolder) + EncoderExeName;
}

Text BuildEncoderArguments(int presetIndex, TextView sourcePath, TextView destPath) {
    if (presetIndex < 0 || presetIndex >= PresetCount) {
        return Text();
    }
    static constexpr TextView Source = u"%SOURCE%";
    static constexpr TextView Dest = u"%DEST%";

    // One pass over the template: what is inserted is never looked at again.
    const Text pattern = PresetTemplate(Presets[presetIndex]);
    Text out;
    out.reserve(pattern.size() + sourcePath.size() + destPath.size());
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        if (pattern[pos] == u'%' && PlaceholderAt(pattern, pos, Source)) {
            out += sourcePath;
            pos += Source.size();
        } else if (pattern[pos] == u'%' && PlaceholderAt(pattern, pos, Dest)) {
            out += destPath;
            pos += Dest.size();
        } else {
            out.push_back(pattern[pos]);
            ++pos;
        }
    }
    return out;
}

Text BuildProcessCommandLine(TextView programPath, TextView argumentText) {
    Text out;
    out.reserve(programPath.size() + argumentText.size() + 3);
    out += u'"';
    out += programPath;
    out += u"\" ";
    out += argumentText;
    return out;
}

std::vector<Text> SplitArguments(TextView text) {
    std::vector<Text> arguments;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
            ++i;
        }
        if (i >= text.size()) {
            return arguments;
        }
        Text argument;
        bool quoted = false;
        while (i < text.size() && (quoted || (text[i] != u' ' && text[i] != u'\t'))) {
            if (text[i] == u'\\') {
                std::size_t backslashes = 0;
                while (i < text.size() && text[i] == u'\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < text.size() && text[i] == u'"') {
                    argument.append(backslashes / 2, u'\\');
                    if (backslashes % 2 == 1) {
                        argument.push_back(u'"');
                        ++i;
                    }
                    // An even count leaves the quote to open or close a quoted part.
                } else {
                    argument.append(backslashes, u'\\');
                }
                continue;
            }
            if (text[i] == u'"') {
                if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
                    argument.push_back(u'"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            argument.push_back(text[i]);
            ++i;
        }
        arguments.push_back(std::move(argument));
    }
}

Text QuoteArgument(TextView argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == TextView::npos) {
        return Text(argument);
    }
    Text quoted = u"\"";
    std::size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a double quote: there 2n+1 of them give n and the quote.
        quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
        quoted.push_back(c);
        backslashes = 0;
    }
    // The closing quote must not be escaped by backslashes that end the argument.
    quoted.append(2 * backslashes, u'\\');
    quoted.push_back(u'"');
    return quoted;
}

namespace {

// ---- The frame the preset asks for ----------------------------------------------------------

struct Ratio {
    std::int64_t num = 0;
    std::int64_t den = 1;
};

// Sides and aspect terms of up to 5 digits and rates of up to 9 keep every product below
// 2^63.
constexpr std::size_t SideDigits = 5;
constexpr std::size_t RateDigits = 9;

Ratio Reduced(std::int64_t num, std::int64_t den) {
    const std::int64_t divisor = std::gcd(num, den);
    return {num / divisor, den / divisor};
}

// A whole number of 1 to `maxDigits` digits, the whole of `text`.
std::optional<std::int64_t> ReadCount(TextView text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Two positive whole numbers of up to `maxDigits` digits joined by `separator`: "1920x1080",
// "4:3", "30000/1001".
std::optional<Ratio> ReadPair(TextView text, char16_t separator, std::size_t maxDigits) {
    const std::size_t at = text.find(separator);
    if (at == TextView::npos) {
        return std::nullopt;
    }
    const auto first = ReadCount(text.substr(0, at), maxDigits);
    const auto second = ReadCount(text.substr(at + 1), maxDigits);
    if (!first || !second || *first == 0 || *second == 0) {
        return std::nullopt;
    }
    return Ratio{*first, *second};
}

// A positive frame rate as a decimal ("30.010000", "25") or a fraction ("30000/1001").
std::optional<Ratio> ReadFrameRate(TextView text) {
    if (text.find(u'/') != TextView::npos) {
        return ReadPair(text, u'/', RateDigits);
    }
    const std::size_t point = text.find(u'.');
    const TextView whole = text.substr(0, point);
    const TextView fraction = point == TextView::npos ? TextView() : text.substr(point + 1);
    if (point != TextView::npos && fraction.empty()) {
        return std::nullopt;
    }
    const auto digits = ReadCount(Text(whole) + Text(fraction), RateDigits);
    if (!digits || *digits == 0) {
        return std::nullopt;
    }
    std::int64_t scale = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) {
        scale *= 10;
    }
    return Ratio{*digits, scale};
}

// The H.264 levels up to the console's highest, 4.1, by the largest frame (macroblocks) and
// the most macroblocks per second each allows (the standard's Annex A, table A-1).
struct Level {
    int idc;
    std::int64_t maxFrameMacroblocks;
    std::int64_t maxMacroblocksPerSecond;
};
constexpr Level Levels[] = {
    {30, 1620, 40500},  {31, 3600, 108000}, {32, 5120, 216000},
    {40, 8192, 245760}, {41, 8192, 245760},
};

// The lowest level whose limits a frame of this size at this rate meets; 4.1 when none does.
int LowestLevel(std::int64_t width, std::int64_t height, Ratio rate) {
    const std::int64_t across = (width + 15) / 16;
    const std::int64_t down = (height + 15) / 16;
    const std::int64_t macroblocks = across * down;
    for (const Level& level : Levels) {
        // Neither side may be longer than the square root of eight times the largest frame.
        const bool fits = macroblocks <= level.maxFrameMacroblocks &&
                          across * across <= 8 * level.maxFrameMacroblocks &&
                          down * down <= 8 * level.maxFrameMacroblocks;
        if (fits && macroblocks * rate.num <= level.maxMacroblocksPerSecond * rate.den) {
            return level.idc;
        }
    }
    return Levels[std::size(Levels) - 1].idc;
}

Text RatioText(Ratio ratio) {
    Text out = AsciiText(std::to_string(ratio.num));
    if (ratio.den != 1) {
        out += u'/';
        out += AsciiText(std::to_string(ratio.den));
    }
    return out;
}

// The video filters that put the source's picture, as a player shows it, into a frame of
// width x height whose pixels have the sample aspect `sar`: frames flagged interlaced are
// deinterlaced; one scale fits the picture's display aspect (the scale filter's "dar": its
// width times its sample aspect over its height, a sample aspect FFmpeg does not know taken
// as square; a rotation in the track header has already turned the picture and its sample
// aspect) inside the frame's: a picture wider than the frame fills its width, a narrower one
// its height, each side an even number of pixels; black bars fill the rest, centred; and the
// frame is marked with its sample aspect.
Text FitFilters(std::int64_t width, std::int64_t height, Ratio sar) {
    const Text w = AsciiText(std::to_string(width));
    const Text h = AsciiText(std::to_string(height));
    // The frame's display aspect, and half the pixels across per unit of display aspect at
    // full height (so that 2*round(halfAcross*dar) is the even width), and half the rows per
    // unit of its inverse at full width.
    const Text frame = RatioText(Reduced(width * sar.num, height * sar.den));
    const Ratio halfAcross = Reduced(height * sar.den, 2 * sar.num);
    const Ratio halfDown = Reduced(width * sar.num, 2 * sar.den);
    const Text across =
        u"2*round(" + AsciiText(std::to_string(halfAcross.num)) + u"*dar" +
        (halfAcross.den == 1 ? Text() : u"/" + AsciiText(std::to_string(halfAcross.den))) + u")";
    const Text down =
        u"2*round(" + AsciiText(std::to_string(halfDown.num)) + u"/" +
        (halfDown.den == 1 ? Text(u"dar")
                           : u"(" + AsciiText(std::to_string(halfDown.den)) + u"*dar)") +
        u")";
    // Single quotes keep the commas inside the expressions out of the filter chain's syntax.
    return u"bwdif=mode=send_frame:parity=auto:deint=interlaced,scale=w='if(gte(dar," + frame +
           u")," + w + u",clip(" + across + u",2," + w + u"))':h='if(gte(dar," + frame +
           u"),clip(" + down + u",2," + h + u")," + h + u")',pad=" + w + u":" + h +
           u":(ow-iw)/2:(oh-ih)/2:black,setsar=" + RatioText(sar);
}

// The value after the first `option` among the arguments, if it has one.
const Text* ValueOf(const std::vector<Text>& arguments, TextView option) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == option) {
            return &arguments[i + 1];
        }
    }
    return nullptr;
}

} // namespace

Text FfmpegArguments(TextView argumentText) {
    const std::vector<Text> arguments = SplitArguments(argumentText);

    // The frame the text asks for: its size, and the sample aspect that its display aspect
    // gives (square pixels without one). A frame that cannot be read is left to FFmpeg as
    // the text gives it.
    std::optional<Ratio> size;
    std::optional<Ratio> sar;
    if (const Text* value = ValueOf(arguments, FrameSizeOption)) {
        size = ReadPair(*value, u'x', SideDigits);
    }
    if (size) {
        if (const Text* value = ValueOf(arguments, DisplayAspectOption)) {
            if (const auto aspect = ReadPair(*value, u':', SideDigits)) {
                sar = Reduced(aspect->num * size->den, aspect->den * size->num);
            }
        } else {
            sar = Ratio{1, 1};
        }
    }
    const bool fit = size && sar;
    std::optional<int> level;
    if (const Text* value = ValueOf(arguments, FrameRateOption); value && size) {
        if (const auto rate = ReadFrameRate(*value)) {
            level = LowestLevel(size->num, size->den, *rate);
        }
    }

    Text out;
    out.reserve(argumentText.size() + 256);
    const auto append = [&out](const Text& argument) {
        if (!out.empty()) {
            out.push_back(u' ');
        }
        out += QuoteArgument(argument);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Text& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == RemovedEncoderOption && hasValue) {
            ++i; // its value goes with it
        } else if (fit && argument == FrameSizeOption && hasValue) {
            append(VideoFiltersOption);
            append(FitFilters(size->num, size->den, *sar));
            ++i;
        } else if (fit && argument == DisplayAspectOption && hasValue) {
            ++i; // the filters' last one marks the frame's sample aspect
        } else if (level && argument == LevelOption && hasValue) {
            append(argument);
            append(AsciiText(std::to_string(*level)));
            ++i;
        } else {
            append(argument == RetiredAudioEncoder ? Text(NativeAudioEncoder) : argument);
        }
    }
    return out;
}

} // namespace quill
