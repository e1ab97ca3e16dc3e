// Quillmere's entry point: files named on the command line go to the copy already running
// when there is one; else the application object, the main window and the settings window,
// the files into the queue, then the message loop until the main window is closed.

#include "app/InstanceHandOver.h"
#include "app/Unit1.h"
#include "app/uFrmSettings.h"
#include "core/ScopeExit.h"
#include "ui/Application.h"
#include "win/Handles.h"
#include "win/uFunctions.h"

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
        files.push_back(quill::win::FullPath(args.get()[i]));
    }
    return files;
}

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
            // Form1 and FrmSettings name the windows only while both are whole, so that no
            // handler finds a window half made or half gone through them, however the run ends.
            app::Form1 = form1.get();
            app::FrmSettings = frmSettings.get();
            const ScopeExit unnamed([] {
                app::FrmSettings = nullptr;
                app::Form1 = nullptr;
            });
            startUp.Publish(form1->Handle());
            form1->QueueVideoFiles(files);
            // Asked only once the program is whole and its window shows.
            if (files.empty()) {
                form1->OfferLeftQueueWhenShown();
            }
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
