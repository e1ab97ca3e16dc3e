// Tests of the encoder front-end (ffmpeg\ffmpeg.exe). Each test lays out a fresh application
// folder with the front-end and, as the "real encoder" at ffmpeg\bin\ffmpeg.exe, a stand-in
// that reports the arguments it received the way FFmpeg reads them.

#include "encoder/CommandLine.h"
#include "win/Handles.h"
#include "win/WinText.h"

#include "EncoderTestPaths.h"
#include "PresetTwo.h"
#include "StartAsQuillmere.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quill::encoder {
namespace {

namespace fs = std::filesystem;
using test::BuiltFrontEnd;
using test::kStandInName;
using test::PresetTwoArguments;
using test::PresetTwoTokens;
using test::PresetTwoTokensForTheEncoder;
using test::TestsFolder;
using win::UniqueFileHandle;
using win::UniqueHandle;

// The process tests look for this text to prove that the encoder's standard error got through.
// With pipes it must be the whole error stream, followed by "\r\n"; in the shared log it is enough
// that it occurs somewhere.
constexpr char kStandInErrorLine[] = "stand-in: this line went to standard error";

std::string ToUtf8(const std::wstring& text) {
    return win::WideToUtf8(text);
}

std::vector<std::string> ToUtf8(const std::vector<std::wstring>& texts) {
    std::vector<std::string> result;
    // The lambda picks the single-string overload. The bare name ToUtf8 would be ambiguous here,
    // since std::transform cannot deduce which overload is meant.
    std::transform(texts.begin(), texts.end(), std::back_inserter(result),
                   [](const std::wstring& text) { return ToUtf8(text); });
    return result;
}

// The arguments the stand-in printed, program first; its "argv[i]=" lines among whatever else
// the output holds.
std::vector<std::string> ReceivedArguments(const std::string& output) {
    std::vector<std::string> arguments;
    size_t lineStart = 0;
    while (lineStart < output.size()) {
        size_t lineEnd = output.find("\r\n", lineStart);
        // A last line without "\r\n" runs to the end of the output. lineStart then lands beyond
        // the end and the loop stops.
        if (lineEnd == std::string::npos) {
            lineEnd = output.size();
        }
        const std::string line = output.substr(lineStart, lineEnd - lineStart);
        // The number of arguments found so far is the index expected next. With two already found,
        // only a line starting with "argv[2]=" is taken, so a repeated or skipped index shows up
        // as a wrong list instead of being papered over.
        const std::string prefix = "argv[" + std::to_string(arguments.size()) + "]=";
        if (line.compare(0, prefix.size(), prefix) == 0) {
            arguments.push_back(line.substr(prefix.size()));
        }
        lineStart = lineEnd + 2;
    }
    return arguments;
}

// Sets a variable in this process so that children started during its lifetime inherit it. It has
// to be created before the child, which gets its environment at creation. The destructor removes
// the variable and does not bring back an earlier value. Copying is off because the first copy
// destroyed would remove the variable too early.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedEnvironmentVariable() { SetEnvironmentVariableW(name_, nullptr); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const wchar_t* name_;
};

// A fresh folder laid out like an installed Quillmere, in a folder whose name has a blank and
// letters outside ANSI: ffmpeg\ffmpeg.exe is the front-end, ffmpeg\bin\ffmpeg.exe the stand-in
// (left out on request). Removed with everything in it at the end.
class AppFolder {
public:
    explicit AppFolder(bool withEncoder) {
        // The counter separates folders within one run and the process id separates test programs
        // running at the same time. The first folder of process 1234 ends in "1234-1", the second
        // in "1234-2".
        static int count = 0;
        root_ = fs::temp_directory_path() /
                (L"quill encoder тест " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(++count));
        // Both levels must exist before the copies below, because copy_file does not create
        // folders. The bin folder is there even when the encoder is left out.
        fs::create_directories(root_ / L"ffmpeg" / L"bin");
        fs::copy_file(BuiltFrontEnd(), FrontEnd());
        if (withEncoder) {
            fs::copy_file(TestsFolder() / kStandInName, RealEncoder());
        }
    }
    ~AppFolder() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing. Windows does not delete the
        // image of a running program, so a test declares its AppFolder before its processes: they
        // are then destroyed first.
        fs::remove_all(root_, ignored);
    }
    AppFolder(const AppFolder&) = delete;
    AppFolder& operator=(const AppFolder&) = delete;

    fs::path Root() const { return root_; }
    // With its trailing backslash, as Quillmere writes it.
    std::wstring EncoderFolder() const { return (root_ / L"ffmpeg").wstring() + L"\\"; }
    fs::path FrontEnd() const { return root_ / L"ffmpeg" / L"ffmpeg.exe"; }
    fs::path RealEncoder() const { return root_ / L"ffmpeg" / L"bin" / L"ffmpeg.exe"; }

