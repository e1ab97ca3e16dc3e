; Quillmere's installer. Built by MakeInstaller.cmake (target package_installer), which passes:
;   VERSION       the project's version, four numbers (1.0.0.0)
;   ARCH          win64 or win32
;   STAGE_DIR     the folder holding exactly what the portable ZIP holds
;   FILES_NSH     the install commands for those files (made from STAGE_DIR)
;   UNFILES_NSH   the uninstall commands for the same files
;   LICENCE_FILE  the text of the licence page
;   ICON_FILE     the program's icon
;   OUT_FILE      the installer to write
;
; Per user by default: %LOCALAPPDATA%\Programs\Quillmere, the user's Start menu, "Send to"
; and "Apps & features" entry (HKCU), no administrator rights. /ALLUSERS installs for every
; user of the machine into Program Files (an elevated administrator only).
;
; Bitness. Each installer has its program's bitness and works in that bitness's registry view
; and Program Files: on 64-bit Windows the win32 installer (a 32-bit program) goes to
; "Program Files (x86)" and its machine-wide entry to the 32-bit view (WOW6432Node); the win64
; one to "Program Files" and the 64-bit view. The per-user key (HKCU\Software) is one key in
; both views, and the per-user folder is the same for both. An earlier install of the other
; bitness is found in the other view and replaced like an earlier version: one entry and one
; folder remain. Its folder is kept unless it is the other bitness's Program Files folder,
; which gives way to this bitness's own.
;
; Switches of the installer:    /S silent, /ALLUSERS, /DESKTOP (desktop shortcut),
;                               /NOSENDTO (no "Send to" entry), /D=<folder> (last)
; Switches of the uninstaller:  /S silent, /REMOVESETTINGS (also forget the settings);
;                               /UPGRADE (given by the installer that replaces this version)
; Exit codes: 0 done, 1 cancelled by the user, 2 failed, 3 Quillmere is converting or does
; not answer, so nothing was changed (silent only; with a window the user is asked).

Unicode true
!if ${ARCH} == win64
    Target amd64-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
AllowSkipFiles off

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"
!include "x64.nsh"

!define PRODUCT "Quillmere"
!define PUBLISHER "Orbelund"
!define EXE_NAME "Quillmere.exe"
!define UNINSTALLER "Uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere"
!define SETTINGS_KEY "Software\Orbelund\Quillmere"
!define FORM_CLASS "QuillmereForm"
!define EXIT_BUSY 3
!if ${ARCH} == win64
    !define OWN_VIEW 64
    !define OTHER_VIEW 32
    !define OWN_PROGRAMFILES "$ProgramsFolder64"
    !define OTHER_PROGRAMFILES "$ProgramsFolder32"
!else
    !define OWN_VIEW 32
    !define OTHER_VIEW 64
    !define OWN_PROGRAMFILES "$ProgramsFolder32"
    !define OTHER_PROGRAMFILES "$ProgramsFolder64"
!endif

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
UninstallCaption "Uninstall ${PRODUCT}"
OutFile "${OUT_FILE}"
BrandingText "${PRODUCT} ${VERSION}"
; The per-user folder; .onInit takes an earlier install's folder, or Program Files for /ALLUSERS.
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"

; The installer's own version block.
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) ${PUBLISHER}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "${PRODUCT}-setup.exe"

!define MUI_ICON "${ICON_FILE}"
!define MUI_UNICON "${ICON_FILE}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

