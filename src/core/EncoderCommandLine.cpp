#include "core/EncoderCommandLine.h"

#include "core/uFunctions.h"

#include <cstddef>

namespace quill {

namespace {

struct Preset {
    const char16_t* caption;
    const char16_t* frameRate;    // -r
    const char16_t* frameSize;    // -s
    const char16_t* videoBitRate; // -b:v
    const char16_t* audioBitRate; // -b:a
    const char16_t* sampleRate;   // -ar
};

constexpr Preset Presets[PresetCount] = {
    {u"High Quality - Xbox Full HD - 1920x1080, H.264, 5 Mbit/s - AAC 320 Kbit/s, 48 kHz",
     u"30.010000", u"1920x1080", u"5000000", u"320000", u"48000"},
    {u"High Quality - Xbox HD - 1366x768, H.264, 3.5 Mbit/s - AAC 192 Kbit/s, 48 kHz", u"30.010000",
     u"1366x768", u"3500000", u"192000", u"48000"},
    {u"Standard Quality - Xbox PAL TV - 720x576, H.264, 1.5 Mbit/s, 25 fps - AAC 128 Kbit/s, "
     u"44.1 kHz",
     u"25.000000", u"720x576", u"1500000", u"128000", u"44100"},
    {u"Standard Quality - Xbox NTSC TV - 720x480, H.264, 1.5 Mbit/s, 30 fps - AAC 128 Kbit/s, "
     u"44.1 kHz",
     u"29.970000", u"720x480", u"1500000", u"128000", u"44100"},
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
    out += u" -aspect 4:3 -acodec libvo_aacenc -b:a ";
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

Text FfmpegArguments(TextView argumentText) {
    const std::vector<Text> arguments = SplitArguments(argumentText);
    Text out;
    out.reserve(argumentText.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == RemovedEncoderOption && i + 1 < arguments.size()) {
            ++i; // its value goes with it
            continue;
        }
        if (!out.empty()) {
            out.push_back(u' ');
        }
        out += arguments[i] == RetiredAudioEncoder ? Text(NativeAudioEncoder)
                                                   : QuoteArgument(arguments[i]);
    }
    return out;
}

} // namespace quill
