// Convert on the real main window with the real encoder: the Windows FFmpeg build as
// ffmpeg\ffmpeg.exe beside this program.
// The test clips are made by the build machine's FFmpeg (tests/support/CMakeLists.txt).

#include "tests/support/EngineTestSupport.h"

#include "win/uFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quill;
using namespace quill::test;

namespace {

std::wstring RealFfmpeg() {
    return app::EncoderImagePath();
}

class RealEncoderTest : public EngineTest {
protected:
    void SetUp() override {
        if (!win::FileExists(RealFfmpeg())) {
            GTEST_SKIP() << "the build staged no FFmpeg beside this program";
        }
        EngineTest::SetUp();
        // The PAL preset: the smallest frame, the quickest run.
        form1->ComboBox1->SetItemIndex(2);
    }

    // A test clip of some seconds, with a tone as its audio stream or with no audio at all,
    // copied under the given name from those the build made beside this program.
    std::wstring MakeClip(const std::wstring& name, bool withAudio, int seconds = 2) {
        const std::wstring path = scratch / (L"src\\" + name);
        const std::wstring made = app::EncoderFolder() + L"..\\test-clips\\" +
                                  (withAudio ? L"audio-" : L"silent-") + std::to_wstring(seconds) +
                                  L"s.avi";
        EXPECT_TRUE(CopyFileW(made.c_str(), path.c_str(), FALSE))
            << WideToUtf8(made) << " -> " << WideToUtf8(name);
        return path;
    }
};

} // namespace

TEST_F(RealEncoderTest, RowsEndWithTheEncodersOwnVerdict) {
    const std::wstring noAudio = MakeClip(L"no audio.avi", false);
    std::string noise(200000, '\0');
    unsigned state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    const std::wstring randomBytes = Source(L"random bytes.avi", noise);
    // The good clip has a name a command interpreter would expand and parse.
    const std::wstring clip = MakeClip(L"clip %USERNAME% & !x! ^ \x0416 \x52D5\x753B.avi", true);
    Queue(noAudio);
    Queue(randomBytes);
    Queue(clip);
    Convert();

    // A clip without sound converts too: it is given a silent track.
    EXPECT_EQ(Status(0), L"Converted");
    EXPECT_EQ(Status(1), L"Error: Invalid data found when processing input");
    EXPECT_EQ(Status(2), L"Converted");
    EXPECT_GT(win::GetFileSize64(Output(L"no audio")), 5000);
    EXPECT_EQ(win::GetFileSize64(Output(L"random bytes")), -1);
    EXPECT_GT(win::GetFileSize64(app::OutputFilePath(scratch / L"out\\", clip)), 5000);
    // The maximum stays as the last row set it: the clip's two seconds.
    EXPECT_EQ(form1->ProgressBar1->Max(), 2);
    EXPECT_EQ(ShutDownRequests(), 1);
}

// A file of sound alone ends its row in plain words before any encoder runs; the rows after
// it convert.
TEST_F(RealEncoderTest, AFileWithNoPictureEndsWithAClearError) {
    const std::wstring sound = scratch / L"src\\song.mp4";
    const std::wstring made = app::EncoderFolder() + L"..\\test-clips\\sound-only.mp4";
    ASSERT_TRUE(CopyFileW(made.c_str(), sound.c_str(), FALSE)) << WideToUtf8(made);
    Queue(sound);
    Queue(MakeClip(L"clip.avi", true));
    Convert();

    EXPECT_EQ(Status(0), L"Error: This file holds no picture to convert");
    EXPECT_EQ(win::GetFileSize64(Output(L"song")), -1);
    // No encoder ran for it: the row has nothing of one's log to show.
    EXPECT_EQ(form1->Lv->OnInfoTip(0), Status(0));
    EXPECT_EQ(Status(1), L"Converted");
}

TEST_F(RealEncoderTest, AMissingSourceIsTheEncodersNoSuchFile) {
    // The batch looks for the source itself; the encoder's own message shows when it is
    // run on a source that is not there.
    form1->Run().ErrorText.clear();
    form1->Encoder().RunEncoder(
        app::EncoderImagePath(),
        app::FfmpegArgumentsFor(2, scratch / L"src\\missing.avi", Output(L"missing"), {}));
    EXPECT_EQ(form1->Run().ErrorText, L"No such file or directory");
    EXPECT_EQ(win::GetFileSize64(Output(L"missing")), -1);
    form1->Run().ErrorText.clear();
}

TEST_F(RealEncoderTest, ARowIsOneProcess) {
    // FFmpeg runs alone: no console host or other helper is started beside it, by this
    // program or by FFmpeg.
    Queue(MakeClip(L"long.avi", true, 120));
    // What this test program had started before (its console host, when it has one).
    const std::vector<DWORD> before = ChildrenOf(GetCurrentProcessId());
    std::vector<DWORD> ours;
    std::vector<DWORD> encoders;
    std::vector<DWORD> theirs;
    Ticker watcher(100, [&] {
        if (form1->ProgressBar1->Position() <= 0) {
            return false;
        }
        for (const DWORD child : ChildrenOf(GetCurrentProcessId())) {
            if (std::find(before.begin(), before.end(), child) == before.end()) {
                ours.push_back(child);
            }
        }
        encoders = ProcessesOf(RealFfmpeg());
        for (const DWORD encoder : encoders) {
            const std::vector<DWORD> children = ChildrenOf(encoder);
            theirs.insert(theirs.end(), children.begin(), children.end());
        }
        Click(form1->btnStop);
        return true;
    });
    Convert();

    ASSERT_EQ(encoders.size(), 1u);
    EXPECT_EQ(ours, encoders);
    EXPECT_TRUE(theirs.empty()) << theirs.size() << " processes started by FFmpeg";
}

TEST_F(RealEncoderTest, StopEndsTheRealEncoderToo) {
    Queue(MakeClip(L"long.avi", true, 120));
    bool stopped = false;
    Ticker stopper(100, [&] {
        if (form1->ProgressBar1->Position() <= 0) {
            return false;
        }
        Click(form1->btnStop);
        stopped = true;
        return true;
    });
    Convert();

    ASSERT_TRUE(stopped);
    EXPECT_EQ(form1->ProgressBar1->Max(), 120);
    EXPECT_EQ(Status(0), L"Stopped");
    EXPECT_EQ(win::GetFileSize64(Output(L"long")), -1);
    for (int i = 0; i < 50 && !ProcessesOf(RealFfmpeg()).empty(); ++i) {
        Sleep(100);
    }
    EXPECT_TRUE(ProcessesOf(RealFfmpeg()).empty());
}