private:
    fs::path root_;
};

// A started process whose standard output and error are collected through pipes.
class CapturedProcess {
public:
    // The command line is taken by value because CreateProcessW needs a writable buffer and may
    // change it.
    CapturedProcess(const fs::path& program, std::wstring commandLine) {
        // This makes both ends of each pipe inheritable. The child needs the write ends; the read
        // ends are taken back out of inheritance before it starts.
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        HANDLE outRead = nullptr;
        HANDLE outWrite = nullptr;
        HANDLE errRead = nullptr;
        HANDLE errWrite = nullptr;
        CreatePipe(&outRead, &outWrite, &inheritable, 0);
        // The owner is local on purpose: it closes this process's copy of the write end when the
        // constructor returns. If that copy stayed open, the reader would never see the end of the
        // pipe and Join would hang.
        const UniqueHandle outWriteOwner(outWrite);
        outRead_.reset(outRead);
        CreatePipe(&errRead, &errWrite, &inheritable, 0);
        const UniqueHandle errWriteOwner(errWrite);
        errRead_.reset(errRead);
        // Reading from NUL gives end of file at once, so a child that reads its input does not
        // wait for a keyboard.
        const UniqueFileHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ,
                                                 &inheritable, OPEN_EXISTING, 0, nullptr));
        SetHandleInformation(outRead_.get(), HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(errRead_.get(), HANDLE_FLAG_INHERIT, 0);

        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.get();
        startup.hStdOutput = outWrite;
        startup.hStdError = errWrite;
        PROCESS_INFORMATION info = {};
        // Handle inheritance must be on for the three standard handles to reach the child. The
        // null environment passes on this process's own, including what ScopedEnvironmentVariable
        // has set.
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                            nullptr, &startup, &info)) {
            // A constructor cannot use the fatal ASSERT macros, so the failure is recorded and the
            // object stays empty: Started returns false, WaitForExit returns nothing and there are
            // no reader threads to join.
            ADD_FAILURE() << "cannot start " << program.string() << ": error " << GetLastError();
            return;
        }
        process_.reset(info.hProcess);
        const UniqueHandle thread(info.hThread);
        // Each stream has its own thread. If one were read to its end before the other, a child
        // that filled the unread pipe would block and neither side could go on.
        outReader_ = std::thread([this] { Drain(outRead_.get(), out_); });
        errReader_ = std::thread([this] { Drain(errRead_.get(), err_); });
        // The write ends close here: the pipes end when the child and its children are gone.
    }
    ~CapturedProcess() {
        // Ending the process comes before Join, since the readers finish only when the write ends
        // are closed. A process that has already exited is not affected by the call.
        if (process_) {
            TerminateProcess(process_.get(), 1);
        }
        Join();
    }
    CapturedProcess(const CapturedProcess&) = delete;
    CapturedProcess& operator=(const CapturedProcess&) = delete;

    bool Started() const { return static_cast<bool>(process_); }
    HANDLE Process() const { return process_.get(); }

    // Waits until standard output holds the text; false when the time is up first.
    bool WaitForOutput(const std::string& text, DWORD timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The search covers everything collected so far, so text that arrived before the call or
        // was split over two reads is found too. The predicate runs with the mutex held, as Drain
        // changes out_ under the same mutex.
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return out_.find(text) != std::string::npos; });
    }

    // The exit code once the process and both streams have ended; nothing on a time-out.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs) {
        if (!process_ || WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        // The readers may still be emptying the pipes after the process has gone. Joining them
        // first means Output and Errors are complete once an exit code has been returned.
        Join();
        DWORD code = 0;
        GetExitCodeProcess(process_.get(), &code);
        return code;
    }

    // Returns a copy made under the lock, so it can be called while the child is still writing.
    std::string Output() {
        std::lock_guard<std::mutex> lock(mutex_);
        return out_;
    }
    std::string Errors() {
        std::lock_guard<std::mutex> lock(mutex_);
        return err_;
    }

