// libFuzzer target over the reader of the queue record a batch leaves behind (and the way
// back from a private output's name to its final name): whatever bytes a file holds, the
// reader must end, and what it accepts must be a record the writer gives back byte for byte.
// The input's bytes also make a record (paths of UTF-16 units taken from them) that must
// come back through writer and reader unchanged.

#include "FuzzCheck.h"
#include "core/PrivateOutput.h"
#include "core/QueueRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using quill::QueueRecord;
using quill::Text;

constexpr int kPresets = 4;

// A record made from the bytes: the first byte's low bits the preset, then paths of UTF-16
// units (pairs of bytes), cut at every unit 0xFFFF; a path's first unit's low bit says
// whether it was converted. The first path is the folder.
QueueRecord RecordOf(const std::uint8_t* data, std::size_t size) {
    QueueRecord record;
    if (size == 0) {
        return record;
    }
    record.preset = data[0] % kPresets;
    Text current;
    bool folderDone = false;
    const auto flush = [&] {
        if (!folderDone) {
            record.outputFolder = current;
            folderDone = true;
        } else if (!current.empty()) {
            record.rows.push_back({current, (current[0] & 1) != 0});
        }
        current.clear();
    };
    for (std::size_t i = 1; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0xFFFF) {
            flush();
        } else {
            current.push_back(unit);
        }
    }
    flush();
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Outside bytes: either nothing, or a record that is exactly what the writer makes of it.
    if (const auto read = quill::ReadQueueRecord(bytes, kPresets)) {
        FUZZ_CHECK(read->preset >= 0 && read->preset < kPresets);
        FUZZ_CHECK(read->rows.size() <= quill::QueueRecordMaxRows);
        FUZZ_CHECK(quill::WriteQueueRecord(*read) == bytes);
        FUZZ_CHECK(quill::RowsNotConverted(*read).size() <= read->rows.size());
    }

    // A record made from the bytes comes back whole, and cut short it reads as nothing.
    const QueueRecord made = RecordOf(data, size);
    const std::string written = quill::WriteQueueRecord(made);
    const auto back = quill::ReadQueueRecord(written, kPresets);
    FUZZ_CHECK(back && *back == made);
    if (size > 0) {
        FUZZ_CHECK(!quill::ReadQueueRecord(written.substr(0, data[0] % written.size()), kPresets));
    }

    // Private names: a final path found in a name leads back to a private name of it.
    Text name;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        name.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    const Text final = quill::FinalPathOfPrivate(name);
    if (!final.empty()) {
        FUZZ_CHECK(final.size() < name.size());
        FUZZ_CHECK(quill::FinalPathOfPrivate(quill::PrivateOutputPath(final, 1, 2)) == final);
    }
    return 0;
}
