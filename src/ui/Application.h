#pragma once
// The application object: title, message loop, on-request dispatching of the
// thread's pending messages, the terminate flag and the default error report.

#include <windows.h>

#include <exception>
#include <string>

namespace quill::ui {

class TForm;

class TApplication {
public:
    TApplication() = default;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Registers the window classes and the common controls the forms use.
    void Initialize();

    void SetTitle(std::wstring title) { title_ = std::move(title); }
    const std::wstring& Title() const { return title_; }

    // The first form created becomes the main form; closing it ends the application.
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }

    // Shows the main form and dispatches messages until the application is told to end.
    void Run();

    // Dispatches every message waiting in the thread's queue and returns when it is
    // empty. A quit message taken here sets the terminate flag and is posted again, so
    // that every message loop further out ends too; the call then returns at once.
    void ProcessMessages();

    // Set once a quit message has been taken or the main form has been closed.
    bool Terminated() const { return terminated_; }
    // Tells the application to end: sets the flag and posts the quit message.
    void Terminate();

    // The default error report: a message box with the error's text (a full stop
    // appended by the usual rule), the title as caption and the error icon. It is modal
    // to every form of the program, owned by the window the user works in.
    void ShowException(const std::exception& error);
    // The window that owns the error box: the active window, else the main form when it
    // shows; nothing while no window shows.
    HWND ErrorBoxOwner() const;
    // Calls ShowException for the exception in flight; used by every dispatch point.
    void HandleCurrentException();

private:
    bool DispatchOne(MSG& msg);

    std::wstring title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The one application object of the process.
TApplication& Application();

} // namespace quill::ui
