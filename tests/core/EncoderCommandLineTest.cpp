#include "core/EncoderCommandLine.h"

#include "core/ArgumentQuoting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace quill {
namespace {

// The argument texts written out in full, with the paths S.avi and D.mp4. The HD frames have
// square pixels, so only PAL and NTSC give a display aspect.
const char16_t* const ExpectedArguments[PresetCount] = {
    u"-y -strict experimental -i \"S.avi\" -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset "
    u"faster -profile:v main -level 31 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
    u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 -subq 7 "
    u"-brd_scale 1 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 30.010000 -s 1920x1080 "
    u"-b:v 5000000 -acodec libvo_aacenc -b:a 320000 -ar 48000 -ac 2 -f mp4 -async 1 "
    u"-threads 0 \"D.mp4\"",
    u"-y -strict experimental -i \"S.avi\" -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset "
    u"faster -profile:v main -level 31 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
    u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 -subq 7 "
    u"-brd_scale 1 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 30.010000 -s 1366x768 "
    u"-b:v 3500000 -acodec libvo_aacenc -b:a 192000 -ar 48000 -ac 2 -f mp4 -async 1 "
    u"-threads 0 \"D.mp4\"",
    u"-y -strict experimental -i \"S.avi\" -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset "
    u"faster -profile:v main -level 31 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
    u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 -subq 7 "
    u"-brd_scale 1 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 25.000000 -s 720x576 "
    u"-b:v 1500000 -aspect 4:3 -acodec libvo_aacenc -b:a 128000 -ar 44100 -ac 2 -f mp4 -async 1 "
    u"-threads 0 \"D.mp4\"",
    u"-y -strict experimental -i \"S.avi\" -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset "
    u"faster -profile:v main -level 31 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
    u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 -subq 7 "
    u"-brd_scale 1 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 29.970000 -s 720x480 "
    u"-b:v 1500000 -aspect 4:3 -acodec libvo_aacenc -b:a 128000 -ar 44100 -ac 2 -f mp4 -async 1 "
    u"-threads 0 \"D.mp4\"",
};

std::vector<Text> SplitAtBlanks(TextView text) {
    std::vector<Text> tokens(1);
    for (const char16_t c : text) {
        if (c == u' ') {
            tokens.emplace_back();
        } else {
            tokens.back().push_back(c);
        }
    }
    return tokens;
}

TEST(BuildEncoderArguments, GivesEachPresetsExactText) {
    for (int preset = 0; preset < PresetCount; ++preset) {
        SCOPED_TRACE(preset);
        const Text arguments = BuildEncoderArguments(preset, u"S.avi", u"D.mp4");
        EXPECT_EQ(arguments, ExpectedArguments[preset]);
        // Single blanks only, none at either end: 70 or 72 tokens, none empty.
        const std::vector<Text> tokens = SplitAtBlanks(arguments);
        EXPECT_EQ(tokens.size(), preset < 2 ? 70u : 72u);
        for (const Text& token : tokens) {
            EXPECT_FALSE(token.empty());
        }
    }
}

TEST(BuildEncoderArguments, PutsPathsWithBlanksInsideTheirQuotes) {
    EXPECT_EQ(BuildEncoderArguments(2, u"C:\\In\\my clip.avi", u"D:\\Out\\Converted-my clip.mp4"),
              u"-y -strict experimental -i \"C:\\In\\my clip.avi\" -map 0:0 -map 0:1 -ss 0.00 "
              u"-vcodec libx264 -preset faster -profile:v main -level 31 -pix_fmt yuv420p "
              u"-b-pyramid 1 -wpredp 1 -mixed-refs 1 -me_method umh -partitions "
              u"+parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 -subq 7 -brd_scale 1 "
              u"-me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 25.000000 -s 720x576 -b:v "
              u"1500000 -aspect 4:3 -acodec libvo_aacenc -b:a 128000 -ar 44100 -ac 2 -f mp4 "
              u"-async 1 -threads 0 \"D:\\Out\\Converted-my clip.mp4\"");
}

TEST(BuildEncoderArguments, NeverSearchesTheInsertedPaths) {
    const Text source = u"C:\\In\\%dest% and %SOURCE% %Dest%.avi";
    const Text dest = u"D:\\Out\\%source%.mp4";
    Text expected = ExpectedArguments[0];
    expected.replace(expected.find(u"S.avi"), 5, source);
    expected.replace(expected.find(u"D.mp4"), 5, dest);
    EXPECT_EQ(BuildEncoderArguments(0, source, dest), expected);
}

TEST(BuildEncoderArguments, GivesNothingOutsideThePresets) {
    for (const int index : {-1, PresetCount, 100, INT_MIN, INT_MAX}) {
        EXPECT_EQ(BuildEncoderArguments(index, u"S.avi", u"D.mp4"), u"") << index;
    }
}

TEST(EncoderFolder, LiesBesideTheProgram) {
    EXPECT_EQ(EncoderFolderIn(u"C:\\Apps\\Conv\\"), u"C:\\Apps\\Conv\\ffmpeg\\");
    EXPECT_EQ(EncoderFolderIn(u"C:\\Apps\\Conv"), u"C:\\Apps\\Conv\\ffmpeg\\");
    EXPECT_EQ(EncoderImagePath(u"C:\\Apps\\Conv\\ffmpeg\\"), u"C:\\Apps\\Conv\\ffmpeg\\ffmpeg.exe");
}

TEST(BuildProcessCommandLine, QuotesTheProgramOnly) {
    EXPECT_EQ(BuildProcessCommandLine(u"C:\\Apps\\ffmpeg\\ffmpeg.exe", u"-i \"a b.avi\" %x% &y"),
              u"\"C:\\Apps\\ffmpeg\\ffmpeg.exe\" -i \"a b.avi\" %x% &y");
    EXPECT_EQ(BuildProcessCommandLine(u"C:\\Program Files\\ffmpeg.exe", u""),
              u"\"C:\\Program Files\\ffmpeg.exe\" ");
}

// What FFmpeg is given for each preset, written out in full: "aac" for the retired encoder,
// no "-brd_scale 1", the lowest level the frame size at the frame rate meets, in place of the
// frame size and display aspect the filters that fit the picture into the frame, and, for a
// source that was not surveyed, the first real picture and the first sound by kind.
struct PresetArguments {
    int preset;
    const char16_t* arguments;
};
const PresetArguments FfmpegPresetArguments[] = {
    {0, u"-y -strict experimental -i S.avi -map 0:V:0 -map 0:a:0? -ss 0.00 -vcodec libx264 -preset "
        u"faster -profile:v main -level 40 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
        u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 "
        u"-subq 7 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 30.010000 -vf "
        u"scale=w='max(iw,2*ohsub+1)':h='max(ih,3*ovsub+1)':eval=frame,"
        u"bwdif=mode=send_frame:parity=auto:deint=interlaced,"
        u"scale=w='if(gte(dar,16/9),1920,clip(2*round(540*dar),2,1920))':"
        u"h='if(gte(dar,16/9),clip(2*round(960/dar),2,1080),1080)':eval=frame,"
        u"pad=1920:1080:(ow-iw)/2:(oh-ih)/2:black:eval=frame,setsar=1 "
        u"-b:v 5000000 -acodec aac -b:a 320000 -ar 48000 -ac 2 -f mp4 -async 1 -threads 0 D.mp4"},
    {1, u"-y -strict experimental -i S.avi -map 0:V:0 -map 0:a:0? -ss 0.00 -vcodec libx264 -preset "
        u"faster -profile:v main -level 32 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
        u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 "
        u"-subq 7 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 30.010000 -vf "
        u"scale=w='max(iw,2*ohsub+1)':h='max(ih,3*ovsub+1)':eval=frame,"
        u"bwdif=mode=send_frame:parity=auto:deint=interlaced,"
        u"scale=w='if(gte(dar,683/384),1366,clip(2*round(384*dar),2,1366))':"
        u"h='if(gte(dar,683/384),clip(2*round(683/dar),2,768),768)':eval=frame,"
        u"pad=1366:768:(ow-iw)/2:(oh-ih)/2:black:eval=frame,setsar=1 "
        u"-b:v 3500000 -acodec aac -b:a 192000 -ar 48000 -ac 2 -f mp4 -async 1 -threads 0 D.mp4"},
    {2, u"-y -strict experimental -i S.avi -map 0:V:0 -map 0:a:0? -ss 0.00 -vcodec libx264 -preset "
        u"faster -profile:v main -level 30 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
        u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 "
        u"-subq 7 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 25.000000 -vf "
        u"scale=w='max(iw,2*ohsub+1)':h='max(ih,3*ovsub+1)':eval=frame,"
        u"bwdif=mode=send_frame:parity=auto:deint=interlaced,"
        u"scale=w='if(gte(dar,4/3),720,clip(2*round(270*dar),2,720))':"
        u"h='if(gte(dar,4/3),clip(2*round(384/dar),2,576),576)':eval=frame,"
        u"pad=720:576:(ow-iw)/2:(oh-ih)/2:black:eval=frame,setsar=16/15 "
        u"-b:v 1500000 -acodec aac -b:a 128000 -ar 44100 -ac 2 -f mp4 -async 1 -threads 0 D.mp4"},
    {3, u"-y -strict experimental -i S.avi -map 0:V:0 -map 0:a:0? -ss 0.00 -vcodec libx264 -preset "
        u"faster -profile:v main -level 30 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
        u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 "
        u"-subq 7 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 29.970000 -vf "
        u"scale=w='max(iw,2*ohsub+1)':h='max(ih,3*ovsub+1)':eval=frame,"
        u"bwdif=mode=send_frame:parity=auto:deint=interlaced,"
        u"scale=w='if(gte(dar,4/3),720,clip(2*round(270*dar),2,720))':"
        u"h='if(gte(dar,4/3),clip(2*round(320/dar),2,480),480)':eval=frame,"
        u"pad=720:480:(ow-iw)/2:(oh-ih)/2:black:eval=frame,setsar=8/9 "
        u"-b:v 1500000 -acodec aac -b:a 128000 -ar 44100 -ac 2 -f mp4 -async 1 -threads 0 D.mp4"},
};

// The value after `option` in an argument list.
Text OptionValue(const std::vector<Text>& arguments, TextView option) {
    const auto at = std::find(arguments.begin(), arguments.end(), option);
    return at == arguments.end() || at + 1 == arguments.end() ? Text() : *(at + 1);
}

// The most video bit rate (Main profile, bits per second) that each level allows.
long long MaxBitRate(const Text& level) {
    return level == u"30"                     ? 10000000
           : level == u"31"                   ? 14000000
           : level == u"32" || level == u"40" ? 20000000
           : level == u"41"                   ? 50000000
                                              : 0;
}

const StreamChoice NotSurveyed{};

TEST(FfmpegArguments, GivesEachPresetItsFilteredFrameAndLevel) {
    for (const PresetArguments& expected : FfmpegPresetArguments) {
        SCOPED_TRACE(expected.preset);
        const Text text =
            FfmpegArguments(BuildEncoderArguments(expected.preset, u"S.avi", u"D.mp4"),
                            expected.preset, NotSurveyed);
        EXPECT_EQ(text, expected.arguments);
        // The preset's average video bit rate is within what its level allows.
        const std::vector<Text> arguments = SplitArguments(text);
        EXPECT_LE(std::stoll(std::string(OptionValue(arguments, u"-b:v").begin(),
                                         OptionValue(arguments, u"-b:v").end())),
                  MaxBitRate(OptionValue(arguments, u"-level")));
    }
}

// Paths with blanks and letters outside ANSI come through whole, each one argument, and the
// filter chain (no blank in it) stays one argument.
TEST(FfmpegArguments, KeepsPathsAndTheFilterChainWhole) {
    const Text source = u"C:\\In\\my clip été 日本.avi";
    const Text dest = u"D:\\Out\\Converted-my clip.mp4";
    for (const PresetArguments& expected : FfmpegPresetArguments) {
        SCOPED_TRACE(expected.preset);
        std::vector<Text> want = SplitArguments(expected.arguments);
        std::replace(want.begin(), want.end(), Text(u"S.avi"), source);
        std::replace(want.begin(), want.end(), Text(u"D.mp4"), dest);
        EXPECT_EQ(
            SplitArguments(FfmpegArguments(BuildEncoderArguments(expected.preset, source, dest),
                                           expected.preset, NotSurveyed)),
            want);
    }
}

// The streams chosen take the place of the template's two maps; a source without sound gets
// silence at the preset's sample rate that ends with the picture.
TEST(FfmpegArguments, MapsTheStreamsChosen) {
    struct Case {
        const char* name;
        int preset;
        StreamChoice streams;
        std::vector<Text> maps; // what stands between "-i S.avi" and "-ss"
    };
    const Case cases[] = {
        {"not surveyed: by kind", 2, NotSurveyed, {u"-map", u"0:V:0", u"-map", u"0:a:0?"}},
        {"a DVD's picture and sound after its navigation stream",
         2,
         {true, 1, 2, {}},
         {u"-map", u"0:1", u"-map", u"0:2"}},
        {"sound first", 0, {true, 1, 0, {}}, {u"-map", u"0:1", u"-map", u"0:0"}},
        {"no sound, PAL: silence at 44.1 kHz",
         2,
         {true, 0, std::nullopt, {}},
         {u"-filter_complex", u"anullsrc=channel_layout=stereo:sample_rate=44100[silence]", u"-map",
          u"0:0", u"-map", u"[silence]", u"-shortest"}},
        {"no sound, HD: silence at 48 kHz",
         1,
         {true, 3, std::nullopt, {}},
         {u"-filter_complex", u"anullsrc=channel_layout=stereo:sample_rate=48000[silence]", u"-map",
          u"0:3", u"-map", u"[silence]", u"-shortest"}},
        {"no real picture: FFmpeg says so",
         3,
         {true, std::nullopt, 0, {}},
         {u"-map", u"0:V:0", u"-map", u"0:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Text> arguments = SplitArguments(FfmpegArguments(
            BuildEncoderArguments(c.preset, u"S.avi", u"D.mp4"), c.preset, c.streams));
        const auto from = std::find(arguments.begin(), arguments.end(), Text(u"S.avi")) + 1;
        const auto to = std::find(arguments.begin(), arguments.end(), Text(u"-ss"));
        ASSERT_LT(from, to);
        EXPECT_EQ(std::vector<Text>(from, to), c.maps);
        // Nothing else moves: the rest is what the unsurveyed text holds after its maps.
        const std::vector<Text> plain = SplitArguments(FfmpegArguments(
            BuildEncoderArguments(c.preset, u"S.avi", u"D.mp4"), c.preset, NotSurveyed));
        EXPECT_EQ(
            std::vector<Text>(to, arguments.end()),
            std::vector<Text>(std::find(plain.begin(), plain.end(), Text(u"-ss")), plain.end()));
    }
}

// Whole arguments only: the retired name inside a path or option stays, and so does the
// removed option in any other spelling; its value goes whatever it reads.
TEST(FfmpegArguments, ChangesWholeArgumentsOnly) {
    struct Case {
        const char* name;
        Text text;
        std::vector<Text> expected;
    };
    const Case cases[] = {
        {"between other options",
         u"-subq 7 -brd_scale 1 -me_range 16",
         {u"-subq", u"7", u"-me_range", u"16"}},
        {"first and last, each time it occurs", u"-brd_scale 2 -y -brd_scale 0", {u"-y"}},
        {"its value is dropped whatever it reads", u"-brd_scale -y -i a.avi", {u"-i", u"a.avi"}},
        {"a trailing option without a value stays", u"-y -brd_scale", {u"-y", u"-brd_scale"}},
        {"other spellings stay",
         u"-brd_scale:v 1 brd_scale 1 C:\\-brd_scale\\a.avi -BRD_SCALE 1",
         {u"-brd_scale:v", u"1", u"brd_scale", u"1", u"C:\\-brd_scale\\a.avi", u"-BRD_SCALE",
          u"1"}},
        {"only the whole argument libvo_aacenc is replaced",
         u"-acodec libvo_aacenc -c:a \"libvo_aacenc\" comment=libvo_aacenc \"libvo_aacenc \" "
         u"Libvo_aacenc xlibvo_aacenc C:\\libvo_aacenc\\a.avi libvo_aacenc",
         {u"-acodec", u"aac", u"-c:a", u"aac", u"comment=libvo_aacenc", u"libvo_aacenc ",
          u"Libvo_aacenc", u"xlibvo_aacenc", u"C:\\libvo_aacenc\\a.avi", u"aac"}},
        {"a frame size at the end without its value stays", u"-aspect 4:3 -y -s", {u"-y", u"-s"}},
        {"a level or a map at the end without its value stays", u"-y -level", {u"-y", u"-level"}},
        {"a map at the end without its value stays", u"-y -map", {u"-y", u"-map"}},
        {"nothing", u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitArguments(FfmpegArguments(c.text, 2, NotSurveyed)), c.expected);
    }
    // Outside the presets the text is given as it is.
    EXPECT_EQ(FfmpegArguments(u"-s 720x576 -brd_scale 1", PresetCount, NotSurveyed),
              u"-s 720x576 -brd_scale 1");
}

TEST(SurveyArguments, DescribeTheSourceAlone) {
    EXPECT_EQ(SurveyArguments(u"C:\\In\\clip.avi"), u"-hide_banner -i C:\\In\\clip.avi");
    EXPECT_EQ(SplitArguments(SurveyArguments(u"C:\\In\\my \"clip\" %TEMP%.avi")),
              (std::vector<Text>{u"-hide_banner", u"-i", u"C:\\In\\my \"clip\" %TEMP%.avi"}));
}

} // namespace
} // namespace quill
