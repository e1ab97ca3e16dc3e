// Runs the real encoder (Debian's FFmpeg, the version the program's own build is made from) on
// the shapes a folder of home videos holds: describes each source as the program does, chooses
// its streams, converts it with what FFmpeg is given for a preset, and reads the output back.

#include "core/ArgumentQuoting.h"
#include "core/EncoderCommandLine.h"
#include "core/SourceSurvey.h"

#include "AsciiTestText.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace quill {
namespace {

namespace fs = std::filesystem;

// The shell's words for one argument: in single quotes.
std::string ShellWord(const Text& argument) {
    std::string out = "'";
    for (const char c : Narrow(argument)) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// What a command printed on its output and errors.
std::string Capture(const std::string& command) {
    std::string out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"),
                                                     pclose);
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        out += buffer.data();
    }
    return out;
}

class RealSources : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(fs::exists(QUILL_FFMPEG_PATH)) << "the encoder is needed";
        char pattern[] = "/tmp/quill-realsurvey-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        const std::string make = std::string(QUILL_FFMPEG_PATH) + " -nostdin -loglevel error -y ";
        const std::string picture = "-f lavfi -i testsrc2=size=640x360:rate=25:duration=3 ";
        const std::string sound = "-f lavfi -i sine=frequency=440:duration=3 ";
        const std::string cover = "-f lavfi -i color=c=red:size=300x300:duration=0.04 ";
        const std::pair<const char*, std::string> sources[] = {
            // A DVD's title file: navigation data, then the picture, then the sound.
            {"dvd.vob", picture + sound + "-target pal-dvd"},
            {"silent.mp4", picture + "-c:v libx264 -pix_fmt yuv420p"},
            {"soundfirst.mp4", picture + sound + "-map 1:a -map 0:v -c:v libx264 -c:a aac"},
            // Two sounds, the second marked default, and cover art after the picture.
            {"cover.mp4", picture + sound + sound + cover +
                              "-map 0:v -map 1:a -map 2:a -map 3:v -c:v:0 libx264 -c:v:1 png "
                              "-c:a aac -disposition:v:1 attached_pic -disposition:a:0 0 "
                              "-disposition:a:1 default"},
            // A thin strip, too small for the deinterlacer.
            {"tiny.mp4", "-f lavfi -i testsrc2=size=2x240:rate=25:duration=3 " + sound +
                             "-c:v libx264 -pix_fmt yuv420p -c:a aac"},
            // One pixel and no sound.
            {"dot.mkv", "-f lavfi -i color=c=red:size=16x16:rate=25:duration=3,scale=1:1,"
                        "format=yuv420p -c:v ffv1"},
            // A camcorder's AVCHD clip: interlaced H.264 and AC-3 in 192-byte packets.
            {"avchd.mts", "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=3 " + sound +
                              "-vf setfield=tff -flags +ilme+ildct -c:v libx264 -x264opts tff=1 "
                              "-pix_fmt yuv420p -c:a ac3 -f mpegts -mpegts_m2ts_mode 1"},
        };
        const std::string loud = "-f lavfi -i sine=frequency=440:duration=3 ";
        const std::string quiet = "-f lavfi -i sine=frequency=1000:duration=3,volume=0.03 ";
        const std::string subtitles = "-i '" + WriteSubtitles().string() + "' ";
        const std::pair<const char*, std::string> films[] = {
            // A forced English track, then a full one.
            {"forced.mkv", picture + sound + subtitles + subtitles +
                               "-map 0:v -map 1:a -map 2 -map 3 -c:v libx264 -c:a aac -c:s srt "
                               "-metadata:s:a:0 language=eng -metadata:s:s:0 language=eng "
                               "-disposition:s:0 forced -metadata:s:s:1 language=eng "
                               "-disposition:s:1 0"},
            // The commentary first and marked default, quiet; the film's sound loud.
            {"commentary.mkv", picture + quiet + loud +
                                   "-map 0:v -map 1:a -map 2:a -c:v libx264 -c:a aac "
                                   "-metadata:s:a:0 language=eng -metadata:s:a:1 language=eng "
                                   "-metadata:s:a:0 \"title=Director's Commentary\" "
                                   "-disposition:a:0 default+comment -disposition:a:1 0"},
            // English sound first and default, German second; German subtitles, full and
            // forced, and English ones for the hearing impaired.
            {"languages.mkv", picture + sound + sound + subtitles + subtitles + subtitles +
                                  "-map 0:v -map 1:a -map 2:a -map 3 -map 4 -map 5 -c:v libx264 "
                                  "-c:a aac -c:s ass -metadata:s:a:0 language=eng "
                                  "-metadata:s:a:1 language=ger -disposition:a:0 default "
                                  "-disposition:a:1 0 -metadata:s:s:0 language=ger "
                                  "-disposition:s:0 forced -metadata:s:s:1 language=eng "
                                  "-disposition:s:1 hearing_impaired -metadata:s:s:2 "
                                  "language=ger -disposition:s:2 0"},
            // A multiplex whose first programme is a radio's, loud; the TV's sound is quiet.
            {"multiplex.ts", picture + loud + quiet +
                                 "-map 1:a -map 0:v -map 2:a -c:v mpeg2video -c:a mp2 "
                                 "-program title=Radio:program_num=1:st=0 "
                                 "-program title=TV:program_num=2:st=1:st=2"},
            {"audio.mp4", sound + "-c:a aac"},
            {"song.mp3", sound + cover +
                             "-map 0 -map 1 -c:a libmp3lame -c:v mjpeg "
                             "-disposition:v attached_pic"},
        };
        for (const auto& [name, arguments] : films) {
            ASSERT_EQ(
                std::system((make + arguments + " '" + (folder_ / name).string() + "'").c_str()), 0)
                << name;
        }
        for (const auto& [name, arguments] : sources) {
            ASSERT_EQ(
                std::system((make + arguments + " '" + (folder_ / name).string() + "'").c_str()), 0)
                << name;
        }
        // A recording that turns from 4:3 to 16:9 at the same 720x576: two MPEG-2 streams,
        // white then yellow, joined into one programme stream.
        const std::string part = "-f lavfi -i color=c=%s:size=720x576:rate=25:duration=1.5 "
                                 "-c:v mpeg2video -b:v 4M -aspect %s '%s'";
        for (const auto& [colour, aspect, name] :
             {std::tuple{"white", "4:3", "a.m2v"}, std::tuple{"yellow", "16:9", "b.m2v"}}) {
            char arguments[512];
            std::snprintf(arguments, sizeof(arguments), part.c_str(), colour, aspect,
                          (folder_ / name).string().c_str());
            ASSERT_EQ(std::system((make + arguments).c_str()), 0);
        }
        const std::string join = "cat '" + (folder_ / "a.m2v").string() + "' '" +
                                 (folder_ / "b.m2v").string() + "' | " + QUILL_FFMPEG_PATH +
                                 " -nostdin -loglevel error -y -f mpegvideo -i - -c copy -f vob '" +
                                 (folder_ / "aspect.mpg").string() + "'";
        ASSERT_EQ(std::system(join.c_str()), 0);
    }

    static void TearDownTestSuite() {
        if (!folder_.empty()) {
            fs::remove_all(folder_);
        }
    }

    // Two lines of text subtitles in SubRip.
    static fs::path WriteSubtitles() {
        const fs::path path = folder_ / "lines.srt";
        std::FILE* file = std::fopen(path.string().c_str(), "w");
        std::fputs("1\n00:00:00,500 --> 00:00:01,500\nOne\n\n"
                   "2\n00:00:01,500 --> 00:00:02,500\nTwo\n",
                   file);
        std::fclose(file);
        return path;
    }

    // The mean level of an output's sound in dB, as FFmpeg's volumedetect measures it.
    static double MeanVolume(const std::string& name) {
        const std::string log = Capture(std::string(QUILL_FFMPEG_PATH) + " -nostdin -i '" +
                                        (folder_ / (name + ".out.mp4")).string() +
                                        "' -map 0:a -af volumedetect -f null - 2>&1");
        const std::size_t at = log.find("mean_volume: ");
        return at == std::string::npos ? 0.0 : std::atof(log.c_str() + at + 13);
    }

    static SourceSurvey Survey(const std::string& name) {
        const Text arguments = SurveyArguments(Wide((folder_ / name).string()));
        std::string command = QUILL_FFMPEG_PATH;
        for (const Text& argument : SplitArguments(arguments)) {
            command += " " + ShellWord(argument);
        }
        return ReadSourceSurvey(Wide(Capture(command + " < /dev/null")));
    }

    // Converts as the program does with the preset, and returns ffprobe's account of the
    // output's streams ("codec_type,codec_name,profile,channels,sample_rate" lines).
    static std::string Convert(const std::string& name, int preset, const StreamChoice& streams) {
        const fs::path output = folder_ / (name + ".out.mp4");
        const Text arguments = FfmpegArguments(
            BuildEncoderArguments(preset, Wide((folder_ / name).string()), Wide(output.string())),
            preset, streams);
        std::string command = QUILL_FFMPEG_PATH;
        for (const Text& argument : SplitArguments(arguments)) {
            command += " " + ShellWord(argument);
        }
        const std::string log = Capture(command + " < /dev/null");
        EXPECT_TRUE(fs::exists(output)) << log;
        return Capture(std::string(QUILL_FFPROBE_PATH) +
                       " -v error -show_entries "
                       "stream=codec_type,codec_name,profile,channels,sample_rate "
                       "-of csv=p=0 '" +
                       output.string() + "'");
    }

    static fs::path folder_;
};

