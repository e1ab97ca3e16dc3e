#include "core/PrivateOutput.h"
#include "core/QueueRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace quill {
namespace {

constexpr int kPresets = 4;

QueueRecord Sample() {
    QueueRecord record;
    record.preset = 2;
    record.outputFolder = u"E:\\Out\\";
    record.rows = {{u"D:\\Clips\\holiday.avi", true},
                   {u"D:\\Clips\\birthday.mkv", false},
                   {u"D:\\Clips\\garden.mp4", false}};
    return record;
}

// Records that must come back unit for unit.
TEST(QueueRecord, RoundTrips) {
    struct Case {
        const char* name;
        QueueRecord record;
    };
    QueueRecord odd = Sample();
    odd.rows = {
        {u"D:\\100% fun\\a b.avi", false},                         // the escape character itself
        {u"D:\\Filme\\Gr\u00FC\u00DFe \u65E5\u672C.mkv", true},    // beyond ASCII
        {u"D:\\emoji\\\U0001F3A5.mp4", false},                     // a surrogate pair
        {Text(u"D:\\lone\\") + char16_t(0xD800) + u".avi", false}, // a lone surrogate
        {Text(u"D:\\ctl\\a") + char16_t(0x01) + u"\n\r.avi", false},
        {Text(u"D:\\nul\\a") + char16_t(0) + u"b.avi", false},
        {u"\\\\?\\UNC\\server\\share\\" + Text(300, u'x') + u".avi", true},
        {u"- + end 3 0123456789ABCDEF", false}, // looks like the format's own lines
    };
    odd.outputFolder = u"\\\\server\\share\\out put\\%\u00E9\\";
    QueueRecord empty;
    empty.outputFolder = u"";
    QueueRecord lastPreset = Sample();
    lastPreset.preset = kPresets - 1;
    const Case cases[] = {{"three rows", Sample()},
                          {"odd paths", odd},
                          {"no rows", empty},
                          {"last preset", lastPreset}};
    for (const Case& c : cases) {
        const std::string bytes = WriteQueueRecord(c.record);
        const std::optional<QueueRecord> back = ReadQueueRecord(bytes, kPresets);
        ASSERT_TRUE(back.has_value()) << c.name << "\n" << bytes;
        EXPECT_EQ(*back, c.record) << c.name;
        // One line per field, nothing but printable ASCII on them.
        for (const char ch : bytes) {
            EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << c.name << ": " << int(ch);
        }
    }
}

// A file cut short at any byte, or changed in any byte, reads as nothing.
TEST(QueueRecord, TruncatedOrDamagedReadsAsNothing) {
    const std::string bytes = WriteQueueRecord(Sample());
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_FALSE(ReadQueueRecord(bytes.substr(0, length), kPresets)) << "cut at " << length;
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (const char change : {'\x01', '0', 'A', '%', '\n', '-', '+'}) {
            std::string damaged = bytes;
            if (damaged[at] == change) {
                continue;
            }
            damaged[at] = change;
            EXPECT_FALSE(ReadQueueRecord(damaged, kPresets))
                << "byte " << at << " made " << int(change);
        }
    }
    EXPECT_FALSE(ReadQueueRecord(bytes + "x", kPresets)) << "something after the end";
    EXPECT_FALSE(ReadQueueRecord(bytes + bytes, kPresets)) << "two records";
}

