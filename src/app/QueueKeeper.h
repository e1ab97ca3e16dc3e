#pragma once
// The queue of a running batch, kept in a small file of this copy so that a later start can
// offer it back when this copy ended during a conversion (a crash, a forced restart, a power
// cut): "%LOCALAPPDATA%\Quillmere\queue-<copy>.txt", the record of core/QueueRecord.h.
//
// <copy> is this process's id and its creation time, which no other process shares; a named
// kernel object of the same name lives exactly as long as this copy (the system lets it go
// however the copy ends), so a later start tells a file of a running copy, which it never
// takes from, from a file left behind.

#include "core/QueueRecord.h"
#include "win/Handles.h"

#include <optional>
#include <string>

namespace quill::app {

// "%LOCALAPPDATA%\Quillmere\" with its backslash (LOCALAPPDATA as the environment says, else
// as the shell says); empty when there is no such folder to be had.
std::wstring QueueFolder();

class QueueKeeper {
public:
    // Claims this copy's name; writes nothing yet.
    QueueKeeper();
    // The file goes, then the claim.
    ~QueueKeeper();
    QueueKeeper(const QueueKeeper&) = delete;
    QueueKeeper& operator=(const QueueKeeper&) = delete;

    // Writes the record under a private name and renames it over the file in one step, so a
    // reader finds the whole old record or the whole new one. False (nothing kept) when the
    // name could not be claimed or the folder refuses the file.
    bool Write(const QueueRecord& record);
    // The file, whether written yet or not.
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    std::wstring private_;
    win::UniqueHandle claim_;
};

// A queue file left behind by a copy that no longer runs, with its record, claimed so that
// no other start offers it at the same time. The file stays until Forget.
struct LeftQueue {
    std::wstring path;
    QueueRecord record;
    win::UniqueHandle claim;

    // Deletes the file.
    void Forget() const;
};

// The first queue file of a copy that no longer runs. Files of such copies that are
// damaged, cut short or not records at all are deleted on the way, as are their private
// names; files of running copies and files of other names are not touched.
std::optional<LeftQueue> FindLeftQueue(int presetCount);

} // namespace quill::app
