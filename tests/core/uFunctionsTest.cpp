#include "core/uFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>

namespace quill {
namespace {

TEST(FormatFileSize, WritesTheSizeInTheLargestUnitBelowIt) {
    struct Case {
        std::int64_t size;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, u" bytes"},
        {1, u"1 bytes"},
        {1024, u"1024 bytes"},
        {1025, u"1 KB"},
        {1152, u"1.13 KB"}, // exactly 1.125: half away from zero
        {1536, u"1.5 KB"},
        {1034, u"1.01 KB"},
        {1126, u"1.1 KB"},     // 1.0996 rounds to 1.10, trailing zero dropped
        {1048575, u"1024 KB"}, // the rounding carries into the whole part
        {1048576, u"1024 KB"},
        {1048577, u"1 MB"},
        {5000000, u"4.77 MB"},
        {1073741824, u"1024 MB"},
        {1610612736, u"1.5 GB"},
        {3221225472, u"3 GB"},
        {4831838208, u"4.5 GB"},
        {INT64_C(2199023255552), u"2048 GB"}, // 2 TiB: there is no larger unit
        {INT64_MAX, u"8589934592 GB"},
        {-1, u"-1 bytes"},
        {-5000, u"-5000 bytes"},
        {INT64_MIN, u"-9223372036854775808 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FormatFileSize(c.size), c.text);
    }
}

TEST(FormatFileSize, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(FormatFileSize(1536, u","), u"1,5 KB");
    EXPECT_EQ(FormatFileSize(1152, u","), u"1,13 KB");
    EXPECT_EQ(FormatFileSize(3221225472, u","), u"3 GB");
}

TEST(TextBetween, TakesTheTextBetweenTheFirstStartTagAndTheNextEndTag) {
    struct Case {
        const char16_t* text;
        const char16_t* start;
        const char16_t* end;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"frame= 5 time=00:00:05.00 bitrate=1.0kbits/s", u"time=", u" bitrate=", u"00:00:05.00"},
        {u"time=00:00:05.00 bitrate=1.0kbits/s", u"time=", u" bitrate=", u"00:00:05.00"},
        {u"a time= bitrate= b", u"time=", u" bitrate=", u""},          // tags touch
        {u" bitrate= time=00:00:01.00", u"time=", u" bitrate=", u""},  // end tag only before
        {u"frame= 5 bitrate=1.0kbits/s", u"time=", u" bitrate=", u""}, // no start tag
        {u"  Duration: 00:01:23.45, start: 0.000000", u"Duration: ", u", ", u"00:01:23.45"},
        {u"  Duration: N/A, start: 0.000000", u"Duration: ", u", ", u"N/A"},
        {u"time=00:00:0\r\nframe= 4 time=00:00:04.00 bitrate=", u"time=", u" bitrate=",
         u"00:00:0\r\nframe= 4 time=00:00:04.00"}, // line breaks are ordinary characters
        {u"x=1 y=2 x=3 y=4", u"x=", u" y=", u"1"},
        {u"abc", u"", u"c", u""},
        {u"abc", u"a", u"", u""},
        {u"", u"a", u"b", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Text(c.text)));
        EXPECT_EQ(TextBetween(c.text, c.start, c.end), c.result);
    }
}

TEST(LastLines, TakesTheNewestLinesFirstButNeverTheFirstLine) {
    struct Case {
        TextView text;
        int count;
        const char16_t* result;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {u"A\r\nB\r\nC\r\nD\r\nE"sv, 3, u"E\r\nD\r\nC\r\n"},
        {u"A\r\nB"sv, 3, u"B\r\n"},
        {u"A"sv, 3, u""},
        {u""sv, 3, u""},
        {u"A\rB\rC"sv, 3, u"C\r\nB\r\n"},   // bare CRs end lines
        {u"A\nB\nC\n"sv, 3, u"C\r\nB\r\n"}, // a final break starts no line
        {u"A\r\nB\r\n"sv, 3, u"B\r\n"},     // CR LF is one break
        {u"A\n\rB"sv, 3, u"B\r\n\r\n"},     // LF CR is two
        {u"A\r\r\nB"sv, 3, u"B\r\n\r\n"},   // so is CR CR LF
        {u"A\r\n\r\n"sv, 3, u"\r\n"},       // an empty last line
        {u"\n"sv, 3, u""},                  // one empty line
        {u"\n\nX"sv, 3, u"X\r\n\r\n"},      // the empty first line is not taken
        {u"A\nB\nC\nD"sv, 1, u"D\r\n"},
        {u"A\nB\nC\nD"sv, 2, u"D\r\nC\r\n"},
        {u"A\nB\nC\nD"sv, 9, u"D\r\nC\r\nB\r\n"},
        {u"A\nB\nC\nD"sv, 0, u""},
        {u"A\nB\0C\nD"sv, 3, u"B\r\n"}, // the first NUL ends the text
        {u"A\nB\n\0\nC\nD"sv, 3, u"B\r\n"},
        {u"\0A\nB"sv, 3, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Text(c.text)) + " count " + std::to_string(c.count));
        EXPECT_EQ(LastLines(c.text, c.count), c.result);
    }
}