// Files that are not this format, or claim what no record of ours holds.
TEST(QueueRecord, ForeignAndOutOfRangeReadAsNothing) {
    const std::string good = WriteQueueRecord(Sample());
    std::string wrongCheck = good;
    wrongCheck[wrongCheck.size() - 2] = wrongCheck[wrongCheck.size() - 2] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"another program's text", "[Settings]\nfolder=C:\\\n"},
        {"UTF-16 with a byte-order mark", "\xFF\xFEQ\0u\0"},
        {"a later version", "Quillmere queue 2\npreset 0\nfolder \nend 0 0000000000000000\n"},
        {"a wrong check", wrongCheck},
        {"a huge count", "Quillmere queue 1\npreset 0\nfolder \nend 99999999999999999999 0\n"},
        {"a count that is not the rows'", "Quillmere queue 1\npreset 0\nfolder \nend 5 0\n"},
        {"a negative preset", "Quillmere queue 1\npreset -1\nfolder \nend 0 0\n"},
        {"CR LF lines", "Quillmere queue 1\r\npreset 0\r\nfolder \r\nend 0 0\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ReadQueueRecord(c.bytes, kPresets)) << c.name;
    }
    EXPECT_FALSE(ReadQueueRecord(WriteQueueRecord(Sample()), 2)) << "preset 2 of two presets";
}

// Many rows: written and read whole, the rows left in their order.
TEST(QueueRecord, ManyRowsAndTheRowsLeft) {
    QueueRecord record;
    record.outputFolder = u"E:\\Out\\";
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "D:\\Clips\\clip" + std::to_string(i) + ".avi";
        record.rows.push_back({Text(name.begin(), name.end()), i % 3 == 0});
    }
    const std::optional<QueueRecord> back = ReadQueueRecord(WriteQueueRecord(record), kPresets);
    ASSERT_TRUE(back);
    const std::vector<Text> left = RowsNotConverted(*back);
    ASSERT_EQ(left.size(), 13333u);
    EXPECT_EQ(left.front(), u"D:\\Clips\\clip1.avi");
    EXPECT_EQ(left[1], u"D:\\Clips\\clip2.avi");
    EXPECT_EQ(left.back(), u"D:\\Clips\\clip19999.avi");
}

// Private outputs: the name a run writes, and the final name a left-over one stands for.
TEST(PrivateOutput, NameAndWayBack) {
    EXPECT_EQ(PrivateOutputPath(u"E:\\Out\\Converted-long.mp4", 268, 2),
              u"E:\\Out\\Converted-long.~quill268-2.mp4");
    EXPECT_EQ(PrivateOutputPath(u"E:\\Out\\Converted-a (2).mp4", 4294967295u, 0),
              u"E:\\Out\\Converted-a (2).~quill4294967295-0.mp4");
    struct Case {
        const char16_t* privatePath;
        const char16_t* finalPath; // empty: not a private output
    };
    const Case cases[] = {
        {u"E:\\Out\\Converted-long.~quill268-2.mp4", u"E:\\Out\\Converted-long.mp4"},
        {u"E:\\Out\\Converted-long.~quill268-2.MP4", u"E:\\Out\\Converted-long.mp4"},
        {u"E:\\Out\\Converted-a.~quill1-1.b.~quill7-9.mp4",
         u"E:\\Out\\Converted-a.~quill1-1.b.mp4"},
        {u"Converted-x.~quill1-1.mp4", u"Converted-x.mp4"},
        {u"E:\\Out\\Converted-long.~quill268.mp4", u""},
        {u"E:\\Out\\Converted-long.~quill-2.mp4", u""},
        {u"E:\\Out\\Converted-long.~quill26a-2.mp4", u""},
        {u"E:\\Out\\Converted-long.~quill268-2-3.mp4", u""},
        {u"E:\\Out\\Converted-long.~quill268-2.mkv", u""},
        {u"E:\\Out\\Converted-long.~quill12345678901-2.mp4", u""},
        {u"E:\\Out\\.~quill1-2.mp4", u""},
        {u".~quill1-2.mp4", u""},
        {u"E:\\Out\\Converted-long.mp4", u""},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FinalPathOfPrivate(c.privatePath), Text(c.finalPath))
            << std::string(c.privatePath, c.privatePath + Text(c.privatePath).size());
    }
    // What a run writes always leads back to its final name.
    EXPECT_EQ(FinalPathOfPrivate(PrivateOutputPath(u"C:\\v\\Converted-x.y.mp4", 77, 12)),
              u"C:\\v\\Converted-x.y.mp4");
}

} // namespace
} // namespace quill
