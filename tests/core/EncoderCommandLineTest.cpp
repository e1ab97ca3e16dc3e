#include "core/EncoderCommandLine.h"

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

TEST(Presets, HaveTheSelectorsItemTexts) {
    EXPECT_EQ(Text(PresetCaption(0)), u"High Quality - Xbox Full HD - 1920x1080, H.264, 5 Mbit/s - "
                                      u"AAC 320 Kbit/s, 48 kHz");
    EXPECT_EQ(Text(PresetCaption(1)), u"High Quality - Xbox HD - 1366x768, H.264, 3.5 Mbit/s - AAC "
                                      u"192 Kbit/s, 48 kHz");
    EXPECT_EQ(Text(PresetCaption(2)), u"Standard Quality - Xbox PAL TV - 720x576, H.264, 1.5 "
                                      u"Mbit/s, 25 fps - AAC 128 Kbit/s, 44.1 kHz");
    EXPECT_EQ(Text(PresetCaption(3)), u"Standard Quality - Xbox NTSC TV - 720x480, H.264, 1.5 "
                                      u"Mbit/s, 30 fps - AAC 128 Kbit/s, 44.1 kHz");
    EXPECT_EQ(PresetCaption(-1), nullptr);
    EXPECT_EQ(PresetCaption(PresetCount), nullptr);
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

// ---- What FFmpeg is given ------------------------------------------------------------------

// What FFmpeg is given for each preset, written out in full: "aac" for the retired encoder,
// no "-brd_scale 1", the lowest level the frame size at the frame rate meets, and in place of
// the frame size and display aspect the filters that fit the picture into the frame.
struct PresetArguments {
    int preset;
    const char16_t* arguments;
};
const PresetArguments FfmpegPresetArguments[] = {
    {0, u"-y -strict experimental -i S.avi -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset "
        u"faster -profile:v main -level 40 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
        u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 "
        u"-subq 7 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 30.010000 -vf "
        u"bwdif=mode=send_frame:parity=auto:deint=interlaced,"
        u"scale=w='if(gte(dar,16/9),1920,clip(2*round(540*dar),2,1920))':"
        u"h='if(gte(dar,16/9),clip(2*round(960/dar),2,1080),1080)',"
        u"pad=1920:1080:(ow-iw)/2:(oh-ih)/2:black,setsar=1 "
        u"-b:v 5000000 -acodec aac -b:a 320000 -ar 48000 -ac 2 -f mp4 -async 1 -threads 0 D.mp4"},
    {1, u"-y -strict experimental -i S.avi -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset "
        u"faster -profile:v main -level 32 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
        u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 "
        u"-subq 7 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 30.010000 -vf "
        u"bwdif=mode=send_frame:parity=auto:deint=interlaced,"
        u"scale=w='if(gte(dar,683/384),1366,clip(2*round(384*dar),2,1366))':"
        u"h='if(gte(dar,683/384),clip(2*round(683/dar),2,768),768)',"
        u"pad=1366:768:(ow-iw)/2:(oh-ih)/2:black,setsar=1 "
        u"-b:v 3500000 -acodec aac -b:a 192000 -ar 48000 -ac 2 -f mp4 -async 1 -threads 0 D.mp4"},
    {2, u"-y -strict experimental -i S.avi -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset "
        u"faster -profile:v main -level 30 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
        u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 "
        u"-subq 7 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 25.000000 -vf "
        u"bwdif=mode=send_frame:parity=auto:deint=interlaced,"
        u"scale=w='if(gte(dar,4/3),720,clip(2*round(270*dar),2,720))':"
        u"h='if(gte(dar,4/3),clip(2*round(384/dar),2,576),576)',"
        u"pad=720:576:(ow-iw)/2:(oh-ih)/2:black,setsar=16/15 "
        u"-b:v 1500000 -acodec aac -b:a 128000 -ar 44100 -ac 2 -f mp4 -async 1 -threads 0 D.mp4"},
    {3, u"-y -strict experimental -i S.avi -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset "
        u"faster -profile:v main -level 30 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
        u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 "
        u"-subq 7 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 29.970000 -vf "
        u"bwdif=mode=send_frame:parity=auto:deint=interlaced,"
        u"scale=w='if(gte(dar,4/3),720,clip(2*round(270*dar),2,720))':"
        u"h='if(gte(dar,4/3),clip(2*round(320/dar),2,480),480)',"
        u"pad=720:480:(ow-iw)/2:(oh-ih)/2:black,setsar=8/9 "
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

TEST(FfmpegArguments, GivesEachPresetItsFilteredFrameAndLevel) {
    for (const PresetArguments& expected : FfmpegPresetArguments) {
        SCOPED_TRACE(expected.preset);
        const Text text =
            FfmpegArguments(BuildEncoderArguments(expected.preset, u"S.avi", u"D.mp4"));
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
            SplitArguments(FfmpegArguments(BuildEncoderArguments(expected.preset, source, dest))),
            want);
    }
}

// The level for other frames and rates: the limits at their edges (macroblocks per second,
// the longest side), fractions, nothing up to 4.1 (which stays 4.1), and rates that do not
// read, which keep the text's level.
TEST(FfmpegArguments, PicksTheLowestLevelTheFrameMeets) {
    struct Case {
        Text size;
        Text rate;
        Text level;
    };
    const Case cases[] = {
        {u"720x576", u"25", u"30"},          {u"720x576", u"25.01", u"31"},
        {u"720x480", u"30", u"30"},          {u"720x480", u"30.01", u"31"},
        {u"352x288", u"25", u"30"},          {u"1280x720", u"30", u"31"},
        {u"1280x720", u"60000/1001", u"32"}, {u"1366x768", u"30.01", u"32"},
        {u"1920x1080", u"30.010000", u"40"}, {u"1920x1080", u"30.12", u"41"},
        {u"1920x1080", u"60", u"41"},        {u"4000x16", u"25", u"40"},
        {u"5120x16", u"25", u"41"},          {u"720x576", u"ntsc", u"31"},
        {u"720x576", u"0", u"31"},           {u"720x576", u"25.", u"31"},
    };
    for (const Case& c : cases) {
        const Text text = u"-s " + c.size + u" -r " + c.rate + u" -level 31";
        EXPECT_EQ(OptionValue(SplitArguments(FfmpegArguments(text)), u"-level"), c.level)
            << std::string(text.begin(), text.end());
    }
}

// The filters for a frame whose terms do not divide evenly, and texts whose frame cannot be
// read, which FFmpeg gets as they are.
TEST(FfmpegArguments, FitsTheFrameTheTextAsksFor) {
    struct Case {
        const char* name;
        Text text;
        Text expected;
    };
    const Case cases[] = {
        {"a square frame shown at 16:9: pixels of 16:9, fractions in the expressions",
         u"-y -aspect 16:9 -s 1000x1000 -y",
         u"-y -vf bwdif=mode=send_frame:parity=auto:deint=interlaced,"
         u"scale=w='if(gte(dar,16/9),1000,clip(2*round(1125*dar/4),2,1000))':"
         u"h='if(gte(dar,16/9),clip(2*round(8000/(9*dar)),2,1000),1000)',"
         u"pad=1000:1000:(ow-iw)/2:(oh-ih)/2:black,setsar=16/9 -y"},
        {"no display aspect: square pixels", u"-s 720x576",
         u"-vf bwdif=mode=send_frame:parity=auto:deint=interlaced,"
         u"scale=w='if(gte(dar,5/4),720,clip(2*round(288*dar),2,720))':"
         u"h='if(gte(dar,5/4),clip(2*round(360/dar),2,576),576)',"
         u"pad=720:576:(ow-iw)/2:(oh-ih)/2:black,setsar=1"},
        {"no frame size: the aspect and the level stay", u"-level 31 -r 25 -aspect 4:3",
         u"-level 31 -r 25 -aspect 4:3"},
        {"a frame size that is not WxH", u"-s hd1080 -r 25 -level 31 -aspect 16:9",
         u"-s hd1080 -r 25 -level 31 -aspect 16:9"},
        {"sides of more than 5 digits, or zero", u"-s 100000x10 -r 25 -level 31 -s 0x10",
         u"-s 100000x10 -r 25 -level 31 -s 0x10"},
        {"a display aspect that is not X:Y: frame size and aspect stay, the level is set",
         u"-s 720x576 -aspect 1.3333 -r 25 -level 31",
         u"-s 720x576 -aspect 1.3333 -r 25 -level 30"},
        {"options at the end without a value stay", u"-aspect 4:3 -level", u"-aspect 4:3 -level"},
        {"a frame size at the end without a value stays", u"-r 25 -level 31 -s",
         u"-r 25 -level 31 -s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FfmpegArguments(c.text), c.expected);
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
         u"Libvo_aacenc xlibvo_aacenc C:\\libvo_aacenc\\a.avi aac",
         {u"-acodec", u"aac", u"-c:a", u"aac", u"comment=libvo_aacenc", u"libvo_aacenc ",
          u"Libvo_aacenc", u"xlibvo_aacenc", u"C:\\libvo_aacenc\\a.avi", u"aac"}},
        {"nothing", u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitArguments(FfmpegArguments(c.text)), c.expected);
    }
}

// The split reads a command line as a Windows program does.
TEST(SplitArguments, ReadsACommandLineAsWindowsDoes) {
    struct Case {
        const char* name;
        Text text;
        std::vector<Text> expected;
    };
    const Case cases[] = {
        {"blanks and tabs between arguments", u"  -y \t -i\t\ta.avi  ", {u"-y", u"-i", u"a.avi"}},
        {"embedded quotes",
         u"\"say \\\"hi\\\"\" \\\"bare a\\\"b",
         {u"say \"hi\"", u"\"bare", u"a\"b"}},
        {"trailing backslashes",
         u"\"C:\\my dir\\\\\" C:\\dir\\ \"C:\\x\\\\\\\\\" \\\\server\\share\\",
         {u"C:\\my dir\\", u"C:\\dir\\", u"C:\\x\\\\", u"\\\\server\\share\\"}},
        {"empty arguments", u"\"\" -y \"\"", {u"", u"-y", u""}},
        {"a doubled quote inside quotes", u"\"a\"\"b\" c", {u"a\"b", u"c"}},
        {"a quoted part inside an argument", u"x\"a b\"y z", {u"xa by", u"z"}},
        {"an unclosed quote runs to the end", u"-i \"a b", {u"-i", u"a b"}},
        {"letters outside ANSI",
         u"-i \"D:\\Видео\\клип 1.avi\" 日本語.mp4 \"🎬 x\"",
         {u"-i", u"D:\\Видео\\клип 1.avi", u"日本語.mp4", u"🎬 x"}},
        {"nothing but blanks", u"   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitArguments(c.text), c.expected);
    }
}

// Whatever an argument holds, quoting it and reading it back gives it unchanged; arguments
// that need no quotes get none.
TEST(QuoteArgument, IsReadBackUnchangedAndQuotesOnlyWhatNeedsIt) {
    const std::vector<std::vector<Text>> lists = {
        {u"-y", u"-i", u"C:\\In\\clip.avi", u"-r", u"25.000000"},
        {u"C:\\In\\my clip.avi", u"two  blanks", u" lead", u"trail ", u"tab\there", u"line\nbreak"},
        {u"", u"-y", u""},
        {u"\"", u"a\"b", u"\"quoted\"", u"say \"hi\" there", u"\"\""},
        {u"C:\\dir\\", u"C:\\my dir\\", u"C:\\my dir\\\\", u"\\", u"\\\\", u"a b\\"},
        {u"a\\\"b", u"a\\\\\"b", u"x \\\" y", u"\\\"", u"end\\\\\\"},
        {u"%USERNAME%", u"a&b|c<d>e^f", u"'single quotes'", u"semi;colon", u"=", u"-"},
    };
    for (const std::vector<Text>& list : lists) {
        Text line;
        for (const Text& argument : list) {
            line += (line.empty() ? u"" : u" ") + QuoteArgument(argument);
        }
        EXPECT_EQ(SplitArguments(line), list);
    }
    EXPECT_EQ(QuoteArgument(u"-acodec"), u"-acodec");
    EXPECT_EQ(QuoteArgument(u"a\\\\b\\"), u"a\\\\b\\");
    EXPECT_EQ(QuoteArgument(u""), u"\"\"");
    EXPECT_EQ(QuoteArgument(u"C:\\my dir\\"), u"\"C:\\my dir\\\\\"");
    EXPECT_EQ(QuoteArgument(u"a\"b"), u"\"a\\\"b\"");
}

} // namespace
} // namespace quill
