// Quillmere's entry point: files named on the command line go to the copy already running
// when there is one; else the application object, the main window and the settings window,
// the files into the queue, then the message loop until the main window is closed.

#include "app/InstanceHandOver.h"
#include "app/Unit1.h"
#include "app/uFrmSettings.h"
#include "ui/Application.h"
#include "win/Handles.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The files named on the command line ("Send to", "Open with" and files dropped onto the
// program's icon all start it so), as full paths: the queue holds full paths.
std::vector<std::wstring> CommandLineFiles() {
    int count = 0;
    const quill::win::LocalMemPtr<LPWSTR> args{CommandLineToArgvW(GetCommandLineW(), &count)};
    std::vector<std::wstring> files;
    for (int i = 1; args && i < count; ++i) {
        const wchar_t* const arg = args.get()[i];
        const DWORD size = GetFullPathNameW(arg, 0, nullptr, nullptr);
        std::wstring full(size, L'\0');
        const DWORD length = size ? GetFullPathNameW(arg, size, full.data(), nullptr) : 0;
        if (length == 0 || length >= size) {
            continue;
        }
        full.resize(length);
        files.push_back(std::move(full));
    }
    return files;
}

// Names the two windows in Form1 and FrmSettings once both are whole, and takes the names
// back before the windows go, however the run ends: no handler finds a window half made or
// half gone through them.
class ProgramWindows {
public:
    ProgramWindows(quill::app::TForm1& main, quill::app::TFrmSettings& settings) {
        quill::app::Form1 = &main;
        quill::app::FrmSettings = &settings;
    }
    ~ProgramWindows() {
        quill::app::FrmSettings = nullptr;
        quill::app::Form1 = nullptr;
    }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;
};

} // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
    using namespace quill;
    const std::vector<std::wstring> files = CommandLineFiles();
    app::TStartUp startUp;
    if (startUp.HandOver(files)) {
        return 0;
    }
    ui::TApplication& application = ui::Application();
    try {
        application.Initialize();
        application.SetTitle(L"Quillmere");
        // An error while a window is being made is reported then (the error box keeps every
        // window from taking input meanwhile), and the window is made all the same.
        auto form1 = std::make_unique<app::TForm1>();
        auto frmSettings = std::make_unique<app::TFrmSettings>(*form1);
        {
            const ProgramWindows whole(*form1, *frmSettings);
            startUp.Publish(form1->Handle());
            form1->QueueVideoFiles(files);
            application.Run();
        }
        frmSettings.reset();
        form1.reset();
    } catch (...) {
        application.HandleCurrentException();
        return 1;
    }
    return 0;
}