private:
    void Drain(HANDLE pipe, std::string& into) {
        char buffer[4096];
        DWORD read = 0;
        // ReadFile blocks outside the lock, which leaves Output and WaitForOutput usable
        // meanwhile. It fails once the last write end is closed and the pipe is empty, and that
        // ends the loop.
        while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            into.append(buffer, read);
            changed_.notify_all();
        }
    }
    void Join() {
        // A thread is not joinable if the process never started or if WaitForExit has already
        // joined it, so the destructor can call this again.
        if (outReader_.joinable()) {
            outReader_.join();
        }
        if (errReader_.joinable()) {
            errReader_.join();
        }
    }

    UniqueHandle process_;
    UniqueHandle outRead_;
    UniqueHandle errRead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string out_;
    std::string err_;
    std::thread outReader_;
    std::thread errReader_;
};

struct Finished {
    DWORD exitCode = 0;
    std::string output;
    std::string errors;
};

// Runs the front-end of the folder with the command line (its program name included) to its end.
Finished RunFrontEnd(const AppFolder& app, const std::wstring& commandLine) {
    CapturedProcess run(app.FrontEnd(), commandLine);
    const std::optional<DWORD> code = run.WaitForExit(30000);
    EXPECT_TRUE(code.has_value()) << "the front-end did not end within 30 s";
    // After a time-out the code is 0xFFFFFFFF, which none of the tests expects, and the texts hold
    // whatever had arrived by then. The destructor of run then ends the front-end.
    return {code.value_or(0xFFFFFFFF), run.Output(), run.Errors()};
}

// --- Quoting, in this process --------------------------------------------------------------

TEST(QuoteArgument, CommandLineToArgvWReadsEveryArgumentBack) {
    // The cases are round trips: what BuildCommandLine writes, SplitCommandLine must read back
    // unchanged. They cover blanks, empty arguments, quotes, backslashes at the end and before
    // quotes, letters outside ANSI, and characters that mean something only to a shell.
    const std::vector<std::vector<std::wstring>> cases = {
        {L"-y", L"-i", L"C:\\In\\clip.avi", L"-r", L"25.000000"},
        {L"C:\\In\\my clip.avi", L"two  blanks", L" lead", L"trail ", L"tab\there", L"line\nbreak"},
        {L"", L"-y", L""},
        {L"\"", L"a\"b", L"\"quoted\"", L"say \"hi\" there", L"\"\""},
        {L"C:\\dir\\", L"C:\\my dir\\", L"C:\\my dir\\\\", L"\\", L"\\\\", L"a b\\"},
        {L"a\\\"b", L"a\\\\\"b", L"x \\\" y", L"\\\"", L"end\\\\\\"},
        {L"D:\\Видео\\клип 1.avi", L"日本語 ファイル.mp4", L"emoji 🎬 clip", L"Ünïcödé"},
        {L"%USERNAME%", L"a&b|c<d>e^f", L"'single quotes'", L"semi;colon", L"=", L"-"},
    };
    const std::wstring program = L"C:\\Program Files\\Quillmere\\ffmpeg\\bin\\ffmpeg.exe";
    for (const std::vector<std::wstring>& arguments : cases) {
        const std::wstring commandLine = BuildCommandLine(program, arguments);
        std::vector<std::wstring> expected = arguments;
        // The split returns the program first. Its path contains a blank, so the quoting of the
        // program is checked as well.
        expected.insert(expected.begin(), program);
        EXPECT_EQ(ToUtf8(SplitCommandLine(commandLine.c_str())), ToUtf8(expected))
            << "command line: " << ToUtf8(commandLine);
    }
}

