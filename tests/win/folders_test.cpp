// Special folders, the temporary and system folders, and the folder picker.
#include "TestSupport.h"
#include "win/uFunctions.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <atomic>
#include <set>
#include <thread>

using namespace quill::win;
using quill::test::TempFolder;

namespace {

std::wstring Environment(const wchar_t* name, bool& present) {
    wchar_t buffer[32768] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 32768);
    present = length > 0;
    return std::wstring(buffer, length);
}

// Sets TMP and TEMP for the test and puts them back afterwards.
class TempVariables {
public:
    TempVariables() : tmp_(Environment(L"TMP", hadTmp_)), temp_(Environment(L"TEMP", hadTemp_)) {}
    ~TempVariables() {
        ::SetEnvironmentVariableW(L"TMP", hadTmp_ ? tmp_.c_str() : nullptr);
        ::SetEnvironmentVariableW(L"TEMP", hadTemp_ ? temp_.c_str() : nullptr);
    }
    void Set(const std::wstring& value) {
        ::SetEnvironmentVariableW(L"TMP", value.c_str());
        ::SetEnvironmentVariableW(L"TEMP", value.c_str());
    }

private:
    bool hadTmp_ = false;
    bool hadTemp_ = false;
    std::wstring tmp_;
    std::wstring temp_;
};

bool EndsWithOneBackslash(const std::wstring& path) {
    return path.size() >= 2 && path.back() == L'\\' && path[path.size() - 2] != L'\\';
}

} // namespace

TEST(FoldersTest, GetTempDirectoryEndsInExactlyOneBackslash) {
    TempFolder dir;
    const std::wstring folder = dir.Path().substr(0, dir.Path().size() - 1);
    TempVariables variables;

    struct Case {
        std::wstring tmp;
        std::wstring expected;
    };
    const Case cases[] = {
        {folder, folder + L"\\"},
        {folder + L"\\", folder + L"\\"},
        // A path the 260-unit buffer cannot take gives the lone backslash.
        {folder + L"\\" + std::wstring(300, L'x'), L"\\"},
    };
    for (const Case& c : cases) {
        variables.Set(c.tmp);
        EXPECT_EQ(GetTempDirectory(), c.expected) << "TMP " << c.tmp.c_str();
    }
}

TEST(FoldersTest, ProgramFolderHoldsTheRunningProgram) {
    const std::wstring folder = ProgramFolder();
    EXPECT_TRUE(EndsWithOneBackslash(folder)) << folder.c_str();
    EXPECT_TRUE(FileExists(folder + L"folders_test.exe")) << folder.c_str();
}

TEST(FoldersTest, GetSpecialFolderPathGivesFileSystemFoldersOnly) {
    struct Case {
        int id;
        bool hasPath;
    };
    const Case cases[] = {
        {CSIDL_MYVIDEO, true}, // the default output folder
        {CSIDL_WINDOWS, true},
        {CSIDL_DRIVES, false}, // "This PC" has no file-system path
        {0x7E, false},         // no such folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "CSIDL " << c.id);
        const std::wstring path = GetSpecialFolderPath(c.id);
        if (!c.hasPath) {
            EXPECT_EQ(path, L"");
            continue;
        }
        wchar_t expected[MAX_PATH + 1] = {};
        ASSERT_EQ(::SHGetFolderPathW(nullptr, c.id, nullptr, SHGFP_TYPE_CURRENT, expected), S_OK);
        EXPECT_EQ(path, std::wstring(expected) + L"\\");
        EXPECT_TRUE(EndsWithOneBackslash(path));
    }
}

namespace {

// Drives the folder picker that the test's thread is about to show: waits for
// the dialog, optionally selects a folder, then presses OK or Cancel.
class PickerDriver {
public:
    PickerDriver(std::wstring title, std::wstring select, int button)
        : owner_(::GetCurrentThreadId()), title_(std::move(title)), select_(std::move(select)),
          button_(button), thread_([this] { Run(); }) {}
    ~PickerDriver() { thread_.join(); }

    bool found() const { return found_; }
    bool titleShown() const { return titleShown_; }

private:
    static BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        if (std::wstring(name) == L"#32770" && ::IsWindowVisible(window)) {
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        }
        return TRUE;
    }

    static BOOL CALLBACK FindText(HWND child, LPARAM param) {
        auto* self = reinterpret_cast<PickerDriver*>(param);
        wchar_t text[256] = {};
        ::GetWindowTextW(child, text, 256);
        if (self->title_ == text) {
            self->titleShown_ = true;
        }
        return TRUE;
    }

    void Run() {
        HWND dialog = nullptr;
        for (int i = 0; i < 200 && !dialog; ++i) {
            ::Sleep(50);
            ::EnumThreadWindows(owner_, &FindDialog, reinterpret_cast<LPARAM>(&dialog));
        }
        if (!dialog) {
            return;
        }
        found_ = true;
        ::EnumChildWindows(dialog, &FindText, reinterpret_cast<LPARAM>(this));
        if (!select_.empty()) {
            ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE,
                           reinterpret_cast<LPARAM>(select_.c_str()));
        }
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
    }

    DWORD owner_;
    std::wstring title_;
    std::wstring select_;
    int button_;
    std::atomic<bool> found_{false};
    std::atomic<bool> titleShown_{false};
    std::thread thread_;
};

} // namespace

TEST(FoldersTest, BrowseForFolderCancelledLeavesTheFolderAsItWas) {
    std::wstring folder = L"D:\\Clips\\";
    bool chosen = true;
    {
        PickerDriver driver(L"Select a folder", L"", IDCANCEL);
        chosen = BrowseForFolder(folder, L"Select a folder", nullptr);
        // Joined here: the driver has done its work once the picker is gone.
        EXPECT_TRUE(driver.found()) << "the picker never showed";
    }
    EXPECT_FALSE(chosen);
    EXPECT_EQ(folder, L"D:\\Clips\\");
}

TEST(FoldersTest, BrowseForFolderGivesTheChosenFolder) {
    TempFolder dir;
    const std::wstring target = dir / L"Output";
    ASSERT_TRUE(::CreateDirectoryW(target.c_str(), nullptr));
    std::wstring folder = L"D:\\Clips\\";
    bool chosen = false;
    {
        PickerDriver driver(L"Select a folder", target, IDOK);
        chosen = BrowseForFolder(folder, L"Select a folder", nullptr);
        EXPECT_TRUE(driver.found()) << "the picker never showed";
        EXPECT_TRUE(driver.titleShown()) << "the title is not shown above the tree";
    }
    EXPECT_TRUE(chosen);
    EXPECT_EQ(folder, target);
}

// Wine opens a folder by starting its explorer.exe as a child of the caller,
// which makes the shell's work visible to the test.
TEST(FoldersTest, OpenFolderOpensOnlyFoldersThatExist) {
    TempFolder dir;
    quill::test::WriteFileBytes(dir / L"clip.avi", "x");
    const std::set<DWORD> before = quill::test::ChildProcessIds();

    OpenFolder(dir / L"missing\\");
    OpenFolder(dir / L"clip.avi");
    EXPECT_TRUE(quill::test::NewChildren(before, 1500).empty()) << "something was opened";

    OpenFolder(dir.Path());
    const std::set<DWORD> opened = quill::test::NewChildren(before, 10000);
    EXPECT_FALSE(opened.empty()) << "the existing folder was not opened";
    for (const DWORD id : opened) {
        const UniqueHandle child(::OpenProcess(PROCESS_TERMINATE, FALSE, id));
        ::TerminateProcess(child.get(), 0);
    }
}
