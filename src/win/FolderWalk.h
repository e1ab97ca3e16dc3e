#pragma once
// Walking folder trees for the queue: the listing of one folder and its file ID, over the
// system's calls, and the walk that hands out one folder's video files at a time. Which files
// are taken, in which order, and which folders are visited is decided in core/FolderTree.h.

#include "core/FolderTree.h"

#include <optional>
#include <string>
#include <vector>

namespace quill::win {

// The folder's ID: its volume's serial number and its file index, read through a handle
// opened with backup semantics (which opens a folder, following a junction or link to the
// folder it stands for) and the right to list it. Nothing when the folder cannot be opened
// so, or is no folder.
std::optional<FolderId> ReadFolderId(const std::wstring& folder);

// The names of the folder's files and subfolders ("." and ".." among them, as the system
// lists them). Nothing when the folder cannot be listed.
std::optional<FolderEntries> ListFolder(const std::wstring& folder);

class FolderWalk {
public:
    // Adds a tree to walk after those added before: a full path of a folder.
    void AddRoot(const std::wstring& folder);

    // Visits the next folder: its video files as full paths, in order (none when it holds
    // none, or cannot be read, or was visited before). Nothing when the walk is over.
    std::optional<std::vector<std::wstring>> NextFolder();

private:
    FolderTree tree_;
};

} // namespace quill::win
