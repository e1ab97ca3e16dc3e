// How long a big choice of files takes to reach the queue of the real main window, and
// whether the memory of cleared rows is given back.
//
// Makes the files in a scratch folder (six video types, names as a camera gives them),
// shows the main window, then times AddFilesToList, the routine Add hands the dialog's
// choice to, up to the moment the list has drawn itself again. Prints
//   - the seconds for each count asked for, with the image list's size after it;
//   - the working set before and after three rounds of adding 1,000 files and Clear All.
// Not a test: it asserts nothing. bench/queue-bench.sh builds and runs it under Wine.
//
//   queue_bench.exe [count...]   the counts to time (default 1000 10000)

#include "app/Unit1.h"
#include "app/uFrmSettings.h"
#include "ui/Application.h"
#include "win/Handles.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

using namespace quill;

namespace {

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

double WorkingSetMb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

std::vector<std::wstring> MakeFiles(const std::wstring& folder, int count) {
    static const wchar_t* const kTypes[] = {L".avi", L".mkv", L".mp4", L".mov", L".wmv", L".mpg"};
    std::vector<std::wstring> paths;
    for (int i = 0; i < count; ++i) {
        wchar_t name[64];
        std::swprintf(name, 64, L"MVI_%05d%ls", i, kTypes[i % 6]);
        const std::wstring path = folder + name;
        const win::UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                     nullptr));
        DWORD written = 0;
        WriteFile(file.get(), "clip", 4, &written, nullptr);
        paths.push_back(path);
    }
    return paths;
}

void RemoveFiles(const std::vector<std::wstring>& paths, const std::wstring& folder) {
    for (const std::wstring& path : paths) {
        DeleteFileW(path.c_str());
    }
    RemoveDirectoryW(folder.c_str());
}

// Adds the files as Add does and waits until the list has drawn itself.
double TimeAdd(app::TForm1& form, const std::vector<std::wstring>& paths) {
    LARGE_INTEGER start{};
    LARGE_INTEGER end{};
    QueryPerformanceCounter(&start);
    form.AddFilesToList(paths);
    UpdateWindow(form.Lv->Handle());
    ui::Application().ProcessMessages();
    QueryPerformanceCounter(&end);
    return Seconds(start, end);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(_wtoi(argv[i]));
    }
    if (counts.empty()) {
        counts = {1000, 10000};
    }
    ui::TApplication& application = ui::Application();
    application.Initialize();
    application.SetTitle(L"Quillmere");
    auto form1 = std::make_unique<app::TForm1>();
    app::Form1 = form1.get();
    auto settings = std::make_unique<app::TFrmSettings>(*form1);
    app::FrmSettings = settings.get();
    form1->Show();
    application.ProcessMessages();

    wchar_t temp[MAX_PATH]{};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"quill-queue-bench-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    int most = 1000;
    for (const int count : counts) {
        most = count > most ? count : most;
    }
    const std::vector<std::wstring> paths = MakeFiles(folder, most);

    for (const int count : counts) {
        SendMessageW(form1->btnClearAll->Handle(), BM_CLICK, 0, 0);
        const std::vector<std::wstring> chosen(paths.begin(), paths.begin() + count);
        const double seconds = TimeAdd(*form1, chosen);
        std::printf("%d files added in %.2f s (%d rows, %d images)\n", count, seconds,
                    form1->Lv->ItemCount(), form1->ImageList1->Count());
    }

    SendMessageW(form1->btnClearAll->Handle(), BM_CLICK, 0, 0);
    const std::vector<std::wstring> thousand(paths.begin(), paths.begin() + 1000);
    TimeAdd(*form1, thousand); // the first round warms the caches
    SendMessageW(form1->btnClearAll->Handle(), BM_CLICK, 0, 0);
    application.ProcessMessages();
    const double before = WorkingSetMb();
    for (int round = 0; round < 3; ++round) {
        TimeAdd(*form1, thousand);
        SendMessageW(form1->btnClearAll->Handle(), BM_CLICK, 0, 0);
        application.ProcessMessages();
    }
    std::printf("working set over three rounds of 1000 files and Clear All: %.1f -> %.1f MB "
                "(%d images)\n",
                before, WorkingSetMb(), form1->ImageList1->Count());

    RemoveFiles(paths, folder);
    app::FrmSettings = nullptr;
    settings.reset();
    app::Form1 = nullptr;
    form1.reset();
    return 0;
}
