#pragma once
// What a source holds, as FFmpeg describes it when it is given the source alone
// ("ffmpeg -hide_banner -i <source>"): its duration and its streams. From it a row's streams are
// chosen by kind (the design's fixed "-map 0:0 -map 0:1" fails for a DVD's title file, whose
// first stream is navigation data, and for any file without sound), and the queue's time left
// is worked out before a row runs. Pure functions of FFmpeg's text.

#include "core/Text.h"

#include <optional>
#include <vector>

namespace quill {

struct SourceStream {
    enum class Kind { Video, Audio, Other };
    int index = 0; // the "0:<index>" FFmpeg maps it by
    Kind kind = Kind::Other;
    bool markedDefault = false; // "(default)"
    bool stillPicture = false;  // cover art or a thumbnail: "(attached pic)", "(timed thumbnails)"
};

struct SourceSurvey {
    // FFmpeg opened the source and described it: its "Input #0" section was there.
    bool inputRead = false;
    // The duration in seconds; none when FFmpeg gave "N/A" or nothing that reads as a time.
    std::optional<double> duration;
    std::vector<SourceStream> streams;
};

// Reads FFmpeg's description of input #0. Only lines that FFmpeg itself starts are read: a
// stream line starts with exactly two blanks and "Stream #0:", which no metadata value can
// begin (FFmpeg indents every line of a value further), so a title or comment never passes
// for a stream.
SourceSurvey ReadSourceSurvey(TextView output);

// The subtitles burned into a row's picture: an embedded track or a file beside the source.
struct SubtitleChoice {
    // An embedded track: the "0:<index>" stream FFmpeg maps it by, and its place among the
    // source's subtitle streams (0 for the first), which the subtitles filter takes as "si".
    std::optional<int> stream;
    int subtitleOrdinal = 0;
    // A file beside the source: its full path. Empty for an embedded track.
    Text sidecarPath;
    // Bitmap subtitles (PGS, VobSub, DVB) are laid over the picture; text subtitles (SRT,
    // ASS/SSA, WebVTT, mov_text) are rendered with their styles.
    bool bitmap = false;
};

// The streams a row converts.
struct StreamChoice {
    // Chosen from a survey; when false, FFmpeg is left to take the first real picture and the
    // first sound, if any, by kind.
    bool surveyed = false;
    // The first video stream that is a real picture (not cover art, not a thumbnail).
    std::optional<int> video;
    // The first audio stream marked default, else the first audio stream; none for a source
    // without sound, which then gets a silent track.
    std::optional<int> audio;
    // The subtitles burned in, if any.
    std::optional<SubtitleChoice> subtitle;
};

StreamChoice ChooseStreams(const SourceSurvey& survey);

// "hours:minutes:seconds.fraction" as seconds, the fraction kept; nothing when the text is no
// such time (each of the three parts digits, the first two whole).
std::optional<double> ClockSeconds(TextView text);

} // namespace quill
