#include "core/EncoderCommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace quill {
namespace {

// The argument texts written out in full, with the paths S.avi and D.mp4.
const char16_t* const ExpectedArguments[PresetCount] = {
    u"-y -strict experimental -i \"S.avi\" -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset "
    u"faster -profile:v main -level 31 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
    u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 -subq 7 "
    u"-brd_scale 1 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 30.010000 -s 1920x1080 "
    u"-b:v 5000000 -aspect 4:3 -acodec libvo_aacenc -b:a 320000 -ar 48000 -ac 2 -f mp4 -async 1 "
    u"-threads 0 \"D.mp4\"",
    u"-y -strict experimental -i \"S.avi\" -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset "
    u"faster -profile:v main -level 31 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 "
    u"-me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 -subq 7 "
    u"-brd_scale 1 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 30.010000 -s 1366x768 "
    u"-b:v 3500000 -aspect 4:3 -acodec libvo_aacenc -b:a 192000 -ar 48000 -ac 2 -f mp4 -async 1 "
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
        // Single blanks only, none at either end: 72 tokens, none empty.
        const std::vector<Text> tokens = SplitAtBlanks(arguments);
        EXPECT_EQ(tokens.size(), 72u);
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

// Each preset reaches FFmpeg with its 72 tokens less "-brd_scale 1", and "aac" for the retired
// encoder; the paths (blanks, letters outside ANSI) come through whole.
TEST(FfmpegArguments, GivesEachPresetWithTheTwoChangesOnly) {
    const Text source = u"C:\\In\\my clip été 日本.avi";
    const Text dest = u"D:\\Out\\Converted-my clip.mp4";
    for (int preset = 0; preset < PresetCount; ++preset) {
        SCOPED_TRACE(preset);
        std::vector<Text> expected = SplitAtBlanks(BuildEncoderArguments(preset, u"S", u"D"));
        for (Text& token : expected) {
            token = token == u"\"S\"" ? source : token == u"\"D\"" ? dest : token;
            token = token == u"libvo_aacenc" ? Text(u"aac") : token;
        }
        const auto option = std::find(expected.begin(), expected.end(), u"-brd_scale");
        ASSERT_NE(option, expected.end());
        expected.erase(option, option + 2);
        ASSERT_EQ(expected.size(), 70u);

        const Text text = FfmpegArguments(BuildEncoderArguments(preset, source, dest));
        EXPECT_EQ(SplitArguments(text), expected);
        EXPECT_EQ(text.find(u"libvo_aacenc"), Text::npos);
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
