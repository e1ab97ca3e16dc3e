#pragma once
// The run of a batch as the main window and the engine share it: the two requests that end it,
// the row now being converted with its error and duration texts, and the options the batch
// acts on. The window owns it; the engine (EncoderSupervisor) is given it. Read and written on
// the GUI thread only, and read afresh after every wait: every wait dispatches messages, so
// Stop, the close command and the other handlers run nested inside a batch.

#include "ui/Application.h"

#include <windows.h>

#include <functional>
#include <string>

namespace quill::app {

class RowOutput;

// What the settings ask of a batch: at its end, switch the computer off and play the sound;
// for each row published, give the output its source's dates; for each row that starts, take
// the sound in the user's language where the file has it, and burn in subtitles in the user's
// language when the sound is in another.
struct BatchOptions {
    bool switchOff = false;
    bool sound = true;
    bool keepSourceDate = true;
    bool soundInMyLanguage = false;
    bool subtitlesInMyLanguage = false;
};

class BatchRun {
public:
    // The main window received its close command; cleared when a batch starts.
    BOOL ClosingRequested = FALSE;
    // Stop was pressed; cleared when a batch starts.
    BOOL StopRequested = FALSE;
    // The error of the file now being converted; empty means none.
    std::wstring ErrorText;
    // The duration of the clip now being converted, as read from the encoder log.
    std::wstring DurationText;

    // Whether the run now going on must end: Stop, a close, or the ending application.
    bool MustEnd() const {
        return ClosingRequested || StopRequested || ui::Application().Terminated();
    }
    // Whether the row now going on must end: the run must, or an error is known for the row.
    bool RowMustEnd() const { return MustEnd() || !ErrorText.empty(); }

    // A batch starts: no request is pending.
    void Begin() {
        StopRequested = FALSE;
        ClosingRequested = FALSE;
        sessionEnded = false;
    }

    // A batch is running (btnConvertClick has not returned).
    bool running = false;
    // The session ended during the batch: no switch-off request and no sound at its end.
    bool sessionEnded = false;
    // The row being converted and its output, while there is one (-1 and nullptr between rows).
    int currentRow = -1;
    RowOutput* rowOutput = nullptr;

    // The options as the settings give them at the moment they are acted on: a change made
    // during a batch applies to the rows published after it and to the batch's end.
    BatchOptions Options() const { return options_ ? options_() : BatchOptions{}; }
    void SetOptionsSource(std::function<BatchOptions()> source) { options_ = std::move(source); }

private:
    std::function<BatchOptions()> options_;
};

} // namespace quill::app
