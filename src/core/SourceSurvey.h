#pragma once
// What a source holds, as FFmpeg describes it when it is given the source alone
// ("ffmpeg -hide_banner -i <source>"): its duration, its programmes and its streams with their
// languages, titles and marks. From it a row's streams are chosen (a fixed "-map 0:0 -map 0:1"
// fails for a DVD's title file, whose first stream is navigation data, for any file without
// sound, and for a film whose first sound is a commentary), and the queue's time left is
// worked out before a row runs. Pure functions of FFmpeg's text.

#include "core/Text.h"

#include <optional>
#include <vector>

namespace quill {

// How a subtitle stream is drawn on the picture, by its codec: text is rendered in its own
// styles, bitmaps are laid over the picture. Other kinds (teletext, closed captions carried in
// the picture) are never burned in.
enum class SubtitleKind { None, Text, Bitmap };

// The kind of subtitles a codec name of FFmpeg's holds: text for "subrip", "ass", "ssa",
// "webvtt", "mov_text" and "text"; bitmaps for "hdmv_pgs_subtitle", "dvd_subtitle",
// "dvb_subtitle" and "xsub"; none for any other.
SubtitleKind SubtitleKindOf(TextView codec);

struct SourceStream {
    enum class Kind { Video, Audio, Subtitle, Other };
    int index = 0; // the "0:<index>" FFmpeg maps it by
    Kind kind = Kind::Other;
    bool markedDefault = false; // "(default)"
    bool stillPicture = false;  // cover art or a thumbnail: "(attached pic)", "(timed thumbnails)"
    // The codec's name as FFmpeg gives it ("h264", "subrip"); "none" for a codec it knows not.
    Text codec;
    // The language code the container gives ("eng" of "Stream #0:1(eng)"); empty for none.
    Text language;
    // The stream's own title (its "title" in its Metadata block); empty for none. A title of
    // several lines is one line here, its lines joined by a blank.
    Text title;
    // Dispositions the choice reads: "(comment)", "(forced)", "(hearing impaired)",
    // "(visual impaired)", "(descriptions)".
    bool comment = false;
    bool forced = false;
    bool hearingImpaired = false;
    bool visualImpaired = false;
    bool descriptions = false;
};

// A programme of a broadcast multiplex ("  Program 2"): the streams FFmpeg lists under it.
struct SourceProgramme {
    int number = 0;
    std::vector<int> streams; // their "0:<index>"
};

struct SourceSurvey {
    // FFmpeg opened the source and described it: its "Input #0" section was there.
    bool inputRead = false;
    // The duration in seconds; none when FFmpeg gave "N/A" or nothing that reads as a time.
    std::optional<double> duration;
    // Each stream once, by index. FFmpeg lists a stream under every programme that holds it.
    std::vector<SourceStream> streams;
    // The programmes, in FFmpeg's order; none for a source that lists no programme. Streams
    // under "  No Program" belong to none.
    std::vector<SourceProgramme> programmes;
};

// Reads FFmpeg's description of input #0. Only lines that FFmpeg itself starts are read: a
// stream line starts with exactly two blanks and "Stream #0:", which no metadata value can
// begin (FFmpeg indents every line of a value further), so a title or comment never passes
// for a stream; likewise a programme line, and a stream's title is read only from the key
// line FFmpeg writes in that stream's own Metadata block, never from a value's lines.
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
    // The first video stream that is a real picture (not cover art, not a thumbnail). None in
    // a surveyed source: the row ends with NoPictureError before any encoder runs.
    std::optional<int> video;
    // The sound a viewer expects (ChooseStreams says how it is chosen); none for a source
    // without sound, which then gets a silent track.
    std::optional<int> audio;
    // The subtitles burned in, if any.
    std::optional<SubtitleChoice> subtitle;
};

// What a row ends with when its source holds no real picture: only sound, or sound and its
// cover art.
inline constexpr TextView NoPictureError = u"This file holds no picture to convert";

// A subtitle file beside the source, made for it ("Film.en.forced.srt" for "Film.mkv"):
// core/SubtitleFiles.h finds them among a folder's names.
struct SubtitleFile {
    Text path;     // the file's full path
    Text language; // the language code its name carries; empty for none
    bool forced = false;
    bool hearingImpaired = false;
};

// What the choice weighs besides the source: the user, the two settings and the files beside
// the source.
struct StreamWishes {
    // The user's language (Windows' display language, "de-DE"); empty when not known.
    Text userLanguage;
    // "Prefer sound in my language when the file has it".
    bool soundInMyLanguage = false;
    // "Burn in subtitles in my language when the sound is in another".
    bool subtitlesInMyLanguage = false;
    // The subtitle files beside the source, in the order of their names.
    std::vector<SubtitleFile> subtitleFiles;
};

// The streams a row converts, each from the programme of the chosen picture where the source
// lists programmes:
// - the picture: the first real one;
// - the sound: with soundInMyLanguage, a plain track in the user's language (the default one
//   among them, else the first); else the default track if it is plain, else the first plain
//   track, else the default, else the first. A plain track is marked neither comment, visual
//   impaired nor descriptions, and its title speaks of no commentary or audio description;
// - the subtitles, one at most: a subtitle file beside the source (by language: the user's,
//   then none, then any; within one, one not for the hearing impaired first, and a forced one
//   first when the sound is in the user's language, last when not; then by name); else, with
//   subtitlesInMyLanguage and sound known to be in another language, a track in the user's
//   language (a full one over a forced one, one not for the hearing impaired over one that
//   is); else a forced track (marked so, or titled so) in the sound's language, else in none.
//   Commentary tracks are passed over; only text and bitmap subtitles are burned.
StreamChoice ChooseStreams(const SourceSurvey& survey, const StreamWishes& wishes = {});

// "hours:minutes:seconds.fraction" as seconds, the fraction kept; nothing when the text is no
// such time (each of the three parts digits, the first two whole).
std::optional<double> ClockSeconds(TextView text);

} // namespace quill