; The GPL notice: shown, not to be accepted (it grants rights, it asks for none).
!define MUI_LICENSEPAGE_TEXT_TOP "Quillmere comes with FFmpeg, which is free software under the GNU General Public License."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You need not accept this licence to use Quillmere. It gives you the right to the source of FFmpeg, which is published beside this installer."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENCE_FILE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE_NAME}"
!define MUI_FINISHPAGE_RUN_TEXT "Start Quillmere"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Var AllUsers       ; 1: installed for every user (HKLM, Program Files, common Start menu)
Var EarlierDir     ; the folder of the install this one replaces, "" when there is none
Var EarlierView    ; the registry view its entry is in: ${OWN_VIEW}, or ${OTHER_VIEW} (the other bitness's)
Var ChosenDir      ; the folder given with /D=, "" when none was
Var OnX64          ; 1 on 64-bit Windows
Var ProgramsFolder64 ; the Program Files folder of 64-bit programs ("Program Files")
Var ProgramsFolder32 ; that of 32-bit programs ("Program Files (x86)" on 64-bit Windows)

; Both Program Files folders, as the 64-bit view of the registry names them on 64-bit Windows
; (NSIS's own $PROGRAMFILES32 is the 64-bit folder in a 64-bit installer); on 32-bit Windows
; there is one.
Function ReadProgramFilesFolders
    !if ${ARCH} == win64
        StrCpy $OnX64 1
    !else
        StrCpy $OnX64 0
        ${If} ${RunningX64}
            StrCpy $OnX64 1
        ${EndIf}
    !endif
    StrCpy $ProgramsFolder64 $PROGRAMFILES
    StrCpy $ProgramsFolder32 $PROGRAMFILES
    ${If} $OnX64 == 1
        SetRegView 64
        ReadRegStr $0 HKLM "Software\Microsoft\Windows\CurrentVersion" "ProgramFilesDir"
        ${If} $0 != ""
            StrCpy $ProgramsFolder64 $0
        ${EndIf}
        ReadRegStr $0 HKLM "Software\Microsoft\Windows\CurrentVersion" "ProgramFilesDir (x86)"
        ${If} $0 != ""
            StrCpy $ProgramsFolder32 $0
        ${EndIf}
        SetRegView ${OWN_VIEW}
    ${EndIf}
FunctionEnd

; ---- Running copies ----------------------------------------------------------------------

; The main window of a Quillmere that runs from $INSTDIR, after the window $R0 (0: from the
; first); $R0 = 0 when there is none. Copies run from elsewhere (a portable ZIP) are left alone.
!macro FIND_RUNNING_COPY un
Function ${un}FindRunningCopy
    Push $R1
    Push $R2
    Push $R3
    Push $R4
    ${Do}
        FindWindow $R0 "${FORM_CLASS}" "" 0 $R0
        ${If} $R0 == 0
            ${Break}
        ${EndIf}
        ; The main window has no owner; the settings window is owned by it.
        System::Call 'user32::GetWindow(p R0, i 4) p .R1'
        ${If} $R1 P<> 0
            ${Continue}
        ${EndIf}
        System::Call 'user32::GetWindowThreadProcessId(p R0, *i .R2)'
        ; PROCESS_QUERY_LIMITED_INFORMATION
        System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i R2) p .R3'
        ${If} $R3 P= 0
            ${Continue}
        ${EndIf}
        System::Call 'kernel32::QueryFullProcessImageNameW(p R3, i 0, w .R4, *i ${NSIS_MAX_STRLEN}) i'
        System::Call 'kernel32::CloseHandle(p R3)'
        ; StrCmp compares without regard to case, as Windows compares paths.
        ${If} $R4 == "$INSTDIR\${EXE_NAME}"
            ${Break}
        ${EndIf}
    ${Loop}
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
FunctionEnd
!macroend
!insertmacro FIND_RUNNING_COPY ""
!insertmacro FIND_RUNNING_COPY "un."

; Closes every Quillmere that runs from $INSTDIR. A copy that is idle is closed with its close
; command (after asking the user, when there is a window). A copy that is converting (it
; refuses the end of the session) or does not answer is never ended: the user is asked to
; finish or stop the conversion and retry, or to cancel; a silent run ends with exit code 3
; and changes nothing.
!macro CLOSE_RUNNING_COPIES un
Function ${un}CloseRunningCopies
    Push $R0
    Push $R5
    Push $R6
    Push $R7
    StrCpy $R0 0
    ${Do}
        Call ${un}FindRunningCopy
        ${If} $R0 == 0
            ${Break}
        ${EndIf}
        ; May the copy end? WM_QUERYENDSESSION with ENDSESSION_CLOSEAPP, as the system's
        ; restart manager asks; SMTO_ABORTIFHUNG, 5 s.
        StrCpy $R6 0
        System::Call 'user32::SendMessageTimeoutW(p R0, i 0x11, p 0, p 1, i 2, i 5000, *p .R6) p .R7'
        ${If} $R7 P= 0
        ${OrIf} $R6 P= 0
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Quillmere is converting videos, or does not answer.$\r$\n$\r$\nLet the conversion finish (or stop it in Quillmere), close Quillmere and press Retry. Setup does not end a conversion.$\r$\n$\r$\nCancel leaves Quillmere as it is." /SD IDCANCEL IDRETRY retry
            SetErrorLevel ${EXIT_BUSY}
            Quit
            retry:
            StrCpy $R0 0
            ${Continue}
        ${EndIf}
        MessageBox MB_OKCANCEL|MB_ICONINFORMATION "Quillmere is running. Setup closes it now; the files in its list are not kept." /SD IDOK IDOK close
        SetErrorLevel 1
        Quit
        close:
        ; The close command, as the close box gives it; then up to 10 s for the copy to end.
        System::Call 'user32::GetWindowThreadProcessId(p R0, *i .R5)'
        System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i R5) p .R5' ; SYNCHRONIZE
        System::Call 'user32::PostMessageW(p R0, i 0x0112, p 0xF060, p 0)'
        ${If} $R5 P<> 0
            System::Call 'kernel32::WaitForSingleObject(p R5, i 10000) i'
            System::Call 'kernel32::CloseHandle(p R5)'
        ${EndIf}
        StrCpy $R0 0
    ${Loop}
    Pop $R7
    Pop $R6
    Pop $R5
    Pop $R0
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_COPIES ""
!insertmacro CLOSE_RUNNING_COPIES "un."

