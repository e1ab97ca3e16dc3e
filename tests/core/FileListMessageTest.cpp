// The file list one start of the program hands to the copy already running: what is
// taken, and every malformed or foreign message that must be refused whole.
#include "core/FileListMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

using namespace quill;

namespace {

std::vector<std::uint8_t> Encode(std::uint64_t deadline, const std::vector<Text>& paths) {
    return EncodeFileList(FileListMessage{deadline, paths});
}

std::optional<FileListMessage> Decode(const std::vector<std::uint8_t>& bytes) {
    return DecodeFileList(bytes.data(), bytes.size());
}

TEST(FileListMessage, RoundTripKeepsDeadlineOrderAndNonAsciiNames) {
    // Folders too: a folder handed over is walked by the receiver.
    const std::vector<Text> paths{u"C:\\Videos\\a.avi",
                                  u"\\\\nas\\media\\Дача.mkv",
                                  u"C:\\",
                                  u"D:\\Home videos",
                                  u"\\\\nas\\media",
                                  u"z:\\été ünï 日本.webm",
                                  u"\\\\?\\C:\\very\\long.mp4",
                                  u"\\\\?\\UNC\\nas\\media\\b.mov"};
    const auto message = Decode(Encode(0x0102030405060708ull, paths));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->deadline, 0x0102030405060708ull);
    EXPECT_EQ(message->paths, paths);
}

TEST(FileListMessage, AnEmptyListIsOnlyTheDeadlineAndIsRefused) {
    // Eight bytes and no path: a sender has nothing to hand over, so nothing is taken.
    EXPECT_FALSE(Decode(Encode(5, {})));
}

TEST(FileListMessage, MalformedBytesAreRefusedWhole) {
    const std::vector<std::uint8_t> good = Encode(1, {u"C:\\a.avi", u"C:\\b.avi"});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases{
        {"nothing", {}},
        {"a deadline cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 7)},
        {"half a text unit", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"no closing NUL", std::vector<std::uint8_t>(good.begin(), good.end() - 2)},
    };
    std::vector<std::uint8_t> emptyPath = good;
    emptyPath.push_back(0);
    emptyPath.push_back(0);
    cases.push_back({"an empty path between two NULs", emptyPath});
    for (const Case& c : cases) {
        EXPECT_FALSE(Decode(c.bytes)) << c.what;
    }
    EXPECT_FALSE(DecodeFileList(nullptr, 100));
    // A size above the limit is refused before a byte is read.
    EXPECT_FALSE(DecodeFileList(good.data(), MaxFileListBytes + 2));
}

TEST(FileListMessage, OnePathThatIsNoFullPathRefusesTheWholeList) {
    const char16_t* refused[] = {
        u"clip.avi",                 // relative to a folder the receiver does not share
        u"folder\\clip.avi",         //
        u"\\clip.avi",               // rooted, but on which drive?
        u"C:clip.avi",               // the drive's current folder
        u"C:\\clip.avi:hidden",      // an alternate data stream
        u"C:\\a\\b?.avi",            // a wildcard
        u"C:\\a\\*.avi",             //
        u"C:\\a\\<b>.avi",           //
        u"C:\\a\\b\".avi",           //
        u"C:\\a\\b|c.avi",           //
        u"C:\\a\\b\tc.avi",          // a control character
        u"\\\\.\\pipe\\x.avi",       // a device, not a file
        u"\\\\.\\C:\\x.avi",         //
        u"\\\\?\\GLOBALROOT\\x.avi", //
        u"\\\\server",               // a server without a share
        u"\\\\server\\",             //
        u"\\\\\\share\\x.avi",       // an empty server name
        u"\\\\?\\UNC\\server",       //
        u"1:\\x.avi",                // no drive letter
    };
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_FALSE(IsHandedPath(refused[i])) << "case " << i;
        EXPECT_FALSE(Decode(Encode(1, {u"C:\\good.avi", refused[i]}))) << "case " << i;
    }
    EXPECT_FALSE(IsHandedPath(Text(MaxHandedPathLength - 2, u'a').insert(0, u"C:\\")));
    EXPECT_TRUE(IsHandedPath(Text(MaxHandedPathLength - 3, u'a').insert(0, u"C:\\")));
}

} // namespace
