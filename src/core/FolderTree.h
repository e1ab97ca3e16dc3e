#pragma once
// A folder given to the queue: which of its files are queued, in which order, and which of
// its folders are visited. The Windows side lists each folder and reads its file ID; every
// decision is taken here.
//
// Order: a folder's own video files in natural name order, then each of its subfolders in
// natural name order, each subfolder wholly (its files, then its subfolders) before the next.
// A folder whose file ID was met before in this walk (a junction or link back up the tree,
// or a second way to one folder) is not visited again, so a looping link ends.

#include "core/Text.h"

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quill {

// Negative when a comes before b in natural name order, 0 when the two are the same text,
// positive when a comes after b. Runs of the digits 0-9 compare by their value ("2" before
// "10", "007" with "7"), everything else character by character with ASCII letters' case
// ignored. Texts equal so far are told apart by fewer leading zeros first, then by their code
// units, so the order is total and the same on every run.
int CompareNatural(TextView a, TextView b);

inline bool NaturalLess(TextView a, TextView b) {
    return CompareNatural(a, b) < 0;
}

// The names a folder holds, without its folder.
struct FolderEntries {
    std::vector<Text> files;
    std::vector<Text> folders;
};

// What the queue takes from one folder: the files of the video types Add offers and the
// subfolders to visit ("." and ".." are none), each in natural name order.
FolderEntries QueueOrder(FolderEntries entries);

// The identity of a folder on its volume: the volume's serial number and the file index.
struct FolderId {
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator<(const FolderId& a, const FolderId& b) {
        return std::pair(a.volume, a.index) < std::pair(b.volume, b.index);
    }
};

// The walk of one or more folder trees, folder by folder, in the order above.
class FolderTree {
public:
    // Adds a tree to walk after those added before.
    void AddRoot(Text folder);

    // The next folder to look at (a full path, without a trailing backslash unless it is a
    // drive's root), or nothing when the walk is over.
    std::optional<Text> NextFolder();

    // Whether the folder last handed out is to be listed: true the first time its ID is met.
    bool FirstVisit(FolderId id);

    // The listing of the folder last handed out: its video files as full paths, in order; its
    // subfolders are walked next.
    std::vector<Text> Listed(FolderEntries entries);

private:
    std::vector<Text> pending_; // folders still to visit, the next one last
    std::vector<Text> roots_;   // trees added while one is being walked
    Text current_;
    std::set<FolderId> visited_;
};

} // namespace quill