; ---- Install -----------------------------------------------------------------------------

Section "Quillmere and its Start menu shortcut" SecProgram
    SectionIn RO
    Call CloseRunningCopies
    ; An earlier version, of either bitness, is removed by its own uninstaller (it knows its
    ; own files), in its folder and without a window; the settings stay.
    StrCpy $0 $EarlierDir
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
        DetailPrint "Removing the earlier version in $0"
        ClearErrors
        ${If} $AllUsers == 1
            ExecWait '"$0\${UNINSTALLER}" /ALLUSERS /S /UPGRADE _?=$0' $1
        ${Else}
            ExecWait '"$0\${UNINSTALLER}" /S /UPGRADE _?=$0' $1
        ${EndIf}
        ${If} ${Errors}
        ${OrIf} $1 != 0
            DetailPrint "The earlier version's uninstaller ended with $1; its files are replaced"
        ${EndIf}
        Delete "$0\${UNINSTALLER}"
        RMDir "$0"
    ${EndIf}
    ; The entry of an install of the other bitness, in the other view, goes with it even when
    ; its uninstaller left it: the one entry is written below, in this installer's view.
    ${If} $EarlierView != ${OWN_VIEW}
        SetRegView ${OTHER_VIEW}
        DeleteRegKey SHCTX "${UNINSTALL_KEY}"
        SetRegView ${OWN_VIEW}
    ${EndIf}

    SetOverwrite on
    !include "${FILES_NSH}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE_NAME}" "" "$INSTDIR\${EXE_NAME}" 0

    ; The "Apps & features" entry.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE_NAME},0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    ${If} $AllUsers == 1
        StrCpy $1 " /ALLUSERS"
    ${Else}
        StrCpy $1 ""
    ${EndIf}
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"$1'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}"$1 /S _?=$INSTDIR'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
    IntFmt $2 "0x%08X" $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $2
    ; What this install made outside its folder, for the uninstaller and the next upgrade.
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "DesktopShortcut" 0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "SendToEntry" 0
SectionEnd

Section /o "A desktop shortcut" SecDesktop
    CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${EXE_NAME}" "" "$INSTDIR\${EXE_NAME}" 0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "DesktopShortcut" 1
SectionEnd

; "Send to" hands the chosen files to the running Quillmere (or starts one with them).
Section "A $\"Send to$\" entry" SecSendTo
    CreateShortcut "$SENDTO\${PRODUCT}.lnk" "$INSTDIR\${EXE_NAME}" "" "$INSTDIR\${EXE_NAME}" 0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "SendToEntry" 1
SectionEnd

