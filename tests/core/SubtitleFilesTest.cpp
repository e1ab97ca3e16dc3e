#include "core/SubtitleFiles.h"

#include "AsciiTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quill {
namespace {

// The files found, one a line: "<path> [<language>] forced sdh".
std::string Found(const std::vector<SubtitleFile>& files) {
    std::string out;
    for (const SubtitleFile& f : files) {
        out += Narrow(f.path) + " [" + Narrow(f.language) + "]" + (f.forced ? " forced" : "") +
               (f.hearingImpaired ? " sdh" : "") + "\n";
    }
    return out;
}

// A folder of a film with its subtitles beside it, and names that only look like them.
TEST(SubtitleFilesFor, FindsTheFilesMadeForTheVideoByTheirNames) {
    const std::vector<Text> folder = {
        u"Film.mkv",        u"Film.srt",
        u"film.ENG.SRT",    u"Film.en.forced.srt",
        u"Film.pt-BR.vtt",  u"Film.de.sdh.ass",
        u"Film.forced.ssa", u"Film.part2.srt",
        u"Film.part2.mkv",  u"Film 2.srt",
        u"Films.srt",       u"Film.en.de.srt",
        u"Film..srt",       u"Film.sub",
        u"Film.idx",        u"Film.srt.txt",
        u"Film.cc.fre.SSA", u"Film",
        u"Film.",           u"Film.txt",
    };
    EXPECT_EQ(Found(SubtitleFilesFor(u"C:\\Videos\\Film.mkv", folder)),
              "C:\\Videos\\Film.cc.fre.SSA [fre] sdh\n"
              "C:\\Videos\\Film.de.sdh.ass [de] sdh\n"
              "C:\\Videos\\Film.en.forced.srt [en] forced\n"
              "C:\\Videos\\film.ENG.SRT [eng]\n"
              "C:\\Videos\\Film.forced.ssa [] forced\n"
              "C:\\Videos\\Film.pt-BR.vtt [pt-br]\n"
              "C:\\Videos\\Film.srt []\n");
}

TEST(SubtitleFilesFor, TakesTheNameWithoutItsLastExtension) {
    struct Case {
        const char16_t* source;
        std::vector<Text> names;
        const char16_t* found;
    };
    const Case cases[] = {
        {u"D:\\TV\\Show.S01E02.ts",
         {u"Show.S01E02.srt", u"Show.srt", u"Show.S01E02.en.srt"},
         u"D:\\TV\\Show.S01E02.en.srt [en]\nD:\\TV\\Show.S01E02.srt []\n"},
        {u"\\\\server\\share\\Clip",
         {u"Clip.srt", u"Clip.x.srt"},
         u"\\\\server\\share\\Clip.srt []\n"},
        {u"Film.avi", {u"Film.srt"}, u"Film.srt []\n"},
        {u"C:\\Videos\\Amélie.mkv",
         {u"amélie.srt", u"AMÉLIE.srt", u"Amélie.fr.srt"},
         u"C:\\Videos\\Amélie.fr.srt [fr]\nC:\\Videos\\amélie.srt []\n"},
        {u"C:\\Videos\\Film.mkv", {}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.source));
        EXPECT_EQ(Found(SubtitleFilesFor(c.source, c.names)), Narrow(c.found));
    }
}

} // namespace
} // namespace quill
