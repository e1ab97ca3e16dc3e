#pragma once
// The main window: the queue of files, the output folder, the preset selector and the
// conversion engine behind Convert and Stop, with the run state they share.

#include "ui/Form.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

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

protected:
    void WMSysCommand(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Queues the video files dropped onto the list by the same rules as Add.
    void AddDroppedFiles(HDROP drop);
};

extern TForm1* Form1;

// The maker's pages that the banner's link label and like button open.
inline constexpr wchar_t MakerHomePage[] = L"https://www.orbelund.example/";
inline constexpr wchar_t MakerHomePageCaption[] = L"www.orbelund.example";
inline constexpr wchar_t MakerSocialPage[] = L"https://www.facebook.com/orbelund.example";

} // namespace quill::app
