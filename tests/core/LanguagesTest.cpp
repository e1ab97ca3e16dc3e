#include "core/Languages.h"

#include "AsciiTestText.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

// Codes as MKV (639-2/B), MP4 (639-2/T), WebM and broadcasts (639-1) and Windows ("de-DE")
// write them name one language; "und" and nothing name none, which matches nothing.
TEST(SameLanguage, ComparesCodesByTheLanguageTheyName) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool same;
    };
    const Case cases[] = {
        {u"ger", u"deu", true},
        {u"ger", u"de", true},
        {u"de-DE", u"ger", true},
        {u"DE", u"Deu", true},
        {u"de_AT", u"de-CH", true},
        {u"fre", u"fr-CA", true},
        {u"chi", u"zh-TW", true},
        {u"zh-Hans-CN", u"zho", true},
        {u"sr-Latn-RS", u"srp", true},
        {u"eng", u"en-US", true},
        {u"cze", u"cs", true},
        {u"dut", u"nld", true},
        {u"nob", u"nor", true},
        {u"nb-NO", u"nno", true},
        {u"iw", u"heb", true},
        {u"scc", u"sr", true},
        {u"fil", u"FIL", true},
        {u"English", u"english", true},
        {u"ger", u"eng", false},
        {u"de", u"da", false},
        {u"sv", u"swe-FI", true},
        {u"und", u"und", false},
        {u"", u"", false},
        {u"und", u"", false},
        {u"eng", u"", false},
        {u"UND", u"en", false},
        {u"-", u"", false},
        {u"fil", u"tgl", false},
        {u"gre", u"el-GR", true},
        {u"mul", u"eng", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameLanguage(c.a, c.b), c.same) << Narrow(c.a) << " / " << Narrow(c.b);
        EXPECT_EQ(SameLanguage(c.b, c.a), c.same) << Narrow(c.b) << " / " << Narrow(c.a);
    }
}

TEST(LanguageKey, IsTheTerminologyCodeInLowerCase) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"ger", u"deu"}, {u"DE", u"deu"},  {u"pt-BR", u"por"}, {u"may", u"msa"},
        {u"nn", u"nor"},  {u"jpn", u"jpn"}, {u"und", u""},      {u"", u""},
        {u"xx", u"xx"},   {u"Xyz", u"xyz"}, {u"in", u"ind"},    {u"mol", u"ron"},
    };
    for (const auto& [code, key] : cases) {
        EXPECT_EQ(LanguageKey(code), key) << Narrow(code);
    }
}

// What a subtitle file's name may carry: a code of the tables, with a region or not.
TEST(IsLanguageCode, KnowsTheCodesOfTheTables) {
    for (const TextView code :
         {u"en", u"EN", u"eng", u"ger", u"deu", u"pt-BR", u"zh-Hant", u"fil", u"und", u"haw"}) {
        EXPECT_TRUE(IsLanguageCode(code)) << Narrow(code);
    }
    for (const TextView text : {u"forced", u"sdh", u"cc", u"xx", u"part2", u"", u"e", u"en1",
                                u"-en", u"cut", u"english"}) {
        EXPECT_FALSE(IsLanguageCode(text)) << Narrow(text);
    }
}

} // namespace
} // namespace quill
