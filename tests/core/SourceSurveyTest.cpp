/*
 * Feeds fixed FFmpeg console text to the parser and checks what is read from it and which streams
 * are then chosen, without running an encoder or opening a source. The text goes through
 * ReadSourceSurvey into a SourceSurvey, and ChooseStreams turns that, together with a viewer's
 * wishes, into stream numbers and a subtitle choice. Described builds such text from short lines,
 * while Describe and Subtitles flatten results into strings, so that one comparison covers a whole
 * survey or subtitle choice. The tests share a constant text and these helpers but no changing
 * state, so their order does not matter.
 */
#include "core/SourceSurvey.h"

#include "AsciiTestText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quill {
namespace {

// What FFmpeg 5.1 prints for a DVD's title file, lines as it writes them.
constexpr char16_t DvdTitle[] =
    u"[mpeg @ 0x5556b0b72840] start time for stream 0 is not set in estimate_timings_from_pts\n"
    u"Input #0, mpeg, from 'C:\\DVD\\VIDEO_TS\\VTS_01_1.VOB':\n"
    u"  Duration: 00:23:04.51, start: 0.534667, bitrate: 6728 kb/s\n"
    u"  Stream #0:0[0x1bf]: Data: dvd_nav_packet\n"
    u"  Stream #0:1[0x1e0]: Video: mpeg2video (Main), yuv420p(tv, top first), 720x576 "
    u"[SAR 16:15 DAR 4:3], 25 fps, 25 tbr, 90k tbn\n"
    u"    Side data:\n"
    u"      cpb: bitrate max/min/avg: 9000000/0/0 buffer size: 1835008 vbv_delay: N/A\n"
    u"  Stream #0:2[0x80]: Audio: ac3, 48000 Hz, stereo, fltp, 448 kb/s\n"
    u"At least one output file must be specified\n";

// Follows one complete description from text to choice. The navigation data is stream 0, so the
// picture is 1 and the sound 2: a parser that assumed the picture comes first, or that dropped
// streams of other kinds and renumbered the rest, would fail here.
TEST(ReadSourceSurvey, ReadsTheDurationAndTheStreams) {
    const SourceSurvey survey = ReadSourceSurvey(DvdTitle);
    EXPECT_TRUE(survey.inputRead);
    ASSERT_TRUE(survey.duration);
    // 23 minutes and 4.51 seconds are 1384.51 seconds. The comparison allows a few units in the
    // last place, because the parser may add hours, minutes and seconds in another order than this
    // expression does.
    EXPECT_DOUBLE_EQ(*survey.duration, 23 * 60 + 4.51);
    // This must stop the test on failure, since the lines below index the vector and would read
    // past its end if a stream had been lost.
    ASSERT_EQ(survey.streams.size(), 3u);
    // The data stream is kept as Other instead of being skipped, which keeps the position in the
    // vector equal to FFmpeg's stream number for this source.
    EXPECT_EQ(survey.streams[0].kind, SourceStream::Kind::Other);
    EXPECT_EQ(survey.streams[1].kind, SourceStream::Kind::Video);
    EXPECT_EQ(survey.streams[1].index, 1);
    EXPECT_EQ(survey.streams[2].kind, SourceStream::Kind::Audio);
    const StreamChoice choice = ChooseStreams(survey);
    EXPECT_TRUE(choice.surveyed);
    EXPECT_EQ(choice.video, 1);
    // The number is FFmpeg's stream number in the input, not a count among the sounds: the only
    // sound here is 2, not 0.
    EXPECT_EQ(choice.audio, 2);
}

// Only FFmpeg's own lines count: a title or comment that reads like a stream is metadata, a
// second input is never described by "ffmpeg -i" of one source, and lines end in CR, LF or both.
TEST(ReadSourceSurvey, TakesOnlyFFmpegsOwnLines) {
    struct Case {
        const char* name;
        Text text;
        // Empty stands for a duration FFmpeg gives as "N/A". It is kept apart from 0.0, which
        // would be a known length of nothing.
        std::optional<double> duration;
        // The two stream numbers have the same type, so a row with picture and sound swapped still
        // compiles; keep the order picture, then sound when adding rows.
        std::optional<int> video;
        std::optional<int> audio;
    };
    // The decoy lines carry stream numbers that no real line of their row uses, so a decoy that is
    // chosen shows at once as 7, 9 or the like. In the first row the false video 7 stands before
    // the real video 1. In the last row the real input has no sound at all, so reading on into the
    // output's or the second input's lines would turn the expected empty sound into 1 or 2.
    const Case cases[] = {
        {"a title that reads like a stream",
         u"Input #0, matroska,webm, from 'a.mkv':\r\n"
         u"  Metadata:\r\n"
         u"    title           : x\r\n"
         u"                    :   Stream #0:7: Video: h264 (default)\r\n"
         u"  Duration: 00:00:10.00, start: 0.000000, bitrate: 100 kb/s\r\n"
         u"  Stream #0:0: Audio: opus, 48000 Hz, stereo, fltp (default)\r\n"
         u"    Metadata:\r\n"
         u"      title           :   Stream #0:9: Audio: x (default)\r\n"
         u"  Stream #0:1: Video: vp9 (Profile 0), yuv420p(tv), 640x360, 25 fps\r\n",
         10.0, 1, 0},
        {"the default sound, not the first; cover art passed over",
         u"Input #0, matroska,webm, from 'b.mkv':\n"
         u"  Duration: 01:02:03.5, start: 0.000000, bitrate: 100 kb/s\n"
         u"  Stream #0:0: Video: mjpeg (Baseline), yuvj420p(pc), 300x300, 25 fps (attached pic)\n"
         u"  Stream #0:1(eng): Video: h264 (High), yuv420p(progressive), 640x360 (default)\n"
         u"  Stream #0:2(eng): Audio: aac (LC), 44100 Hz, stereo, fltp\n"
         u"  Stream #0:3(fra): Audio: aac (LC), 44100 Hz, stereo, fltp (default)\n"
         u"  Stream #0:4: Video: png, rgb24, 90x90 (timed thumbnails)\n",
         3723.5, 1, 3},
        {"an unknown duration, lines ended by CR alone",
         u"Input #0, mpegts, from 'c.ts':\r  Duration: N/A, start: 1.400000, bitrate: N/A\r"
         u"  Stream #0:0[0x100]: Video: mpeg2video (Main), yuv420p(tv), 720x576\r",
         std::nullopt, 0, std::nullopt},
        {"what follows the description is not read",
         u"Input #0, avi, from 'd.avi':\n"
         u"  Duration: 00:00:05.00, start: 0.000000, bitrate: 100 kb/s\n"
         u"  Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p, 160x120, 25 fps\n"
         u"Output #0, mp4, to 'e.mp4':\n"
         u"  Stream #0:1: Audio: aac (LC), 44100 Hz, stereo (default)\n"
         u"Input #0, avi, from 'f.avi':\n"
         u"  Stream #0:2: Audio: mp3, 44100 Hz, stereo (default)\n",
         5.0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // The rows share the same assertions, so the row's name is added to the failure message.
        // The checks below do not stop the loop, and the remaining rows still run after a failure.
        SCOPED_TRACE(c.name);
        const SourceSurvey survey = ReadSourceSurvey(c.text);
        // An input counts as read even when its duration is unknown, as in the row whose lines end
        // in CR alone.
        EXPECT_TRUE(survey.inputRead);
        // Compares exactly, and an empty value equals only an empty one. The durations in the
        // table have exact binary forms: "01:02:03.5" is 3600 + 120 + 3.5 = 3723.5.
        EXPECT_EQ(survey.duration, c.duration);
        // Without wishes the choice rests on the kinds and marks of the streams. In the second row
        // picture 0 is cover art and picture 4 a thumbnail, which leaves 1, and sound 3 wins over
        // sound 2 by its default mark.
        const StreamChoice choice = ChooseStreams(survey);
        EXPECT_EQ(choice.video, c.video);
        EXPECT_EQ(choice.audio, c.audio);
    }
}

// The survey as lines of text, one a stream: "index kind codec [language] 'title' marks...",
// then a line for each programme: "programme N: index index ...".
std::string Describe(const SourceSurvey& survey) {
    std::string out;
    for (const SourceStream& s : survey.streams) {
        // Indexed by the enumerator's number, so the words must stand in the order of
        // SourceStream::Kind. A kind added or moved there needs the same change here, or the
        // lookup gives a wrong word or reads past the array.
        static const char* const kinds[] = {"video", "audio", "subtitle", "other"};
        out += std::to_string(s.index) + " " + kinds[static_cast<int>(s.kind)] + " " +
               Narrow(s.codec) + " [" + Narrow(s.language) + "] '" + Narrow(s.title) + "'";
        // The order of this table, not the order in FFmpeg's line, sets the order of the marks in
        // the result. Expected strings must follow it: a track that is default, forced and for the
        // hearing impaired ends in " default forced hearing".
        const std::pair<bool, const char*> marks[] = {
            {s.markedDefault, "default"},     {s.stillPicture, "still"},
            {s.comment, "comment"},           {s.forced, "forced"},
            {s.hearingImpaired, "hearing"},   {s.visualImpaired, "visual"},
            {s.descriptions, "descriptions"},
        };
        for (const auto& [set, name] : marks) {
            out += set ? std::string(" ") + name : "";
        }
        out += "\n";
    }
    // Programmes come after the streams and refer to them by number, so a stream that two
    // programmes share is described once and numbered twice. A source without programmes adds
    // nothing here.
    for (const SourceProgramme& programme : survey.programmes) {
        out += "programme " + std::to_string(programme.number) + ":";
        for (const int index : programme.streams) {
            out += " " + std::to_string(index);
        }
        out += "\n";
    }
    return out;
}

// Each stream's language, codec, marks and own title; the programmes and the streams under
// each. The texts are FFmpeg 5.1's (Debian's), as it writes them for the files of the kind.
TEST(ReadSourceSurvey, ReadsLanguagesMarksTitlesAndProgrammes) {
    struct Case {
        const char* name;
        Text text;
        // The full text that Describe must return, with a line break after the last line too. A
        // stream too many, a missing mark or a wrong title all make it differ.
        std::string described;
    };
    // Some results hang on small differences in the text. In the multiplex, video 1 is printed
    // under programmes 2 and 3 but listed once, and "No Program" ends programme 3, so stream 4
    // belongs to none. A title continued on a second line is joined with a space, giving "Audio
    // Description", and the first title of a stream stands. In the last row "(dub) (original)"
    // after "(default)" does not hide that mark, but "(forced) (LC)" gives none, and neither does
    // "(Forced)" with a capital.
    const Case cases[] = {
        {"an MKV film: commentary first, two languages, a forced and a full track",
         u"Input #0, matroska,webm, from 'film.mkv':\n"
         u"  Metadata:\n"
         u"    title           : My\n"
         u"                    : Film\n"
         u"  Duration: 00:00:03.02, start: 0.000000, bitrate: 420 kb/s\n"
         u"  Stream #0:0: Video: h264 (High), yuv420p(progressive), 320x240 [SAR 1:1 DAR 4:3], "
         u"25 fps, 25 tbr, 1k tbn\n"
         u"    Metadata:\n"
         u"      ENCODER         : Lavc59.37.100 libx264\n"
         u"  Stream #0:1(eng): Audio: aac (LC), 44100 Hz, mono, fltp (default) (comment)\n"
         u"    Metadata:\n"
         u"      title           : Director's Commentary\n"
         u"      DURATION        : 00:00:03.023000000\n"
         u"  Stream #0:2(ger): Audio: aac (LC), 44100 Hz, mono, fltp\n"
         u"    Metadata:\n"
         u"      title           : Deutsch\n"
         u"  Stream #0:3(ger): Subtitle: subrip (forced)\n"
         u"  Stream #0:4(eng): Subtitle: ass (default) (forced) (hearing impaired)\n"
         u"    Metadata:\n"
         u"      ENCODER         : Lavc59.37.100 ass\n"
         u"At least one output file must be specified\n",
         "0 video h264 [] ''\n"
         "1 audio aac [eng] 'Director's Commentary' default comment\n"
         "2 audio aac [ger] 'Deutsch'\n"
         "3 subtitle subrip [ger] '' forced\n"
         "4 subtitle ass [eng] '' default forced hearing\n"},
        {"a DVB multiplex: a radio programme first, then the TV programme",
         u"Input #0, mpegts, from 'mux.ts':\n"
         u"  Duration: 00:00:03.01, start: 1.429089, bitrate: 1292 kb/s\n"
         u"  Program 1 \n"
         u"    Metadata:\n"
         u"      service_name    : Radio\n"
         u"  Stream #0:0[0x100](deu): Audio: mp2 ([3][0][0][0] / 0x0003), 44100 Hz, mono, "
         u"fltp, 384 kb/s\n"
         u"  Program 2 TV\n"
         u"    Metadata:\n"
         u"      title           : not a stream's\n"
         u"  Stream #0:1[0x101]: Video: mpeg2video (Main) ([2][0][0][0] / 0x0002), "
         u"yuv420p(tv, progressive), 320x240 [SAR 1:1 DAR 4:3], 25 fps, 25 tbr, 90k tbn\n"
         u"    Side data:\n"
         u"      cpb: bitrate max/min/avg: 0/0/0 buffer size: 49152 vbv_delay: N/A\n"
         u"  Stream #0:2[0x102](deu): Audio: mp2 ([3][0][0][0] / 0x0003), 44100 Hz, mono, "
         u"s16p, 384 kb/s (visual impaired) (descriptions)\n"
         u"  Stream #0:3[0x103](deu): Subtitle: dvb_teletext ([6][0][0][0] / 0x0006)\n"
         u"  Program 3 \n"
         u"  Stream #0:1[0x101]: Video: mpeg2video (Main), yuv420p(tv, progressive)\n"
         u"  No Program\n"
         u"  Stream #0:4[0x1ff]: Data: bin_data ([6][0][0][0] / 0x0006)\n",
         "0 audio mp2 [deu] ''\n"
         "1 video mpeg2video [] ''\n"
         "2 audio mp2 [deu] '' visual descriptions\n"
         "3 subtitle dvb_teletext [deu] ''\n"
         "4 other bin_data [] ''\n"
         "programme 1: 0\n"
         "programme 2: 1 2 3\n"
         "programme 3: 1\n"},
        {"a title of two lines, another block's title, a stream line inside a value",
         u"Input #0, matroska,webm, from 'a.mkv':\n"
         u"  Stream #0:0(eng): Audio: opus, 48000 Hz, stereo, fltp\n"
         u"    Metadata:\n"
         u"      TITLE           : Audio\n"
         u"                      : Description\n"
         u"      title           : a second title is not read\n"
         u"  Stream #0:1: Video: vp9, yuv420p(tv), 640x360, 25 fps (attached pic)\n"
         u"    Side data:\n"
         u"      title           : side data, not metadata\n"
         u"    Metadata:\n"
         u"      comment         : Cover (front)\n"
         u"                      :   Stream #0:7: Audio: x (default)\n"
         u"                    :   Stream #0:8: Audio: x (default)\n"
         u"      title_sort      : not the title\n"
         u"  Stream #0:2: Attachment: none\n"
         u"    Metadata:\n"
         u"      filename        : font.ttf\n",
         "0 audio opus [eng] 'Audio Description'\n"
         "1 video vp9 [] '' still\n"
         "2 other none [] ''\n"},
        {"a language with brackets and a colon; marks that are no marks",
         u"Input #0, matroska,webm, from 'b.mkv':\n"
         u"  Stream #0:0(x(y: z)w): Audio: aac (LC), 48000 Hz (default) (dub) (original)\n"
         u"  Stream #0:1(und): Subtitle: hdmv_pgs_subtitle, 1920x1080 (default) (forced)\n"
         u"  Stream #0:2: Subtitle: dvd_subtitle (mp4s / 0x7334706D), 720x576 (Forced)\n"
         u"  Stream #0:3: Audio: aac (forced) (LC)\n"
         u"  Stream #0:4: Video: h264 (comment), 64x64 (timed thumbnails)\n",
         "0 audio aac [x(y: z)w] '' default\n"
         "1 subtitle hdmv_pgs_subtitle [und] '' default forced\n"
         "2 subtitle dvd_subtitle [] ''\n"
         "3 audio aac [] ''\n"
         "4 video h264 [] '' still\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing one string also checks what must be absent: the film's own title "My Film" may
        // not turn up as the title of stream 0, which has metadata but no title in it.
        EXPECT_EQ(Describe(ReadSourceSurvey(c.text)), c.described);
    }
}

// The kind decides whether a track can be burned in at all, and ChooseStreams relies on it: a
// teletext track marked forced is passed over in its table below.
TEST(SubtitleKindOf, TellsTextFromBitmapsAndFromWhatIsNeverBurned) {
    // Codec names match exactly, including case: "subrip" is text, but "Subrip" is None. The empty
    // name and "none" give None as well, so a codec that could not be read does not pass for text.
    const std::pair<TextView, SubtitleKind> cases[] = {
        {u"subrip", SubtitleKind::Text},
        {u"ass", SubtitleKind::Text},
        {u"ssa", SubtitleKind::Text},
        {u"webvtt", SubtitleKind::Text},
        {u"mov_text", SubtitleKind::Text},
        {u"text", SubtitleKind::Text},
        {u"hdmv_pgs_subtitle", SubtitleKind::Bitmap},
        {u"dvd_subtitle", SubtitleKind::Bitmap},
        {u"dvb_subtitle", SubtitleKind::Bitmap},
        {u"xsub", SubtitleKind::Bitmap},
        {u"dvb_teletext", SubtitleKind::None},
        {u"eia_608", SubtitleKind::None},
        {u"none", SubtitleKind::None},
        {u"Subrip", SubtitleKind::None},
        {u"", SubtitleKind::None},
    };
    for (const auto& [codec, kind] : cases) {
        // The codec is printed on failure to tell which row it was, as these rows have no names of
        // their own.
        EXPECT_EQ(SubtitleKindOf(codec), kind) << Narrow(codec);
    }
}

// FFmpeg's description of a source from short lines: "Program N" starts a programme, any
// other line is a stream line from its index on, with its title after " | ".
Text Described(std::initializer_list<const char*> lines) {
    // The text starts with the input line and the duration because an input line alone does not
    // count as a survey, as the test of unopened sources shows. The tests that use this text do
    // not check the duration.
    std::string text = "Input #0, matroska,webm, from 'Film.mkv':\n"
                       "  Duration: 01:40:00.00, start: 0.000000, bitrate: 4000 kb/s\n";
    // Each literal is copied into a std::string so that it can be searched and cut below.
    for (const std::string line : lines) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for a prefix.
        if (line.rfind("Program", 0) == 0) {
            // The space before the line break is how FFmpeg ends the line of a programme without a
            // name, as in "Program 1 " in the multiplex above.
            text += "  " + line + " \n";
            continue;
        }
        // Without a title this is npos, and substr(0, npos) below then takes the whole line. With
        // one, "2: Audio: ac3 | KOMMENTAR" is cut at the bar into the stream line "Stream #0:2:
        // Audio: ac3" and the title "KOMMENTAR".
        const std::size_t bar = line.find(" | ");
        text += "  Stream #0:" + line.substr(0, bar) + "\n";
        if (bar != std::string::npos) {
            // The title needs its "Metadata:" heading and the deeper indent to belong to the
            // stream just written. The 3 skips the space, the bar and the space after it.
            text += "    Metadata:\n      title           : " + line.substr(bar + 3) + "\n";
        }
    }
    return Wide(text + "At least one output file must be specified\n");
}

// The subtitles chosen, in short: "file <path>", "0:<index> si <ordinal> text|bitmap", or "".
std::string Subtitles(const StreamChoice& choice) {
    // No subtitle gives an empty string, which lets a table row say "nothing burned" with "".
    if (!choice.subtitle) {
        return "";
    }
    const SubtitleChoice& s = *choice.subtitle;
    // A subtitle choice without a stream number is a file beside the source, so the path is read
    // only in that case.
    if (!s.stream) {
        return "file " + Narrow(s.sidecarPath);
    }
    // Two numbers are shown because they count differently: the first among all streams of the
    // input, the second among its subtitle streams from 0. With a picture at 0, a sound at 1 and
    // subtitles at 2, 3 and 4, the last is "0:4 si 2". Tracks that cannot be burned count too, as
    // the row with teletext at 3 shows.
    return "0:" + std::to_string(*s.stream) + " si " + std::to_string(s.subtitleOrdinal) +
           (s.bitmap ? " bitmap" : " text");
}

// The choice's inputs besides the survey.
StreamWishes Wishes(TextView user, bool soundInMine, bool subtitlesInMine,
                    std::vector<SubtitleFile> files = {}) {
    // The values are given by position, and the two wishes are both bool: sound first, then
    // subtitles. Swapping them would compile and quietly test the other wish.
    return StreamWishes{Text(user), soundInMine, subtitlesInMine, std::move(files)};
}

// Every rule of the choice, each where it decides: the picture, the sound from the picture's
// programme and past commentaries and descriptions, the user's language, and the subtitles
// from a file beside the source, by the settings and by their marks.
TEST(ChooseStreams, TakesTheStreamsAViewerExpects) {
    // The user's language is a tag with a region, while streams say "ger" or "deu" and files "de",
    // "ger" or "deu". The rows mix these forms on purpose, since they must all count as the same
    // language.
    const Text german = u"de-DE";
    // The values are the path, the language, then the marks for forced and for the hearing
    // impaired. An empty language means the file names none, which ranks between the user's
    // language and another one.
    const SubtitleFile full{u"C:\\F\\Film.srt", u"", false, false};
    const SubtitleFile germanFile{u"C:\\F\\Film.de.srt", u"de", false, false};
    const SubtitleFile germanForced{u"C:\\F\\Film.ger.forced.srt", u"ger", true, false};
    const SubtitleFile germanSdh{u"C:\\F\\Film.deu.sdh.srt", u"deu", false, true};
    const SubtitleFile english{u"C:\\F\\Film.en.srt", u"en", false, false};
    struct Case {
        const char* name;
        Text text;
        // A row with {} asks for nothing and has no files, leaving the decision to the streams
        // alone.
        StreamWishes wishes;
        // Empty is an expected result here, not a gap in the row: a song whose only picture is its
        // cover has no picture, and a TV programme without sound gets none from the radio
        // programme.
        std::optional<int> video;
        std::optional<int> audio;
        // In the short form that Subtitles returns, so it must match that function's spelling
        // exactly.
        std::string subtitles;
    };
    // The choices build on each other: the picture narrows the programmes, their sounds are
    // ranked, and the sound's language weighs on the subtitles. In the multiplex row the picture
    // is 1 in programme 2, so the radio's default sound 0 is out and sound 2 is taken. Subtitle 3
    // is forced and in that sound's language, and is the first subtitle of the input, hence "0:3
    // si 0 bitmap"; the forced track 4 belongs to programme 3 and is left alone.
    const Case cases[] = {
        // The picture.
        {"cover art first, then the picture",
         Described({"0: Video: mjpeg, 300x300 (attached pic)", "1: Video: h264, 640x360",
                    "2: Audio: aac"}),
         {},
         1,
         2,
         ""},
        {"an audio-only file has no picture",
         Described({"0(und): Audio: aac (LC) (default)"}),
         {},
         std::nullopt,
         0,
         ""},
        {"a song whose only picture is its cover",
         Described({"0: Audio: mp3, 44100 Hz", "1: Video: mjpeg, 200x200 (attached pic)",
                    "2: Video: png, 90x90 (timed thumbnails)"}),
         {},
         std::nullopt,
         0,
         ""},
        // The sound.
        {"the default sound",
         Described({"0: Video: h264", "1: Audio: aac", "2: Audio: aac (default)"}),
         {},
         0,
         2,
         ""},
        {"a default commentary marked so is passed over for the first plain track",
         Described({"0: Video: h264", "1(eng): Audio: aac (default) (comment)",
                    "2(eng): Audio: aac (visual impaired)", "3(eng): Audio: aac (descriptions)",
                    "4(eng): Audio: aac", "5(eng): Audio: aac"}),
         {},
         0,
         4,
         ""},
        {"commentaries and descriptions told by their titles",
         Described({"0: Video: h264", "1: Audio: ac3 (default) | Director's Commentary",
                    "2: Audio: ac3 | KOMMENTAR", "3: Audio: ac3 | Audio Description",
                    "4: Audio: ac3 | English AD", "5: Audio: ac3 | for the visually impaired",
                    "6: Audio: ac3 | Audiodeskription", "7: Audio: ac3 | Descriptive Audio",
                    "8: Audio: ac3 | Comment ca va - Adventure (English 5.1)"}),
         {},
         0,
         8,
         ""},
        {"the default plain track over the first plain one",
         Described({"0: Video: h264", "1: Audio: aac | Commentary", "2: Audio: aac",
                    "3: Audio: aac (default)"}),
         {},
         0,
         3,
         ""},
        {"only commentaries: the default one",
         Described(
             {"0: Video: h264", "1: Audio: aac (comment)", "2: Audio: aac (default) (comment)"}),
         {},
         0,
         2,
         ""},
        {"only commentaries, none default: the first",
         Described({"0: Video: h264", "1: Audio: aac (comment)", "2: Audio: aac | commentaire"}),
         {},
         0,
         1,
         ""},
        {"my language asked for: the plain German track, not the English default",
         Described({"0: Video: h264", "1(eng): Audio: aac (default)",
                    "2(ger): Audio: aac (comment)", "3(ger): Audio: aac",
                    "4(deu): Audio: aac (default)"}),
         Wishes(german, true, false), 0, 4, ""},
        {"my language not asked for",
         Described({"0: Video: h264", "1(eng): Audio: aac (default)", "2(ger): Audio: aac"}),
         Wishes(german, false, false), 0, 1, ""},
        {"my language asked for, only a German commentary",
         Described(
             {"0: Video: h264", "1(eng): Audio: aac (default)", "2(ger): Audio: aac | Kommentar"}),
         Wishes(german, true, false), 0, 1, ""},
        {"my language asked for, none in it; no language known",
         Described({"0: Video: h264", "1(fre): Audio: aac", "2(eng): Audio: aac (default)"}),
         Wishes(u"", true, false), 0, 2, ""},
        // The picture's programme.
        {"a multiplex with a radio programme first: the TV programme's sound",
         Described({"Program 1", "0[0x100](deu): Audio: mp2 (default)", "Program 2",
                    "1[0x101]: Video: mpeg2video", "2[0x102](deu): Audio: mp2",
                    "3[0x103](deu): Subtitle: dvb_subtitle (forced)", "Program 3",
                    "4[0x104](deu): Subtitle: dvb_subtitle (forced)"}),
         {},
         1,
         2,
         "0:3 si 0 bitmap"},
        {"a TV programme without sound takes none of the radio's",
         Described({"Program 1", "0[0x100]: Audio: mp2", "Program 2", "1[0x101]: Video: h264"}),
         {},
         1,
         std::nullopt,
         ""},
        {"a picture in two programmes: the sounds of both",
         Described({"Program 1", "0: Audio: mp2 (comment)", "1: Video: h264", "Program 2",
                    "1: Video: h264", "2: Audio: mp2", "Program 3", "3: Audio: mp2 (default)"}),
         {},
         1,
         2,
         ""},
        // Forced subtitles.
        {"a forced track in the sound's language",
         Described({"0: Video: h264", "1(eng): Audio: aac", "2(ger): Subtitle: subrip (forced)",
                    "3(eng): Subtitle: subrip", "4(en): Subtitle: ass (forced)"}),
         {},
         0,
         1,
         "0:4 si 2 text"},
        {"a forced track in no language; one in the sound's language first",
         Described({"0: Video: h264", "1(eng): Audio: aac", "2(und): Subtitle: subrip (forced)",
                    "3(eng): Subtitle: subrip (forced)"}),
         {},
         0,
         1,
         "0:3 si 1 text"},
        {"forced by its title; not when it says non-forced; teletext never",
         Described({"0: Video: h264", "1(eng): Audio: aac", "2(eng): Subtitle: subrip | Non-Forced",
                    "3(eng): Subtitle: dvb_teletext (forced)",
                    "4(eng): Subtitle: hdmv_pgs_subtitle | English [FORCED]"}),
         {},
         0,
         1,
         "0:4 si 2 bitmap"},
        {"no forced track: nothing burned",
         Described({"0: Video: h264", "1(eng): Audio: aac", "2(eng): Subtitle: subrip (default)"}),
         Wishes(german, true, true), 0, 1, ""},
        {"a forced commentary is no forced track",
         Described({"0: Video: h264", "1(eng): Audio: aac",
                    "2(eng): Subtitle: subrip (forced) | Commentary"}),
         {},
         0,
         1,
         ""},
        // Subtitles in my language.
        {"sound in another language: the full German track over the forced one",
         Described(
             {"0: Video: h264", "1(eng): Audio: aac (default)", "2(ger): Subtitle: subrip (forced)",
              "3(ger): Subtitle: subrip (hearing impaired)", "4(eng): Subtitle: subrip (forced)",
              "5(ger): Subtitle: subrip", "6(ger): Subtitle: subrip"}),
         Wishes(german, false, true), 0, 1, "0:5 si 3 text"},
        {"only a German track for the hearing impaired: it, over a forced one",
         Described({"0: Video: h264", "1(eng): Audio: aac", "2(ger): Subtitle: subrip (forced)",
                    "3(ger): Subtitle: ass | Deutsch SDH"}),
         Wishes(german, false, true), 0, 1, "0:3 si 1 text"},
        {"only a forced German track",
         Described(
             {"0: Video: h264", "1(eng): Audio: aac", "2(ger): Subtitle: dvd_subtitle (forced)"}),
         Wishes(german, false, true), 0, 1, "0:2 si 0 bitmap"},
        {"the setting off: the forced English track",
         Described({"0: Video: h264", "1(eng): Audio: aac", "2(ger): Subtitle: subrip",
                    "3(eng): Subtitle: subrip (forced)"}),
         Wishes(german, false, false), 0, 1, "0:3 si 1 text"},
        {"sound in my language: only what is forced in it",
         Described({"0: Video: h264", "1(eng): Audio: aac", "2(ger): Audio: aac (default)",
                    "3(ger): Subtitle: subrip", "4(ger): Subtitle: subrip | Forced"}),
         Wishes(german, false, true), 0, 2, "0:4 si 1 text"},
        {"sound in my language by my wish, then the same",
         Described({"0: Video: h264", "1(eng): Audio: aac (default)", "2(ger): Audio: aac",
                    "3(ger): Subtitle: subrip", "4(eng): Subtitle: subrip (forced)"}),
         Wishes(german, true, true), 0, 2, ""},
        {"sound in no known language: nothing by the setting",
         Described({"0: Video: h264", "1(und): Audio: aac", "2(ger): Subtitle: subrip"}),
         Wishes(german, false, true), 0, 1, ""},
        {"my language unknown: nothing by the setting",
         Described({"0: Video: h264", "1(eng): Audio: aac", "2(ger): Subtitle: subrip"}),
         Wishes(u"", false, true), 0, 1, ""},
        {"the German track of another programme is not the picture's",
         Described({"Program 1", "0: Video: h264", "1(eng): Audio: mp2", "Program 2",
                    "2: Video: h264", "3(ger): Subtitle: dvb_subtitle"}),
         Wishes(german, false, true), 0, 1, ""},
        // Subtitle files beside the source.
        {"a file beside the source over every track",
         Described({"0: Video: h264", "1(eng): Audio: aac", "2(eng): Subtitle: subrip (forced)"}),
         Wishes(german, false, false, {full}), 0, 1, "file C:\\F\\Film.srt"},
        {"files: mine before none before another",
         Described({"0: Video: h264", "1(eng): Audio: aac"}),
         Wishes(german, false, false, {english, full, germanFile}), 0, 1,
         "file C:\\F\\Film.de.srt"},
        {"files: none before another", Described({"0: Video: h264", "1(eng): Audio: aac"}),
         Wishes(german, false, false, {english, full}), 0, 1, "file C:\\F\\Film.srt"},
        {"files: another language, the first by name",
         Described({"0: Video: h264", "1(eng): Audio: aac"}),
         Wishes(u"", false, false, {english, germanFile}), 0, 1, "file C:\\F\\Film.en.srt"},
        {"files: sound in another language, the full one before the forced and SDH ones",
         Described({"0: Video: h264", "1(eng): Audio: aac"}),
         Wishes(german, false, false, {germanForced, germanSdh, germanFile}), 0, 1,
         "file C:\\F\\Film.de.srt"},
        {"files: sound in my language, the forced one",
         Described({"0: Video: h264", "1(ger): Audio: aac"}),
         Wishes(german, false, false, {germanFile, germanSdh, germanForced}), 0, 1,
         "file C:\\F\\Film.ger.forced.srt"},
        {"files: SDH when it is all there is in my language",
         Described({"0: Video: h264", "1(eng): Audio: aac"}),
         Wishes(german, false, false, {english, germanSdh}), 0, 1, "file C:\\F\\Film.deu.sdh.srt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text goes through the real parser instead of a survey built by hand, so a failure
        // here can also come from ReadSourceSurvey. If its own tests fail too, start with those.
        const StreamChoice choice = ChooseStreams(ReadSourceSurvey(c.text), c.wishes);
        // Surveyed says that the source could be described, not that a picture was found: it holds
        // for the audio-only rows as well.
        EXPECT_TRUE(choice.surveyed);
        EXPECT_EQ(choice.video, c.video);
        // Language comes first when asked for, then plain tracks before commentaries and
        // descriptions, then the default mark, then the order in the file. With English 1 as
        // default, German commentary 2, German 3 and German default 4, the result is 4. If the
        // only German track is a commentary, the wish gives way and English 1 stays. Titles are
        // judged by more than a matching start: "Comment ca va - Adventure" counts as plain.
        EXPECT_EQ(choice.audio, c.audio);
        // A file beside the source goes before the tracks inside it. Otherwise, with the setting
        // on and sound in another known language, a full track in the user's language is
        // preferred, then one for the hearing impaired, then a forced one. With German subtitles 2
        // forced, 3 for the hearing impaired, and 5 and 6 full, 5 is taken, the fourth subtitle,
        // so "si 3". In the remaining cases only a forced track can be chosen.
        EXPECT_EQ(Subtitles(choice), c.subtitles);
    }
}

// A source FFmpeg could not open is not surveyed, and nothing is chosen for it.
TEST(ReadSourceSurvey, KnowsNothingOfASourceFFmpegCouldNotOpen) {
    // Three ways to end up without a description: an error message instead of one, an input line
    // with nothing after it, and no text at all.
    for (const Text& text : {Text(u"C:\\a.avi: No such file or directory\n"),
                             Text(u"Input #0, avi, from 'a.avi':\n"), Text()}) {
        const StreamChoice choice = ChooseStreams(ReadSourceSurvey(text));
        // This flag lets a caller tell a source that could not be described from one that was
        // described and has no picture or sound; the stream numbers are empty in both cases.
        EXPECT_FALSE(choice.surveyed);
        EXPECT_FALSE(choice.video);
        EXPECT_FALSE(choice.audio);
    }
}

TEST(ClockSeconds, ReadsHoursMinutesAndSecondsWithTheirFraction) {
    // Compares exactly, unlike the DVD test: with zero hours and minutes nothing is added that
    // could round, so the result must be the double nearest to 4.01.
    EXPECT_EQ(ClockSeconds(u"00:00:04.01"), 4.01);
    // The fraction may be left out, and the hours count in full: 10 * 3600 = 36000.
    EXPECT_EQ(ClockSeconds(u"10:00:00"), 36000.0);
    EXPECT_EQ(ClockSeconds(u"01:02:03.5"), 3723.5);
    // The whole text must be a clock time. Refused are a missing field ("1:2"), letters in a
    // field, a point without digits after it, a second point and a sign, so a broken text is not
    // read as far as it happens to make sense.
    for (const TextView text : {u"N/A", u"", u"1:2", u"a:00:00", u"00:00:0x", u"00:00:01.",
                                u"-1:00:00", u"00:00:01.5.5"}) {
        // The result is empty and not 0, which would pass for a real time. The text is narrowed
        // character by character for the message, which works because these rows are plain ASCII.
        EXPECT_EQ(ClockSeconds(text), std::nullopt) << std::string(text.begin(), text.end());
    }
}

} // namespace
} // namespace quill
