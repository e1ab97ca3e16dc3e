#include "core/TextSearch.h"

#include <gtest/gtest.h>

#include <random>

namespace quill {
namespace {

// Characters that share their low byte, so that the skip table's shared
// entries are exercised.
constexpr char16_t Alphabet[] = {u'a', u'b', u':', u' ', u'\x161', u'\x162', u'\x13a', u'\xff20'};

Text RandomText(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<std::size_t> pick(0, std::size(Alphabet) - 1);
    Text text(length, u'a');
    for (char16_t& c : text) {
        c = Alphabet[pick(random)];
    }
    return text;
}

TEST(FindText, AgreesWithAPlainSearch) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        const Text text = RandomText(random, random() % 300);
        Text pattern = RandomText(random, 1 + random() % 8);
        if (round % 3 == 0 && text.size() > 10) {
            // A pattern taken from the text, so that it is found.
            const std::size_t at = random() % (text.size() - 8);
            pattern = text.substr(at, 4 + random() % 5);
        }
        const std::size_t from = random() % (text.size() + 2);
        ASSERT_EQ(FindText(text, pattern, from), TextView(text).find(pattern, from))
            << testing::PrintToString(text) << " / " << testing::PrintToString(pattern) << " from "
            << from;
    }
}

TEST(FindText, HandlesEdgesOfTextAndPattern) {
    EXPECT_EQ(FindText(u"abcdef", u"cdef"), 2u);
    EXPECT_EQ(FindText(u"abcdef", u"abcdef"), 0u);
    EXPECT_EQ(FindText(u"abcde", u"abcdef"), TextView::npos);
    EXPECT_EQ(FindText(u"abcdef", u"cdef", 3), TextView::npos);
    EXPECT_EQ(FindText(u"abc", u"", 1), 1u);
    EXPECT_EQ(FindText(u"abc", u"", 4), TextView::npos);
    EXPECT_EQ(FindText(u"", u"abcd"), TextView::npos);
    // 'a' and U+0161 share a low byte: no false match, no skipped match.
    EXPECT_EQ(FindText(u"x\x161\x161\x161zaaaaz", u"aaaaz"), 5u);
    EXPECT_EQ(FindText(u"aaaa\x161", u"aaaaa"), TextView::npos);
}

TEST(FindNul, FindsTheFirstNulAtEveryOffset) {
    for (std::size_t length : {0u, 1u, 63u, 64u, 65u, 130u, 200u}) {
        const Text clean(length, u'x');
        EXPECT_EQ(FindNul(clean), TextView::npos) << length;
        for (std::size_t at = 0; at < length; ++at) {
            Text text = clean;
            text[at] = u'\0';
            if (at + 5 < length) {
                text[at + 5] = u'\0';
            }
            ASSERT_EQ(FindNul(text), at) << length;
        }
    }
    // A NUL's neighbours in the code space are not NULs.
    EXPECT_EQ(FindNul(TextView(u"\x100\xff00\x1", 3)), TextView::npos);
}

} // namespace
} // namespace quill
