// A row says "Converted" only for a good output, and no file is lost: the encoder's exit
// code, its last error line, a log another program holds, a long log, and the names of the
// outputs of one batch. The real main window with the stand-in encoder of tests/support.

#include "tests/support/EngineTestSupport.h"

#include "win/Errors.h"
#include "win/uFunctions.h"
#include "win/uRegistryFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace quill;
using namespace quill::test;

namespace {

std::string QuickRun(int outputBytes = 6000) {
    return "scenario=convert\nrun_ms=200\noutput_bytes=" + std::to_string(outputBytes) + "\n";
}

// Ends the stand-in encoder running for `row` from outside, as Task Manager does.
bool EndEncoderFromOutside() {
    bool ended = false;
    for (const DWORD id : ProcessesOf(EncoderImage())) {
        const win::UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
        ended = process && TerminateProcess(process.get(), 1) != FALSE;
    }
    return ended;
}

} // namespace

// How a run ended decides the row: its exit code, then what its log says.
TEST_F(EngineTest, TheExitCodeAndTheLogDecideTheRow) {
    struct Case {
        const wchar_t* name;
        std::string script;
        bool endFromOutside;
        const wchar_t* status;
        std::int64_t outputSize; // -1: no output afterwards
    };
    const Case cases[] = {
        {L"good", QuickRun(), false, L"Converted", 6000},
        {L"full disk",
         QuickRun() + "exit_code=1\nlast_words=av_interleaved_write_frame(): No "
                      "space left on device|Error writing trailer of <output>: "
                      "No space left on device|Conversion failed!\n",
         false, L"Error: Error writing trailer of Converted-full disk.mp4: No space left on device",
         -1},
        {L"catalogued and last line",
         QuickRun() + "exit_code=1\nlast_words=[mp4 @ 0000001] x: Invalid argument|Error writing "
                      "trailer of <output>: Invalid argument|Conversion failed!\n",
         false, L"Error: Invalid argument", -1},
        {L"no last words", QuickRun() + "exit_code=3\n", false, L"Error: Cannot convert this file",
         -1},
        {L"ended from outside", "scenario=partial\nduration=00:10:00.00\noutput_bytes=300000\n",
         true, L"Error: Cannot convert this file", -1},
    };
    for (const Case& c : cases) {
        Queue(Source(std::wstring(c.name) + L".avi", c.script));
    }
    // The encoder of the row that is ended from outside has written part of its output and
    // printed its one progress record.
    int endedRow = -1;
    Ticker ender(100, [&] {
        for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
            if (cases[row].endFromOutside && Status(row) == L"Converting..." &&
                form1->ProgressBar1->Position() == 10 && EndEncoderFromOutside()) {
                endedRow = row;
                return true;
            }
        }
        return false;
    });
    Convert();

    EXPECT_EQ(endedRow, 4);
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(WideToUtf8(c.name));
        EXPECT_EQ(Status(row), c.status);
        EXPECT_EQ(win::GetFileSize64(Output(c.name)), c.outputSize);
    }
    EXPECT_EQ(Buttons(), kIdle);
}

