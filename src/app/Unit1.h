#pragma once
// The main window: the queue of files, the output folder, the preset selector and the
// conversion engine behind Convert and Stop, with the run state they share.

#include "core/Text.h"
#include "ui/Buttons.h"
#include "ui/EditBoxes.h"
#include "ui/Form.h"
#include "ui/GraphicControls.h"
#include "ui/ListView.h"
#include "ui/ProgressBar.h"

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quill::app {

// ---- Run state (GUI thread only) ----------------------------------------------------

// The main window received its close command; cleared when a batch starts.
extern BOOL ClosingRequested;
// Stop was pressed; cleared when a batch starts.
extern BOOL StopRequested;
// The error of the file now being converted; empty means none.
extern std::wstring ErrorText;
// The duration of the clip now being converted, as read from the encoder log.
extern std::wstring DurationText;
// How the last RunEncoder ended: the encoder's exit code when it ended by itself, or
// nothing when no encoder started or this program ended it (Stop, a close, an error).
extern std::optional<DWORD> EncoderExitCode;

// Our key below HKEY_CURRENT_USER.
inline constexpr wchar_t RegKeyPath[] = L"\\Software\\Orbelund\\Quillmere\\";

class TForm1 : public ui::TForm {
public:
    TForm1();

    ui::TButton* btnConvert;
    ui::TProgressBar* ProgressBar1;
    ui::TListView* Lv;
    ui::TButton* btnAddFiles;
    ui::TImageList* ImageList1;
    ui::TButton* btnStop;
    ui::TImage* Image1;
    ui::TLabel* Label1;
    ui::TImage* Image2;
    ui::TBevel* Bevel1;
    ui::TBevel* Bevel2;
    ui::TButton* btnRemove;
    ui::TButton* btnClearAll;
    ui::TLabel* Label2;
    ui::TEdit* edOutputDir;
    ui::TButton* Button3;
    ui::TButton* Button4;
    ui::TBevel* Bevel3;
    ui::TButton* btnSettings;
    ui::TComboBox* ComboBox1;
    ui::TLabel* Label3;
    ui::TBevel* Bevel4;
    ui::TLabel* Label4;
    ui::TImage* Image3;

    // Event handlers.
    void FormCreate() override;
    void Label1Click(ui::TControl& sender);
    void Image2Click(ui::TControl& sender);
    void btnAddFilesClick(ui::TControl& sender);
    void btnRemoveClick(ui::TControl& sender);
    void btnClearAllClick(ui::TControl& sender);
    void Button3Click(ui::TControl& sender);
    void Button4Click(ui::TControl& sender);
    void btnConvertClick(ui::TControl& sender);
    void btnStopClick(ui::TControl& sender);
    void btnSettingsClick(ui::TControl& sender);

    // Queues one file: skipped when already queued, else a row with its type icon,
    // size text and "Ready...".
    void AddFileToList(const std::wstring& path);
    // Queues the files in their order, the list not drawing itself meanwhile.
    void AddFilesToList(const std::vector<std::wstring>& paths);
    // Queues those of the files that exist and are of the video types Add offers, as a
    // drop onto the list or the program's command line hands them over.
    void QueueVideoFiles(const std::vector<std::wstring>& paths);

protected:
    void WMSysCommand(UINT message, WPARAM wParam, LPARAM lParam) override;
    void CloseRequested() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The images of the file types, made anew at the size of the new density.
    void DpiChanged() override;

private:
    // The buttons of a running batch (true) or of an idle window (false).
    void SetBatchButtons(bool running);
    // Sets a row's status text, when the row is still there.
    void SetRowStatus(int row, const std::wstring& status);
    // Converts one row of the list and writes its status.
    void ConvertRow(int row);

    // Queues the video files dropped onto the list by the same rules as Add.
    void AddDroppedFiles(HDROP drop);
    // Files handed over by a later start of the program: queued by the rules of a drop,
    // also while a batch runs (its rows wait for the next Convert). False, and nothing
    // queued, for anything but a valid file list, or when this copy is closing.
    bool WMCopyData(const COPYDATASTRUCT* data);

    // The end of the session: asked first (refused while a batch runs), then told.
    bool WMQueryEndSession();
    void WMEndSession(bool ending);
    // AddFileToList with the user's decimal separator read once for a whole choice.
    void AddFileToList(const std::wstring& path, const Text& decimalSeparator);
    // The image of the file's type in ImageList1, added the first time a type is met;
    // -1 when the shell has no icon for it. Rows of one type share the image.
    int TypeImage(const std::wstring& path);

    // File type (its extension, lower case) -> image index, or -1.
    std::unordered_map<std::wstring, int> typeImages_;
};

extern TForm1* Form1;

// ---- Conversion engine ---------------------------------------------------------------

// The folder "ffmpeg\\" beside the program, with its trailing backslash.
std::wstring EncoderFolder();
// "ffmpeg.exe" in the encoder folder: the program each row runs, and the image path by
// which its processes are found and ended.
std::wstring EncoderImagePath();
// This copy's encoder log in the temporary folder: "conversion_output1.txt", or when a
// running copy holds that one, the next number no running copy holds ("...2.txt", ...).
// The number is claimed on first use for the copy's lifetime.
std::wstring LogFilePath();
// Ends the encoder of the current run at once, through this copy's job: the front-end, the
// real FFmpeg and whatever else the run started. Nothing else is touched; nothing happens
// between runs.
void EndEncoder();
// Deletes the partial output of the row being converted, if any (a close or the end of the
// session ended it). Safe to call when no row runs.
void DeletePartialOutput();
// The preset's argument text with the two paths put in as they are.
std::wstring BuildEncoderArguments(int presetIndex, const std::wstring& sourcePath,
                                   const std::wstring& destPath);

// The output file of a source: the folder (a backslash added when missing), then
// "Converted-", the source's name without folder and extension, then ".mp4".
std::wstring OutputFilePath(const std::wstring& outputFolder, const std::wstring& sourcePath);
// The output folder text made a full path (against the program's current folder), as the
// check before a batch and every row's output use it; the text itself when it names none.
std::wstring FullOutputFolder(const std::wstring& folderText);

// Runs the encoder without a console, in its own folder and in a job of this copy, with the
// argument text exactly as given and everything it prints going into the log (created or
// emptied first), and supervises it until the job holds no process any more or the
// application ends: reads the duration into the progress bar's maximum, moves its position
// about once a second, and ends the job when Stop, a close or an error is pending. Its waits
// end as soon as the run is over. Starts nothing while ErrorText is set; sets "Cannot start
// FFMPEG" when the log cannot be made or the program cannot be started. However it is left,
// an error included, nothing of the run is left running. Sets EncoderExitCode.
void RunEncoder(const std::wstring& programPath, const std::wstring& argumentText);
// Waits up to 30 s for the log, then for the duration or a catalogued error (a wait that
// also ends when the encoder has ended or Stop, a close or the ending application is
// pending), and judges what the log then holds.
void WatchEncoderStart(HANDLE process);
// One progress poll: a wait of 1 s (less when the encoder's run is over), then the newest
// progress time into the bar's position.
void UpdateProgress();

// What the settings ask for when a batch has ended: the switch-off request first, then
// the completion sound, played to its end.
void RunCompletionActions();

// The maker's pages that the banner's link label and like button open.
inline constexpr wchar_t MakerHomePage[] = L"https://www.orbelund.example/";
inline constexpr wchar_t MakerHomePageCaption[] = L"www.orbelund.example";
inline constexpr wchar_t MakerSocialPage[] = L"https://www.facebook.com/orbelund.example";

} // namespace quill::app