TEST(QuoteArgument, QuotesOnlyWhatNeedsIt) {
    struct Case {
        std::wstring argument;
        std::wstring written;
    };
    const std::vector<Case> cases = {
        {L"-acodec", L"-acodec"},
        {L"C:\\In\\clip.avi", L"C:\\In\\clip.avi"},
        {L"a\\\\b\\", L"a\\\\b\\"},
        {L"", L"\"\""},
        {L"my clip.avi", L"\"my clip.avi\""},
        {L"C:\\my dir\\", L"\"C:\\my dir\\\\\""},
        {L"a\"b", L"\"a\\\"b\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUtf8(QuoteArgument(c.argument)), ToUtf8(c.written))
            << "argument: " << ToUtf8(c.argument);
    }
}

// --- Argument rewrites, in this process -----------------------------------------------------

TEST(DropRemovedEncoderOption, DropsTheOptionWithItsValueAndNothingElse) {
    struct Case {
        const char* name;
        std::vector<std::wstring> arguments;
        std::vector<std::wstring> kept;
    };
    const std::vector<Case> cases = {
        {"between other options",
         {L"-subq", L"7", L"-brd_scale", L"1", L"-me_range", L"16"},
         {L"-subq", L"7", L"-me_range", L"16"}},
        {"first and last, each time it occurs",
         {L"-brd_scale", L"2", L"-y", L"-brd_scale", L"0"},
         {L"-y"}},
        {"its value is dropped whatever it reads",
         {L"-brd_scale", L"-y", L"-i", L"a.avi"},
         {L"-i", L"a.avi"}},
        {"a trailing option without a value stays for FFmpeg to report",
         {L"-y", L"-brd_scale"},
         {L"-y", L"-brd_scale"}},
        {"only the whole argument counts",
         {L"-brd_scale:v", L"1", L"brd_scale", L"1", L"C:\\-brd_scale\\a.avi", L"-BRD_SCALE", L"1"},
         {L"-brd_scale:v", L"1", L"brd_scale", L"1", L"C:\\-brd_scale\\a.avi", L"-BRD_SCALE",
          L"1"}},
        {"nothing to drop", {}, {}},
    };
    for (const Case& c : cases) {
        // The function changes the list in place, so it works on a copy of the constant case.
        std::vector<std::wstring> arguments = c.arguments;
        DropRemovedEncoderOption(arguments);
        EXPECT_EQ(ToUtf8(arguments), ToUtf8(c.kept)) << c.name;
    }
}

// --- The front-end as a process -------------------------------------------------------------

TEST(FrontEnd, HandsEveryArgumentToTheEncoderExactly) {
    struct Case {
        const char* name;
        std::wstring argumentText; // after "ffmpeg.exe ", as Quillmere passes it
        std::vector<std::wstring> expected;
    };
    const std::wstring source = L"C:\\In\\my clip.avi";
    const std::wstring dest = L"D:\\Out\\Converted-my clip.mp4";
    ASSERT_EQ(PresetTwoTokens(source, dest).size(), 72u);
    const std::vector<std::wstring> presetTokens = PresetTwoTokensForTheEncoder(source, dest);
    // Dropping "-brd_scale 1" takes two tokens from the 72, while swapping the audio encoder's
    // name keeps the count. This shows that the helper really found the option in the template.
    ASSERT_EQ(presetTokens.size(), 70u);

    const std::vector<Case> cases = {
        {"preset 2, retired encoder replaced, removed option dropped",
         PresetTwoArguments(source, dest), presetTokens},
        {"no arguments", L"", {}},
        {"blanks and tabs between arguments", L"  -y \t -i\t\ta.avi  ", {L"-y", L"-i", L"a.avi"}},
        {"embedded quotes",
         L"\"say \\\"hi\\\"\" \\\"bare a\\\"b",
         {L"say \"hi\"", L"\"bare", L"a\"b"}},
        {"trailing backslashes",
         L"\"C:\\my dir\\\\\" C:\\dir\\ \"C:\\x\\\\\\\\\" \\\\server\\share\\",
         {L"C:\\my dir\\", L"C:\\dir\\", L"C:\\x\\\\", L"\\\\server\\share\\"}},
        {"empty arguments", L"\"\" -y \"\"", {L"", L"-y", L""}},
        {"letters outside ANSI",
         L"-i \"D:\\Видео\\клип 1.avi\" 日本語ファイル.mp4 \"🎬 x\"",
         {L"-i", L"D:\\Видео\\клип 1.avi", L"日本語ファイル.mp4", L"🎬 x"}},
        {"only the whole argument libvo_aacenc is replaced",
         L"-acodec libvo_aacenc -c:a \"libvo_aacenc\" comment=libvo_aacenc \"libvo_aacenc \" "
         L"Libvo_aacenc xlibvo_aacenc C:\\libvo_aacenc\\a.avi aac",
         {L"-acodec", L"aac", L"-c:a", L"aac", L"comment=libvo_aacenc", L"libvo_aacenc ",
          L"Libvo_aacenc", L"xlibvo_aacenc", L"C:\\libvo_aacenc\\a.avi", L"aac"}},
    };

    AppFolder app(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished run = RunFrontEnd(app, L"ffmpeg.exe " + c.argumentText);
        EXPECT_EQ(run.exitCode, 0u);
        std::vector<std::wstring> expected = c.expected;
        // The front-end is started with the bare name "ffmpeg.exe", yet the encoder must see its
        // own full path as argument zero.
        expected.insert(expected.begin(), app.RealEncoder().wstring());
        EXPECT_EQ(ReceivedArguments(run.output), ToUtf8(expected));
        // The encoder's standard error is ours: nothing of it is lost or moved to the output.
        EXPECT_EQ(run.errors, std::string(kStandInErrorLine) + "\r\n");
    }
}

TEST(FrontEnd, ReturnsTheEncodersExitCode) {
    AppFolder app(true);
    // The last code, 3221225477 in decimal, does not fit a signed 32-bit number and checks that
    // large codes come through whole. Base 0 lets wcstoul read both the decimal and the 0x forms.
    for (const wchar_t* code : {L"0", L"1", L"69", L"255", L"0xC0000005"}) {
        SCOPED_TRACE(ToUtf8(code));
        const ScopedEnvironmentVariable exitCode(L"QUILL_STANDIN_EXIT", code);
        const Finished run = RunFrontEnd(app, L"ffmpeg.exe -y");
        EXPECT_EQ(run.exitCode, std::wcstoul(code, nullptr, 0));
        EXPECT_EQ(ReceivedArguments(run.output).size(), 2u);
    }
}

TEST(FrontEnd, TerminatingTheFrontEndEndsTheEncoderAtOnce) {
    AppFolder app(true);
    const ScopedEnvironmentVariable mode(L"QUILL_STANDIN_MODE", L"sleep");
    CapturedProcess frontEnd(app.FrontEnd(), L"ffmpeg.exe -y");
    ASSERT_TRUE(frontEnd.Started());
    // Waiting for a line end, not just for some output, makes sure that the process id has arrived
    // in full.
    ASSERT_TRUE(frontEnd.WaitForOutput("\r\n", 30000)) << "the stand-in never reported";
    const std::string output = frontEnd.Output();
    ASSERT_EQ(output.rfind("pid=", 0), 0u) << output;
    // From "pid=1234\r\n" the text after the first four characters is "1234\r\n", and stoul stops
    // at the carriage return.
    const DWORD encoderId = std::stoul(output.substr(4));
    // The handle is opened while the encoder still runs. It keeps the process object alive, so the
    // later wait works after the exit and the id cannot pass to another process meanwhile.
    const UniqueHandle encoder(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, encoderId));
    ASSERT_TRUE(encoder);

    // Both run: the front-end waits for the encoder, which sleeps.
    EXPECT_EQ(WaitForSingleObject(encoder.get(), 300), static_cast<DWORD>(WAIT_TIMEOUT));
    // A wait of zero only asks for the current state; the encoder has just been watched for 300
    // ms.
    EXPECT_EQ(WaitForSingleObject(frontEnd.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // As Stop does: terminate the process whose image is ffmpeg\ffmpeg.exe.
    ASSERT_TRUE(TerminateProcess(frontEnd.Process(), 0));
    const DWORD ended = WaitForSingleObject(encoder.get(), 5000);
    EXPECT_EQ(ended, static_cast<DWORD>(WAIT_OBJECT_0)) << "the encoder outlived the front-end";
    // An encoder left running would hold the write ends of the pipes, so the WaitForExit below
    // would hang in Join, and its image could not be deleted with the folder.
    if (ended != WAIT_OBJECT_0) {
        TerminateProcess(encoder.get(), 1);
    }
    EXPECT_TRUE(frontEnd.WaitForExit(5000).has_value());
}

TEST(FrontEnd, ReportsAMissingEncoderAndFails) {
    // The bin folder exists but is empty, so the missing encoder is the only thing wrong.
    AppFolder app(false);
    const Finished run = RunFrontEnd(app, L"ffmpeg.exe -y -i a.avi b.mp4");
    EXPECT_EQ(run.exitCode, 127u);
    EXPECT_EQ(run.output, "");
    // Standard error is a pipe here, as it is the log file under Quillmere: the message
    // comes in the ANSI code page, so only its ASCII parts are compared.
    EXPECT_EQ(run.errors.rfind("Quillmere encoder front-end: the encoder \"", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find("\\ffmpeg\\bin\\ffmpeg.exe\" is missing"), std::string::npos)
        << run.errors;
    // Quillmere's log reader knows this phrase and fails the file with it.
    EXPECT_NE(run.errors.find(": No such file or directory\r\n"), std::string::npos) << run.errors;
}

// The whole road as Quillmere takes it: ffmpeg.exe started in the encoder folder with the
// preset's text, both of its output streams sent into the log.
TEST(FrontEnd, RunsAsQuillmereStartsItWithEverythingInTheLog) {
    AppFolder app(true);
    const std::wstring source = L"C:\\Видео\\my clip 日本.avi";
    const std::wstring dest = L"D:\\Out\\Converted-my clip 日本.mp4";
    // The log lies inside the application folder and is removed with it.
    const fs::path log = app.Root() / L"conversion output.txt";
    const test::StartedEncoder run =
        test::StartAsQuillmere(app.FrontEnd(), PresetTwoArguments(source, dest), log);
    ASSERT_TRUE(run.process) << GetLastError();
    ASSERT_EQ(WaitForSingleObject(run.process.get(), 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    // Starts at a failing value, so the check below cannot pass if the exit code is not read.
    DWORD exitCode = 1;
    GetExitCodeProcess(run.process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);

    // Binary mode keeps the "\r\n" line ends by which ReceivedArguments splits; text mode would
    // turn them into "\n" and the lines would run together.
    std::ifstream file(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::vector<std::wstring> expected = PresetTwoTokensForTheEncoder(source, dest);
    expected.insert(expected.begin(), app.RealEncoder().wstring());
    // Both streams share this log, and ReceivedArguments passes over the error line because it
    // lacks the expected prefix.
    EXPECT_EQ(ReceivedArguments(text), ToUtf8(expected)) << text;
    EXPECT_NE(text.find(kStandInErrorLine), std::string::npos) << text;
}

} // namespace
} // namespace quill::encoder

// The build links every program with a Unicode entry point.
int wmain(int argc, wchar_t** argv) {
    // This takes GoogleTest's own options out of the arguments before the run. The result of
    // RUN_ALL_TESTS must be returned, as it is nonzero when a test fails.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