TEST(LastLines, FindsANulFarFromTheEnd) {
    // The look for a NUL works in blocks; put one at every offset of a block.
    for (std::size_t at = 100; at < 240; ++at) {
        Text text(400, u'x');
        text[50] = u'\n';
        text[300] = u'\n';
        text[at] = u'\0';
        SCOPED_TRACE(at);
        EXPECT_EQ(LastLines(text, 3), Text(at - 51, u'x') + u"\r\n");
    }
}

TEST(TimeToSeconds, ReadsHoursMinutesAndTruncatedSeconds) {
    struct Case {
        const char16_t* text;
        std::int32_t seconds;
    };
    const Case cases[] = {
        {u"", 0},
        {u"00:01:23", 83},
        {u"1:2:3", 3723},
        {u"08:09:07", 29347}, // leading zeros are still decimal
        {u"02:15:42", 8142},
        {u"00:00:59.99", 59},
        {u"00:00:59.", 59},
        {u"00:00:.5", 0},
        {u"00:01:23:45", 83}, // items after the third are ignored
        {u"00:01:23:", 83},
        {u"00:01:23:x", 83},
        {u"-1:00:00", -3600},
        {u"0:-1:-5.9", -65}, // each value has its own sign
        {u" 00 : 01 : 23 ", 83},
        {u"\t00\r\n:01:\x01"
         u"23\x1f",
         83},
        {u"00 01 23", 83}, // a run of blanks separates like ':'
        {u"0:0:2147483647", INT32_MAX},
        {u"596524:00:00", -2147480896}, // 2147486400 wrapped to 32 bits
        {u"-2147483648:0:0", 0},        // -2^31 * 3600 wraps to 0
        {u"0:2147483647:0", -60},
        // A record cut by a read during writing, paired with an older line.
        {u"00:00:0\r\nframe=  122 fps= 50 q=28", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Text(c.text)));
        EXPECT_EQ(TimeToSeconds(c.text), std::optional<std::int32_t>(c.seconds));
    }
}

TEST(TimeToSeconds, GivesNoValueForATextThatIsNoTime) {
    const char16_t* const cases[] = {
        u" ",
        u"N/A",
        u"00:01",
        u"00 01",
        u"00:0\r\nframe=  122 fps= 50 q=28",
        u"00:00:\r\nframe=  122", // blanks after ':' merge with it
        u"00::23",                // an empty item
        u"00: :23",
        u":00:01:23",
        u"00:01:",
        u"\"00\":01:23", // a double quote is an ordinary character
        u"\"00:01:23\"",
        u"aa:01:23",
        u"+1:00:00",
        u"0x1:00:00",
        u"00:01:2x",
        u"00:01:.",
        u"00:01:-",
        u"00:01:2.3.4",
        u"00:01:1e3",
        u"2147483648:0:0", // an item beyond 32 bits
        u"0:0:99999999999.5",
        u"1,5:00:00",
    };
    for (const char16_t* text : cases) {
        SCOPED_TRACE(testing::PrintToString(Text(text)));
        EXPECT_EQ(TimeToSeconds(text), std::nullopt);
    }
}

TEST(FileNameWithoutExt, DropsFolderAndExtension) {
    struct Case {
        const char16_t* fileName;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"D:\\Clips\\holiday.avi", u"holiday"},
        {u"D:\\Clips\\my.trip.mkv", u"my.trip"},
        {u"D:\\Clips.old\\noext", u"noext"},
        {u"D:\\Clips\\.avi", u""},
        {u"D:\\Clips\\clip.", u"clip"},
        {u"D:holiday.avi", u"holiday"},               // ':' separates too
        {u"D:\\Clips/sub/a.b.avi", u"Clips/sub/a.b"}, // '/' does not
        {u"holiday.avi", u"holiday"},
        {u"holiday", u"holiday"},
        {u"D:\\Clips\\", u""},
        {u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Text(c.fileName)));
        EXPECT_EQ(FileNameWithoutExt(c.fileName), c.result);
    }
}

TEST(IncludeTrailingBackslash, AddsOneBackslashWhenMissing) {
    EXPECT_EQ(IncludeTrailingBackslash(u"E:\\Out"), u"E:\\Out\\");
    EXPECT_EQ(IncludeTrailingBackslash(u"E:\\Out\\"), u"E:\\Out\\");
    EXPECT_EQ(IncludeTrailingBackslash(u"E:\\Out/"), u"E:\\Out/\\");
    EXPECT_EQ(IncludeTrailingBackslash(u""), u"\\");
}

TEST(ErrorReportText, AddsAFullStopAfterACharacterAboveIt) {
    struct Case {
        const char16_t* message;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"Unable to create directory", u"Unable to create directory."},
        {u"Access denied.", u"Access denied."},
        {u"Failed!", u"Failed!"},    // '!' lies below '.'
        {u"Failed -", u"Failed -"},  // so does '-'
        {u"Code 5", u"Code 5."},     // digits lie above
        {u"C:\\Out/", u"C:\\Out/."}, // '/' is the next code after '.'
        {u"Line\r\n", u"Line\r\n"},
        {u"D\u00e9j\u00e0", u"D\u00e9j\u00e0."},
        {u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Text(c.message)));
        EXPECT_EQ(ErrorReportText(c.message), c.text);
    }
}

} // namespace
} // namespace quill
