#include "app/uFrmSettings.h"

#include "app/SettingsKey.h"
#include "app/WindowLayouts.h"

#include "win/uRegistryFunctions.h"

namespace quill::app {

TFrmSettings* FrmSettings = nullptr;

namespace {

using Place = SettingsControl;

RECT Box(Place control) {
    return kSettingsWindowLayout[control].Box();
}

int TabOrder(Place control) {
    return kSettingsWindowLayout[control].tabOrder;
}

ui::TFormStyle SettingsStyle(const ui::TForm& owner) {
    ui::TFormStyle style;
    style.caption = L"Settings";
    style.clientWidth = kSettingsWindowLayout.clientWidth;
    style.clientHeight = kSettingsWindowLayout.clientHeight;
    style.minimizeBox = false;
    style.color = RGB(255, 255, 255);
    style.fontFace = L"Tahoma";
    style.fontHeight = 11;
    style.owner = owner.Handle();
    return style;
}

} // namespace

TFrmSettings::TFrmSettings(const ui::TForm& owner) : TForm(SettingsStyle(owner)) {
    const ui::TFont& font = Font();
    Bevel2 = Add<ui::TBevel>(Box(Place::Bevel2));
    Bevel1 = Add<ui::TBevel>(Box(Place::Bevel1));
    CheckBox2 =
        Add<ui::TCheckBox>(Box(Place::CheckBox2), TabOrder(Place::CheckBox2),
                           L"Shutdown computer when done (requires admin privileges)", font, false);
    Panel1 = Add<ui::TPanel>(Box(Place::Panel1), TabOrder(Place::Panel1), RGB(248, 248, 248), font);
    // OK stands on the panel: its place is in the panel's client area.
    btnOK =
        Add<ui::TButton>(Box(Place::btnOK), TabOrder(Place::btnOK), L"OK", font, Panel1->Handle());
    CheckBox1 = Add<ui::TCheckBox>(Box(Place::CheckBox1), TabOrder(Place::CheckBox1),
                                   L"Play a sound when done", font, true);
    CheckBox3 = Add<ui::TCheckBox>(Box(Place::CheckBox3), TabOrder(Place::CheckBox3),
                                   L"Keep each video's date", font, true);
    CheckBox4 =
        Add<ui::TCheckBox>(Box(Place::CheckBox4), TabOrder(Place::CheckBox4),
                           L"Prefer sound in my language when the file has it", font, false);
    CheckBox5 = Add<ui::TCheckBox>(Box(Place::CheckBox5), TabOrder(Place::CheckBox5),
                                   L"Burn in subtitles in my language when the sound is in another",
                                   font, false);

    CheckBox1->OnClick = [this](ui::TControl& sender) { CheckBox1Click(sender); };
    CheckBox2->OnClick = [this](ui::TControl& sender) { CheckBox2Click(sender); };
    CheckBox3->OnClick = [this](ui::TControl& sender) { CheckBox3Click(sender); };
    CheckBox4->OnClick = [this](ui::TControl& sender) { CheckBox4Click(sender); };
    CheckBox5->OnClick = [this](ui::TControl& sender) { CheckBox5Click(sender); };
    btnOK->OnClick = [this](ui::TControl& sender) { btnOKClick(sender); };
    FinishCreate();
}

void TFrmSettings::FormCreate() {
    // Setting a box from code runs its click handler when the state changes, which
    // writes the value back unchanged.
    if (win::RegValueExists(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox1")) {
        CheckBox1->SetChecked(win::RegReadBool(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox1"));
    }
    if (win::RegValueExists(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox2")) {
        CheckBox2->SetChecked(win::RegReadBool(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox2"));
    }
    if (win::RegValueExists(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox3")) {
        CheckBox3->SetChecked(win::RegReadBool(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox3"));
    }
    if (win::RegValueExists(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox4")) {
        CheckBox4->SetChecked(win::RegReadBool(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox4"));
    }
    if (win::RegValueExists(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox5")) {
        CheckBox5->SetChecked(win::RegReadBool(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox5"));
    }
}

void TFrmSettings::CheckBox1Click(ui::TControl& /*sender*/) {
    win::RegWriteBool(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox1", CheckBox1->Checked());
}

void TFrmSettings::CheckBox2Click(ui::TControl& /*sender*/) {
    win::RegWriteBool(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox2", CheckBox2->Checked());
}

void TFrmSettings::CheckBox3Click(ui::TControl& /*sender*/) {
    win::RegWriteBool(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox3", CheckBox3->Checked());
}

void TFrmSettings::CheckBox4Click(ui::TControl& /*sender*/) {
    win::RegWriteBool(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox4", CheckBox4->Checked());
}

void TFrmSettings::CheckBox5Click(ui::TControl& /*sender*/) {
    win::RegWriteBool(HKEY_CURRENT_USER, RegKeyPath, L"CheckBox5", CheckBox5->Checked());
}

void TFrmSettings::btnOKClick(ui::TControl& /*sender*/) {
    // Every change is already stored; closing only hides the window.
    Hide();
}

BatchOptions TFrmSettings::Options() const {
    return BatchOptions{CheckBox2->Checked(), CheckBox1->Checked(), CheckBox3->Checked(),
                        CheckBox4->Checked(), CheckBox5->Checked()};
}

} // namespace quill::app
