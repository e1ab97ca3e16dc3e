// How long a big choice of files takes to reach the queue of the real main window, and
// whether the memory of cleared rows is given back.
//
// Makes the files in a scratch folder (six video types, names as a camera gives them),
// shows the main window, then times AddFilesToList, the routine Add hands the dialog's
// choice to, up to the moment the list has drawn itself again, and then the same folder
// handed over whole (QueueVideoFiles, as a drop or the command line gives it) until it is
// queued. Meanwhile another thread keeps sending the window a message and notes the longest
// wait for its answer. Prints
//   - the seconds for each count asked for, with the image list's size after it;
//   - the seconds for the folder of the largest count;
//   - for each, the longest time the window took to answer;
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

#include <atomic>
#include <cstdio>
#include <thread>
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

// The longest time the window takes to answer a message, asked from another thread every
// 10 ms while the object lives.
class AnswerWatch {
public:
    explicit AnswerWatch(HWND window)
        : thread_([this, window] {
              while (!stop_) {
                  LARGE_INTEGER start{};
                  LARGE_INTEGER end{};
                  QueryPerformanceCounter(&start);
                  DWORD_PTR result = 0;
                  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &result);
                  QueryPerformanceCounter(&end);
                  const double seconds = Seconds(start, end);
                  longest_ = seconds > longest_ ? seconds : longest_.load();
                  Sleep(10);
              }
          }) {}
    ~AnswerWatch() {
        stop_ = true;
        thread_.join();
    }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;
    double LongestMs() const { return longest_ * 1000.0; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> longest_{0.0};
    std::thread thread_;
};

// Hands the folder over as a drop does and waits until its files are queued and the list
// has drawn itself, answering the window's messages meanwhile as the message loop does.
double TimeFolder(app::TForm1& form, const std::wstring& folder) {
    LARGE_INTEGER start{};
    LARGE_INTEGER end{};
    QueryPerformanceCounter(&start);
    form.QueueVideoFiles({folder});
    while (form.QueueingFolders()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        ui::Application().ProcessMessages();
    }
    UpdateWindow(form.Lv->Handle());
    ui::Application().ProcessMessages();
    QueryPerformanceCounter(&end);
    return Seconds(start, end);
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
        double seconds = 0;
        double longest = 0;
        {
            const AnswerWatch watch(form1->Handle());
            seconds = TimeAdd(*form1, chosen);
            longest = watch.LongestMs();
        }
        std::printf("%d files added in %.2f s (%d rows, %d images); the window answered "
                    "within %.0f ms\n",
                    count, seconds, form1->Lv->ItemCount(), form1->ImageList1->Count(), longest);
    }
    {
        SendMessageW(form1->btnClearAll->Handle(), BM_CLICK, 0, 0);
        double seconds = 0;
        double longest = 0;
        {
            const AnswerWatch watch(form1->Handle());
            seconds = TimeFolder(*form1, folder);
            longest = watch.LongestMs();
        }
        std::printf("a folder of %d files queued in %.2f s (%d rows); the window answered "
                    "within %.0f ms\n",
                    most, seconds, form1->Lv->ItemCount(), longest);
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
