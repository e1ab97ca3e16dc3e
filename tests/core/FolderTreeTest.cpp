#include "core/FolderTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace quill {
namespace {

struct OrderCase {
    const char16_t* before;
    const char16_t* after;
};

class NaturalOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NaturalOrderTest, PutsTheFirstBeforeTheSecond) {
    const TextView before = GetParam().before;
    const TextView after = GetParam().after;
    EXPECT_LT(CompareNatural(before, after), 0);
    EXPECT_GT(CompareNatural(after, before), 0);
    EXPECT_EQ(CompareNatural(before, before), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NaturalOrderTest,
    ::testing::Values(OrderCase{u"clip 2.avi", u"clip 10.avi"}, // by value, not by digit
                      OrderCase{u"clip 9.avi", u"clip 10.avi"}, OrderCase{u"2.avi", u"10.avi"},
                      OrderCase{u"clip2b.avi", u"clip10a.avi"},
                      OrderCase{u"clip 10 part 2.avi", u"clip 10 part 11.avi"}, // later runs
                      OrderCase{u"a.avi", u"B.avi"},              // letter case ignored...
                      OrderCase{u"Clip.avi", u"clip.avi"},        // ...then code units decide
                      OrderCase{u"clip 7.avi", u"clip 007.avi"},  // fewer zeros first
                      OrderCase{u"clip 007.avi", u"clip 8.avi"},  // but the value first
                      OrderCase{u"clip", u"clip 1"},              // a prefix first
                      OrderCase{u"clip 18446744073709551616.avi", // beyond 64 bits
                                u"clip 118446744073709551616.avi"},
                      OrderCase{u"MVI_0099.MOV", u"MVI_0100.MOV"},
                      OrderCase{u"x 1.avi", u"x_1.avi"}, // ' ' (32) before '_' (95)
                      OrderCase{u"zz.avi", u"Дача.avi"}));

TEST(QueueOrderTest, KeepsTheVideoFilesAndRealSubfoldersInNaturalOrder) {
    FolderEntries entries;
    entries.files = {u"clip 10.MKV", u"notes.txt",  u"clip 2.avi",  u"clip 1.mp4",
                     u"thumbs.db",   u"folder.jpg", u"Clip 3.WebM", u"noext"};
    entries.folders = {u"..", u"Day 10", u".", u"Day 9", u"day 1"};
    const FolderEntries queued = QueueOrder(entries);
    EXPECT_EQ(queued.files,
              (std::vector<Text>{u"clip 1.mp4", u"clip 2.avi", u"Clip 3.WebM", u"clip 10.MKV"}));
    EXPECT_EQ(queued.folders, (std::vector<Text>{u"day 1", u"Day 9", u"Day 10"}));
}

// A tree of folders as a listing would give it, with IDs: two folders may share an ID (a
// junction to a folder is that folder).
struct FakeFolder {
    FolderId id;
    FolderEntries entries;
};

std::vector<Text> Walk(const std::map<Text, FakeFolder>& disk, const std::vector<Text>& roots) {
    FolderTree tree;
    for (const Text& root : roots) {
        tree.AddRoot(root);
    }
    std::vector<Text> files;
    while (const std::optional<Text> folder = tree.NextFolder()) {
        const auto found = disk.find(*folder);
        if (found == disk.end() || !tree.FirstVisit(found->second.id)) {
            continue; // unreadable, or met before
        }
        for (Text& file : tree.Listed(found->second.entries)) {
            files.push_back(std::move(file));
        }
    }
    return files;
}

TEST(FolderTreeTest, WalksFilesFirstThenEachSubfolderWhollyAndEndsLoops) {
    std::map<Text, FakeFolder> disk;
    disk[u"D:\\V"] = {{1, 1}, {{u"b 10.avi", u"b 2.avi", u"a.txt"}, {u"y", u"x 10", u"x 9"}}};
    disk[u"D:\\V\\x 9"] = {{1, 2}, {{u"c.mp4"}, {u"deep"}}};
    disk[u"D:\\V\\x 9\\deep"] = {{1, 3}, {{u"d.mkv"}, {u"back up"}}};
    // A junction back to the top: the same ID as D:\V.
    disk[u"D:\\V\\x 9\\deep\\back up"] = {{1, 1}, {{u"b 2.avi"}, {u"x 9"}}};
    disk[u"D:\\V\\x 10"] = {{1, 4}, {{u"e.wmv"}, {}}};
    // D:\V\y is missing from the disk: it cannot be read, and is passed by.
    EXPECT_EQ(Walk(disk, {u"D:\\V"}),
              (std::vector<Text>{u"D:\\V\\b 2.avi", u"D:\\V\\b 10.avi", u"D:\\V\\x 9\\c.mp4",
                                 u"D:\\V\\x 9\\deep\\d.mkv", u"D:\\V\\x 10\\e.wmv"}));
}

TEST(FolderTreeTest, WalksRootsInTheOrderGivenAndADriveRootKeepsItsBackslash) {
    std::map<Text, FakeFolder> disk;
    disk[u"E:\\"] = {{2, 5}, {{u"root.avi"}, {u"sub"}}};
    disk[u"E:\\sub"] = {{2, 6}, {{u"s.avi"}, {}}};
    disk[u"D:\\A"] = {{1, 7}, {{u"a.avi"}, {}}};
    // The same folder on another volume with the same index is another folder.
    disk[u"F:\\B"] = {{3, 7}, {{u"b.avi"}, {}}};
    EXPECT_EQ(
        Walk(disk, {u"E:\\", u"D:\\A\\", u"F:\\B"}), // a trailing backslash goes
        (std::vector<Text>{u"E:\\root.avi", u"E:\\sub\\s.avi", u"D:\\A\\a.avi", u"F:\\B\\b.avi"}));
}

} // namespace
} // namespace quill
