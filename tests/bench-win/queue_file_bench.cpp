// What keeping a batch's queue in its file costs per row: the write a row's end makes (the
// whole record under a private name, renamed over the file), timed for queues of several
// lengths in a scratch %LOCALAPPDATA%. Prints, per length, the record's size and the time of
// one write: min / median / max over the rounds. Not a test: it asserts nothing.
// bench/queue-file-bench.sh builds and runs it under Wine.
//
//   queue_file_bench.exe [rounds] [rows...]   defaults: 200 rounds; 10 100 1000 10000 rows

#include "app/QueueKeeper.h"
#include "core/QueueRecord.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

using namespace quill;

namespace {

double Microseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return 1e6 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

QueueRecord Record(int rows) {
    QueueRecord record;
    record.preset = 1;
    record.outputFolder = u"C:\\users\\someone\\Videos\\Converted\\";
    for (int i = 0; i < rows; ++i) {
        const std::string name = "C:\\users\\someone\\Videos\\Holiday 2024\\Day 3\\VID_20240817_" +
                                 std::to_string(i) + ".mp4";
        record.rows.push_back({Text(name.begin(), name.end()), false});
    }
    return record;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 200;
    std::vector<int> lengths;
    for (int i = 2; i < argc; ++i) {
        lengths.push_back(_wtoi(argv[i]));
    }
    if (lengths.empty()) {
        lengths = {10, 100, 1000, 10000};
    }
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring appData = std::wstring(temp) + L"quill-queue-bench\\";
    CreateDirectoryW(appData.c_str(), nullptr);
    SetEnvironmentVariableW(L"LOCALAPPDATA", appData.c_str());

    std::printf("rows\trecord bytes\twrite min / median / max (us)\n");
    for (const int length : lengths) {
        QueueRecord record = Record(length);
        std::vector<double> times;
        {
            app::QueueKeeper keeper;
            if (!keeper.Write(record)) {
                std::printf("%d\tcannot write the queue file\n", length);
                return 1;
            }
            for (int round = 0; round < rounds; ++round) {
                // As a row's end: one more row converted, then the whole record written.
                record.rows[static_cast<std::size_t>(round) % record.rows.size()].converted = true;
                LARGE_INTEGER start{}, end{};
                QueryPerformanceCounter(&start);
                keeper.Write(record);
                QueryPerformanceCounter(&end);
                times.push_back(Microseconds(start, end));
            }
        }
        std::sort(times.begin(), times.end());
        std::printf("%d\t%zu\t%.0f / %.0f / %.0f\n", length, WriteQueueRecord(record).size(),
                    times.front(), times[times.size() / 2], times.back());
    }
    RemoveDirectoryW((appData + L"Quillmere").c_str());
    RemoveDirectoryW(appData.c_str());
    return 0;
}
