// Quillmere's entry point: the application object, the main window and the settings
// window, then the message loop until the main window is closed.

#include "app/Unit1.h"
#include "app/uFrmSettings.h"
#include "ui/Application.h"

#include <windows.h>

#include <memory>

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
    using namespace quill;
    ui::TApplication& application = ui::Application();
    try {
        application.Initialize();
        application.SetTitle(L"Quillmere");
        auto form1 = std::make_unique<app::TForm1>();
        app::Form1 = form1.get();
        auto frmSettings = std::make_unique<app::TFrmSettings>(*form1);
        app::FrmSettings = frmSettings.get();
        application.Run();
        app::FrmSettings = nullptr;
        frmSettings.reset();
        app::Form1 = nullptr;
        form1.reset();
    } catch (...) {
        application.HandleCurrentException();
        return 1;
    }
    return 0;
}