fs::path RealSources::folder_;

TEST_F(RealSources, ChooseThePictureAndTheSoundByKind) {
    struct Case {
        const char* name;
        std::optional<int> video;
        std::optional<int> audio;
    };
    const Case cases[] = {
        {"dvd.vob", 1, 2},
        {"silent.mp4", 0, std::nullopt},
        {"soundfirst.mp4", 1, 0},
        {"cover.mp4", 0, 2},
        {"avchd.mts", 0, 1},
        {"tiny.mp4", 0, 1},
        {"dot.mkv", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceSurvey survey = Survey(c.name);
        EXPECT_TRUE(survey.inputRead);
        ASSERT_TRUE(survey.duration);
        EXPECT_NEAR(*survey.duration, 3.0, 0.1);
        const StreamChoice choice = ChooseStreams(survey);
        EXPECT_TRUE(choice.surveyed);
        EXPECT_EQ(choice.video, c.video);
        EXPECT_EQ(choice.audio, c.audio);
    }
    const SourceSurvey missing = Survey("missing.avi");
    EXPECT_FALSE(missing.inputRead);
    EXPECT_FALSE(ChooseStreams(missing).surveyed);
}

// Every shape converts to H.264 Main with stereo AAC-LC at the preset's rate, the silent
// source with a silent track.
TEST_F(RealSources, ConvertToTheConsolesShape) {
    for (const char* name : {"dvd.vob", "silent.mp4", "soundfirst.mp4", "cover.mp4", "avchd.mts",
                             "tiny.mp4", "dot.mkv"}) {
        SCOPED_TRACE(name);
        const std::string streams = Convert(name, 2, ChooseStreams(Survey(name)));
        EXPECT_EQ(streams, "h264,Main,video\naac,LC,audio,44100,2\n");
    }
}

// Each part of a recording keeps its own shape in the PAL frame: the 4:3 part fills it, the
// 16:9 part stands between bars of 72 lines (576 less the 432 that 16:9 takes of a 4:3 frame).
TEST_F(RealSources, KeepEachPartsShapeWhenItChanges) {
    const std::string name = "aspect.mpg";
    const SourceSurvey survey = Survey(name);
    const std::string streams = Convert(name, 2, ChooseStreams(survey));
    EXPECT_EQ(streams, "h264,Main,video\naac,LC,audio,44100,2\n");
    // cropdetect, reset on every frame, says where the picture stands in each frame.
    const std::string crops = Capture(
        std::string(QUILL_FFMPEG_PATH) + " -nostdin -i '" +
        (folder_ / (name + ".out.mp4")).string() +
        "' -vf cropdetect=limit=24:round=2:reset=1 -f null - 2>&1 | grep -o 'crop=[0-9:]*'");
    std::size_t full = 0;
    std::size_t bars = 0;
    std::size_t other = 0;
    std::size_t start = 0;
    std::string last;
    while (start < crops.size()) {
        const std::size_t end = crops.find('\n', start);
        const std::string crop = crops.substr(start, end - start);
        start = end == std::string::npos ? crops.size() : end + 1;
        // Once the bars have come, the picture keeps them.
        EXPECT_FALSE(last == "crop=720:432:0:72" && crop == "crop=720:576:0:0");
        ++(crop == "crop=720:576:0:0" ? full : crop == "crop=720:432:0:72" ? bars : other);
        last = crop;
    }
    EXPECT_GT(full, 25u) << crops;
    EXPECT_GT(bars, 25u) << crops;
    EXPECT_LE(other, 2u) << crops;
}

// Films as they come: the sound a viewer expects and the subtitles the rules burn in, for a
// user who asks for nothing and for a German user who asks for both.
TEST_F(RealSources, ChooseTheSoundAndTheSubtitlesOfFilms) {
    struct Case {
        const char* name;
        StreamWishes wishes;
        std::optional<int> video;
        std::optional<int> audio;
        std::optional<int> subtitles;
        int ordinal;
    };
    const StreamWishes nothing{};
    const StreamWishes germanSound{u"de-DE", true, false, {}};
    const StreamWishes germanSubtitles{u"de-DE", false, true, {}};
    const Case cases[] = {
        {"forced.mkv", nothing, 0, 1, 2, 0},
        {"forced.mkv", germanSubtitles, 0, 1, 2, 0},
        {"commentary.mkv", nothing, 0, 2, std::nullopt, 0},
        {"languages.mkv", nothing, 0, 1, std::nullopt, 0},
        {"languages.mkv", germanSound, 0, 2, 3, 0},
        {"languages.mkv", germanSubtitles, 0, 1, 5, 2},
        {"multiplex.ts", nothing, 1, 2, std::nullopt, 0},
        {"audio.mp4", nothing, std::nullopt, 0, std::nullopt, 0},
        {"song.mp3", nothing, std::nullopt, 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.wishes.soundInMyLanguage ? ", German sound" : "") +
                     (c.wishes.subtitlesInMyLanguage ? ", German subtitles" : ""));
        const StreamChoice choice = ChooseStreams(Survey(c.name), c.wishes);
        EXPECT_TRUE(choice.surveyed);
        EXPECT_EQ(choice.video, c.video);
        EXPECT_EQ(choice.audio, c.audio);
        EXPECT_EQ(choice.subtitle ? choice.subtitle->stream : std::nullopt, c.subtitles);
        if (choice.subtitle) {
            EXPECT_EQ(choice.subtitle->subtitleOrdinal, c.ordinal);
            EXPECT_FALSE(choice.subtitle->bitmap);
        }
    }
    // What the survey read of them.
    const SourceSurvey commentary = Survey("commentary.mkv");
    ASSERT_EQ(commentary.streams.size(), 3u);
    EXPECT_EQ(commentary.streams[1].title, u"Director's Commentary");
    EXPECT_TRUE(commentary.streams[1].comment);
    EXPECT_TRUE(commentary.streams[1].markedDefault);
    const SourceSurvey multiplex = Survey("multiplex.ts");
    ASSERT_EQ(multiplex.programmes.size(), 2u);
    EXPECT_EQ(multiplex.programmes[0].streams, std::vector<int>{0});
    EXPECT_EQ(multiplex.programmes[1].streams, (std::vector<int>{1, 2}));
}

// Converted, the commentary film and the multiplex give the sound chosen: the film's loud one,
// not the quiet commentary; the TV programme's quiet one, not the radio's loud one.
TEST_F(RealSources, ConvertWithTheSoundChosen) {
    struct Case {
        const char* name;
        bool loud;
    };
    for (const Case& c : {Case{"commentary.mkv", true}, Case{"multiplex.ts", false}}) {
        SCOPED_TRACE(c.name);
        const std::string streams = Convert(c.name, 2, ChooseStreams(Survey(c.name)));
        EXPECT_EQ(streams, "h264,Main,video\naac,LC,audio,44100,2\n");
        const double level = MeanVolume(c.name);
        // FFmpeg's tone comes out at about -24 dB; the quiet one is 30 dB below it.
        if (c.loud) {
            EXPECT_GT(level, -32.0);
        } else {
            EXPECT_LT(level, -46.0);
        }
    }
}

} // namespace
} // namespace quill
