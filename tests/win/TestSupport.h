#pragma once
// Shared pieces of the Windows tests: a scratch folder, child processes and the
// helper programs built beside the tests.

#include "win/Handles.h"
#include "win/uFunctions.h"

#include <windows.h>

#include <set>
#include <string>

namespace quill::test {

// A fresh folder below the temporary folder, removed with everything in it
// (read-only files included) when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing backslash.
    const std::wstring& Path() const { return path_; }
    // Path() + name.
    std::wstring operator/(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};

void RemoveTree(const std::wstring& folder);

// Creates (or replaces) a file holding the bytes.
void WriteFileBytes(const std::wstring& path, const std::string& bytes);

// Folder of the running test program, with a trailing backslash.
using win::ProgramFolder;

// A helper program built beside the tests, e.g. HelperPath(L"quill_test_sleeper").
std::wstring HelperPath(const std::wstring& name);

struct ChildProcess {
    win::UniqueHandle process;
    win::UniqueHandle thread;
    DWORD id = 0;
};

// Starts "<exe>" <arguments>; fails the current test when it cannot.
ChildProcess StartProcess(const std::wstring& exe, const std::wstring& arguments);

// True when the process ends within the time.
bool WaitForExit(const ChildProcess& child, DWORD milliseconds);

// Waits until the process shows in the system's process list. Wine lists a new
// process only once its first thread runs.
bool WaitUntilListed(const ChildProcess& child, DWORD milliseconds);

// Ids of the processes this test program has started and that are still listed.
std::set<DWORD> ChildProcessIds();

// Children that appear within the time, beyond those in before (empty if none does).
std::set<DWORD> NewChildren(const std::set<DWORD>& before, DWORD milliseconds);

} // namespace quill::test