// Another program opens the log without read sharing: every read of it fails while it is
// held. A read that fails is made again at the next poll; a row that cannot be judged at
// the end says why, and none stays "Converting...".
TEST_F(EngineTest, ALogHeldByAnotherProgramIsReadAgainLater) {
    struct Case {
        const wchar_t* name;
        std::string script;
        // Whether to take the log now (the row is being converted, its progress so far) ...
        std::function<bool(int position)> take;
        DWORD holdMs; // ... and for how long; 0: until the batch has ended
        std::wstring status;
        std::int64_t outputSize;
    };
    const std::wstring cannotRead =
        L"Error: Cannot read the encoder log: " + win::SystemErrorText(ERROR_SHARING_VIOLATION);
    const Case cases[] = {
        {L"held at the start", "scenario=convert\nrun_ms=4000\nduration=00:00:40.00\n",
         [](int) { return true; }, 2500, L"Converted", 100000},
        {L"held during the progress", "scenario=convert\nrun_ms=5000\nduration=00:00:40.00\n",
         [](int position) { return position > 0; }, 2500, L"Converted", 100000},
        {L"held past the end", "scenario=convert\nrun_ms=2000\nduration=00:00:40.00\n",
         [](int position) { return position > 0; }, 0, cannotRead, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        form1->Lv->Clear();
        const int row = Queue(Source(std::wstring(c.name) + L".avi", c.script));
        win::UniqueFileHandle held;
        DWORD takenAt = 0;
        bool released = false;
        Ticker holder(20, [&] {
            if (!held && Status(row) == L"Converting..." &&
                c.take(form1->ProgressBar1->Position())) {
                held.reset(CreateFileW(app::LogFilePath().c_str(), GENERIC_READ, FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
                takenAt = GetTickCount();
            } else if (held && c.holdMs > 0 && GetTickCount() - takenAt >= c.holdMs) {
                held.reset();
                released = true;
                return true;
            }
            return false;
        });
        Convert();
        holder.Stop();

        EXPECT_NE(takenAt, 0u) << "the log was never taken";
        EXPECT_EQ(released, c.holdMs > 0);
        EXPECT_EQ(Status(row), c.status);
        EXPECT_EQ(win::GetFileSize64(Output(c.name)), c.outputSize);
        EXPECT_EQ(Buttons(), kIdle);
        held.reset();
    }
}

// A log of many megabytes is followed a piece at a time: the row is judged on all of
// it, the catalogued error at its very end included.
TEST_F(EngineTest, ALongLogIsJudgedWhole) {
    Queue(Source(L"long log.avi", "scenario=chatty\nlog_mb=64\nrun_ms=200\nlast_words=[aac @ 1] "
                                  "x: audio conversion failed\n"));
    Queue(Source(L"after.avi", QuickRun()));
    Convert();
    EXPECT_EQ(Status(0), L"Error: Audio conversion failed");
    EXPECT_EQ(Status(1), L"Converted");
    EXPECT_GT(win::GetFileSize64(app::LogFilePath()), 0);
}

// The encoder's log grows past 2 GiB: nothing reads it whole any more, so the batch goes on;
// Stop ends the row.
TEST_F(EngineTest, ALogPastTwoGigabytesStopsNothing) {
    Queue(Source(L"huge.avi", "scenario=huge-log\n"));
    Queue(Source(L"next.avi", QuickRun()));
    MessageBoxAnswerer answerer;
    int polls = 0;
    Ticker stopper(1000, [&] {
        // A few progress polls over the long log, then Stop.
        if (Status(0) != L"Converting..." || ++polls < 4) {
            return false;
        }
        Click(form1->btnStop);
        return true;
    });
    Convert();

    EXPECT_TRUE(answerer.Seen().empty()) << WideToUtf8(answerer.Seen()[0].text);
    EXPECT_EQ(Status(0), L"Stopped");
    EXPECT_EQ(Status(1), L"Ready...");
    EXPECT_EQ(Buttons(), kIdle);
    win::ForceDeleteFile(app::LogFilePath());
}

// No row writes over another row's output of the same batch or over a queued source; an
// output of an earlier batch is replaced as before.
TEST_F(EngineTest, NoRowWritesOverAnotherRowsOutputOrAQueuedSource) {
    const std::wstring a = scratch / L"a\\";
    const std::wstring b = scratch / L"b\\";
    const std::wstring out = scratch / L"out\\";
    CreateDirectoryW(a.c_str(), nullptr);
    CreateDirectoryW(b.c_str(), nullptr);
    WriteFileBytes(out + L"Converted-clip.mp4", std::string(9000, 'e')); // an earlier batch's
    const std::wstring sources[] = {
        Source(L"clip.avi", QuickRun(6001), a),
        Source(L"CLIP.mkv", QuickRun(6002), b),
        Source(L"x.avi", QuickRun(6003)),
        // Queued sources that lie where the rows before would write.
        Source(L"Converted-x.mp4", QuickRun(6004), out),
        Source(L"Converted-clip (3).mp4", QuickRun(6005), out),
        Source(L"clip.wmv", QuickRun(6006)),
    };
    for (const std::wstring& source : sources) {
        Queue(source);
    }
    Convert();

    const std::wstring expected[] = {
        out + L"Converted-clip.mp4",
        out + L"Converted-CLIP (2).mp4",
        out + L"Converted-x (2).mp4",
        out + L"Converted-Converted-x.mp4",
        out + L"Converted-Converted-clip (3).mp4",
        out + L"Converted-clip (4).mp4",
    };
    const auto runs = RecordedRuns(ArgvFile());
    ASSERT_EQ(runs.size(), std::size(sources));
    for (size_t row = 0; row < std::size(sources); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Status(static_cast<int>(row)), L"Converted");
        ExpectRun(runs[row], 0, sources[row], expected[row]);
        EXPECT_EQ(win::GetFileSize64(expected[row]), static_cast<std::int64_t>(6001 + row));
    }
    // The two queued sources in the output folder are as they were.
    EXPECT_EQ(ReadBytes(sources[3]), QuickRun(6004));
    EXPECT_EQ(ReadBytes(sources[4]), QuickRun(6005));

    // The next batch replaces this one's outputs instead of numbering past them.
    form1->Lv->Clear();
    Queue(sources[0]);
    Convert();
    ExpectRun(RecordedRuns(ArgvFile()).back(), 0, sources[0], expected[0]);
}

// A relative output folder is made a full path when the batch starts, against this program's
// current folder, for the check and the encoder (which runs in a folder of its own); the box
// and the stored folder then show where the files went.
TEST_F(EngineTest, ARelativeOutputFolderIsMadeAFullPathFirst) {
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    const bool hadStored = win::RegValueExists(HKEY_CURRENT_USER, app::RegKeyPath, L"edOutputDir");
    const std::wstring stored =
        hadStored ? win::RegReadString(HKEY_CURRENT_USER, app::RegKeyPath, L"edOutputDir") : L"";
    ASSERT_TRUE(SetCurrentDirectoryW((scratch / L"out").c_str()));
    const std::wstring source = Source(L"clip.avi", QuickRun());
    Queue(source);
    form1->edOutputDir->SetText(L".");
    Convert();
    SetCurrentDirectoryW(saved);

    EXPECT_EQ(Status(0), L"Converted");
    const auto runs = RecordedRuns(ArgvFile());
    ASSERT_EQ(runs.size(), 1u);
    ExpectRun(runs[0], 0, source, scratch / L"out\\Converted-clip.mp4");
    EXPECT_EQ(win::GetFileSize64(Output(L"clip")), 6000);
    EXPECT_EQ(form1->edOutputDir->Text(), scratch / L"out");
    EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, app::RegKeyPath, L"edOutputDir"),
              scratch / L"out");
    if (hadStored) {
        win::RegWriteString(HKEY_CURRENT_USER, app::RegKeyPath, L"edOutputDir", stored);
    }
}

