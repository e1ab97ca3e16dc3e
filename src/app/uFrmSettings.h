#pragma once
// The settings window: two options that act when a batch has ended, one that acts when a row's
// output is published, and two that choose a row's sound and subtitles when it starts, each
// stored in the registry the moment it changes.

#include "app/BatchRun.h"
#include "ui/Buttons.h"
#include "ui/Form.h"
#include "ui/GraphicControls.h"
#include "ui/Panel.h"

namespace quill::app {

class TFrmSettings : public ui::TForm {
public:
    // owner: the window the settings window stays above (the main window).
    explicit TFrmSettings(const ui::TForm& owner);

    ui::TBevel* Bevel2;
    ui::TBevel* Bevel1;
    ui::TCheckBox* CheckBox2; // switch the computer off when a batch has ended
    ui::TPanel* Panel1;
    ui::TButton* btnOK;
    ui::TCheckBox* CheckBox1; // play a sound when a batch has ended
    ui::TCheckBox* CheckBox3; // outputs get their sources' dates
    ui::TCheckBox* CheckBox4; // the sound in the user's language where the file has it
    ui::TCheckBox* CheckBox5; // subtitles in the user's language when the sound is in another

    void FormCreate() override;
    void CheckBox1Click(ui::TControl& sender);
    void CheckBox2Click(ui::TControl& sender);
    void CheckBox3Click(ui::TControl& sender);
    void CheckBox4Click(ui::TControl& sender);
    void CheckBox5Click(ui::TControl& sender);
    void btnOKClick(ui::TControl& sender);

    // The options as the boxes stand now.
    BatchOptions Options() const;
};

extern TFrmSettings* FrmSettings;

} // namespace quill::app