Function .onInit
    ; /D= has set $INSTDIR already (the system's per-user context is still the default here).
    StrCpy $ChosenDir ""
    ${If} $INSTDIR != "$LOCALAPPDATA\Programs\${PRODUCT}"
        StrCpy $ChosenDir $INSTDIR
    ${EndIf}
    Call ReadProgramFilesFolders
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/ALLUSERS" $1
    ${IfNot} ${Errors}
        UserInfo::GetAccountType
        Pop $1
        ${If} $1 != "Admin"
            MessageBox MB_OK|MB_ICONSTOP "Installing for all users needs an administrator: start Setup with $\"Run as administrator$\"." /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
        StrCpy $AllUsers 1
        SetShellVarContext all
        ; Windows has no "Send to" folder for every user.
        !insertmacro UnselectSection ${SecSendTo}
        SectionSetFlags ${SecSendTo} ${SF_RO}
        StrCpy $INSTDIR "${OWN_PROGRAMFILES}\${PRODUCT}"
    ${Else}
        StrCpy $AllUsers 0
        SetShellVarContext current
    ${EndIf}
    ; An upgrade keeps the folder and the choices of the install it replaces: its entry is in
    ; this installer's registry view, or on 64-bit Windows in the other bitness's.
    SetRegView ${OWN_VIEW}
    StrCpy $EarlierView ${OWN_VIEW}
    ReadRegStr $EarlierDir SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $EarlierDir == ""
    ${AndIf} $OnX64 == 1
        SetRegView ${OTHER_VIEW}
        ReadRegStr $EarlierDir SHCTX "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $EarlierDir != ""
            StrCpy $EarlierView ${OTHER_VIEW}
        ${EndIf}
    ${EndIf}
    ${If} $EarlierDir != ""
        StrCpy $INSTDIR $EarlierDir
        ; The other bitness's Program Files folder gives way to this bitness's own.
        ${If} $EarlierView != ${OWN_VIEW}
        ${AndIf} $EarlierDir == "${OTHER_PROGRAMFILES}\${PRODUCT}"
            StrCpy $INSTDIR "${OWN_PROGRAMFILES}\${PRODUCT}"
        ${EndIf}
        ReadRegDWORD $2 SHCTX "${UNINSTALL_KEY}" "DesktopShortcut"
        ${If} $2 == 1
            !insertmacro SelectSection ${SecDesktop}
        ${EndIf}
        ReadRegDWORD $2 SHCTX "${UNINSTALL_KEY}" "SendToEntry"
        ${If} $2 == 0
            !insertmacro UnselectSection ${SecSendTo}
        ${EndIf}
    ${EndIf}
    SetRegView ${OWN_VIEW}
    ; A folder given with /D= is used as given (the earlier install leaves its own).
    ${If} $ChosenDir != ""
        StrCpy $INSTDIR $ChosenDir
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/DESKTOP" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecDesktop}
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/NOSENDTO" $1
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SecSendTo}
    ${EndIf}
FunctionEnd

; ---- Uninstall ---------------------------------------------------------------------------

Section "un.Quillmere and its shortcuts" UnSecProgram
    SectionIn RO
    Call un.CloseRunningCopies
    ; Exactly the files this version installed; a folder goes only when it is empty, so
    ; videos converted into the install folder stay.
    ClearErrors
    !include "${UNFILES_NSH}"
    ${If} ${Errors}
        DetailPrint "Some of Quillmere's files could not be removed"
        SetErrorLevel 2
    ${EndIf}
    ; Run in its folder (the quiet uninstall string passes _?=, so that the caller waits for
    ; the end and gets the exit code), the uninstaller cannot delete its own file while it
    ; runs: a hidden command interpreter deletes it, and the folder when it is empty, as soon
    ; as this process has ended (it tries for 30 s). In an upgrade the installer deletes it,
    ; before it writes the new one.
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/UPGRADE" $1
    ${If} ${Errors}
    ${AndIf} ${FileExists} "$INSTDIR\${UNINSTALLER}"
        ReadEnvStr $0 COMSPEC
        ; Started anywhere but in the folder it removes.
        SetOutPath "$TEMP"
        ExecShell "open" "$0" '/c for /l %i in (1,1,30) do @(ping -n 2 127.0.0.1 >nul & del /f /q "$INSTDIR\${UNINSTALLER}" 2>nul & if not exist "$INSTDIR\${UNINSTALLER}" (rmdir "$INSTDIR" 2>nul & exit))' SW_HIDE
    ${EndIf}

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "DesktopShortcut"
    ${If} $0 == 1
        Delete "$DESKTOP\${PRODUCT}.lnk"
    ${EndIf}
    ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "SendToEntry"
    ${If} $0 == 1
        Delete "$SENDTO\${PRODUCT}.lnk"
    ${EndIf}
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Remove my settings" UnSecSettings
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "Software\${PUBLISHER}"
SectionEnd

Function un.onInit
    ; The view its installer wrote the entry in.
    SetRegView ${OWN_VIEW}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/ALLUSERS" $1
    ${IfNot} ${Errors}
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/REMOVESETTINGS" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${UnSecSettings}
    ${EndIf}
FunctionEnd