// A row that fails, or never runs, leaves every file it did not write as it was: an earlier
// batch's good output under its name included. What a failed run wrote goes; nothing else of
// it stays in the output folder. Error rows name the final output, in the letters it has.
TEST_F(EngineTest, NoFailedRowTouchesAFileItDidNotWrite) {
    struct Case {
        const wchar_t* name;
        std::string script; // empty: the source is deleted after it was queued
        std::wstring status;
    };
    const Case cases[] = {
        {L"missing", "", L"Error: Cannot find the file"},
        {L"damaged",
         QuickRun() + "exit_code=1\nlast_words=x.avi: Invalid data found when "
                      "processing input\n",
         L"Error: Invalid data found when processing input"},
        {L"\x00E9t\x00E9 \x00FCn\x00EF \x65E5\x672C",
         QuickRun() + "exit_code=1\nlast_words=<output>: Permission denied\n",
         L"Error: Converted-\x00E9t\x00E9 \x00FCn\x00EF \x65E5\x672C.mp4: Permission denied"},
        {L"stopped", "scenario=hang\nduration=00:10:00.00\n", L"Stopped"},
    };
    std::vector<std::wstring> expectedFiles;
    for (const Case& c : cases) {
        const std::wstring source = Source(std::wstring(c.name) + L".avi", c.script);
        Queue(source);
        if (c.script.empty()) {
            DeleteFileW(source.c_str());
        }
        WriteFileBytes(Output(c.name), "earlier good output of " + WideToUtf8(c.name));
        expectedFiles.push_back(L"Converted-" + std::wstring(c.name) + L".mp4");
    }
    std::sort(expectedFiles.begin(), expectedFiles.end());
    Ticker stopper(100, [&] {
        if (Status(3) != L"Converting..." || form1->ProgressBar1->Position() != 10) {
            return false;
        }
        Click(form1->btnStop);
        return true;
    });
    Convert();

    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        SCOPED_TRACE(WideToUtf8(cases[row].name));
        EXPECT_EQ(Status(row), cases[row].status);
        EXPECT_EQ(ReadBytes(Output(cases[row].name)),
                  "earlier good output of " + WideToUtf8(cases[row].name));
    }
    EXPECT_EQ(FilesIn(scratch / L"out\\"), expectedFiles);
}

