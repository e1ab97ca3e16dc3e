#pragma once
// The record of a running batch that lets a later start offer the queue back when this copy
// ended during a conversion: the queued paths in order, which of them the batch converted,
// the preset and the output folder. Written and read here as bytes, with no file system:
// the Windows layer stores them (app/QueueKeeper.h).
//
// The record is text, one field per line, ending in a line that counts the rows and a check
// over everything before it, so a file cut short, damaged or written by something else reads
// as nothing at all. Code units outside printable ASCII, and "%", are written as "%" and four
// hex digits, so any path (lone surrogates, control characters) comes back unit for unit.

#include "core/Text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

struct QueuedRow {
    Text path;
    bool converted = false;

    bool operator==(const QueuedRow& other) const {
        return path == other.path && converted == other.converted;
    }
};

struct QueueRecord {
    int preset = 0;
    Text outputFolder;
    std::vector<QueuedRow> rows;

    bool operator==(const QueueRecord& other) const {
        return preset == other.preset && outputFolder == other.outputFolder && rows == other.rows;
    }
};

// A record holds at most this many rows; a file that claims more is not ours.
inline constexpr std::size_t QueueRecordMaxRows = 1000000;

// The bytes of the record.
std::string WriteQueueRecord(const QueueRecord& record);

// The record the bytes hold; nothing when they are not a whole, undamaged record of this
// format (a negative or unknown preset number included: presets are 0 to presetCount - 1).
std::optional<QueueRecord> ReadQueueRecord(std::string_view bytes, int presetCount);

// The paths of the rows the batch did not convert, in their order.
std::vector<Text> RowsNotConverted(const QueueRecord& record);

} // namespace quill
