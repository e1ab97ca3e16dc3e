#include "core/EncoderCommandLine.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace quill