// Without its encoder (renamed away) every row says it cannot start, and the earlier batch's
// outputs stay.
TEST_F(EngineTest, AMissingEncoderDeletesNoOutput) {
    Queue(Source(L"one.avi", QuickRun()));
    Queue(Source(L"two.avi", QuickRun()));
    Convert();
    ASSERT_EQ(Status(0), L"Converted");
    ASSERT_EQ(Status(1), L"Converted");
    const std::wstring away = EncoderImage() + L".away";
    ASSERT_TRUE(MoveFileW(EncoderImage().c_str(), away.c_str()));
    Convert();
    MoveFileW(away.c_str(), EncoderImage().c_str());

    EXPECT_EQ(Status(0), L"Error: Cannot start FFMPEG");
    EXPECT_EQ(Status(1), L"Error: Cannot start FFMPEG");
    EXPECT_EQ(win::GetFileSize64(Output(L"one")), 6000);
    EXPECT_EQ(win::GetFileSize64(Output(L"two")), 6000);
    EXPECT_EQ(FilesIn(scratch / L"out\\"),
              (std::vector<std::wstring>{L"Converted-one.mp4", L"Converted-two.mp4"}));
}

// An encoder folder left by an older installation holds a bin\ffmpeg.exe: it is never run.
TEST_F(EngineTest, AnOldBinFolderIsNotRun) {
    const std::wstring bin = app::EncoderFolder() + L"bin\\";
    CreateDirectoryW(bin.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(EncoderImage().c_str(), (bin + L"ffmpeg.exe").c_str(), FALSE));
    const std::wstring source = Source(L"clip.avi", QuickRun());
    Queue(source);
    bool binRan = false;
    Ticker watcher(20, [&] {
        binRan = binRan || !ProcessesOf(bin + L"ffmpeg.exe").empty();
        return false;
    });
    Convert();
    watcher.Stop();
    DeleteFileW((bin + L"ffmpeg.exe").c_str());
    RemoveDirectoryW(bin.c_str());

    EXPECT_EQ(Status(0), L"Converted");
    EXPECT_FALSE(binRan);
    const auto runs = RecordedRuns(ArgvFile());
    ASSERT_EQ(runs.size(), 1u);
    ExpectRun(runs[0], 0, source, Output(L"clip"));
}
