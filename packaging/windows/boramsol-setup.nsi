; The Windows setup of the game, in Korean, for the current user alone (no administrator
; rights, so no UAC prompt). scripts/windows_package.py makes it with makensis:
;   makensis -DVERSION=0.1.0 -DPUBLISHER=... -DFILES=<staged folder> -DFILE_LIST=<files.nsh>
;            -DUNINSTALL_LIST=<unfiles.nsh> -DSIZE_KB=<n> -DOUTFILE=<setup.exe>
;            [-DSIGN_COMMAND=<command signing the file %1>] boramsol-setup.nsi
; (the two lists name every file of the staged folder: File lines to install, Delete and
; RMDir lines to uninstall).
; It puts the game in %LOCALAPPDATA%\Programs\boramsol\ (or the folder chosen on its
; second page, or given with /D=), a shortcut 보람솔 in the Start menu and on the desktop,
; and an entry in "앱 및 기능" whose InstallLocation is where the next setup installs
; again. The practice log is not in the program's folder but in
; %APPDATA%\boramsol\session_logs\ (the file boramsol-installed beside the program tells
; the game so): neither the uninstaller nor a newer setup touches it. /S installs or
; uninstalls without a window; exit codes: 2 the game is open, 3 a newer version is
; installed (a silent setup never goes back to an older version).

; A 64-bit setup for the 64-bit game (Unicode; it runs where the game runs).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define APP_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\boramsol"
!define LOG_FOLDER "$APPDATA\boramsol\session_logs"

Name "보람솔"
Caption "보람솔 ${VERSION} 설치"
UninstallCaption "보람솔 제거"
BrandingText "보람솔 ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\boramsol"
; An earlier install's folder wins over the default (a /D= given now wins over both).
InstallDirRegKey HKCU "${APP_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1042 "ProductName" "보람솔"
VIAddVersionKey /LANG=1042 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1042 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1042 "FileDescription" "보람솔 설치 프로그램"
VIAddVersionKey /LANG=1042 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1042 "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "LogicLib.nsh"

; Signed when the build was given a certificate: the setup once it is made, the
; uninstaller before it goes into the setup.
!ifdef SIGN_COMMAND
  !finalize '${SIGN_COMMAND}'
  !uninstfinalize '${SIGN_COMMAND}'
!endif

; What is installed already (empty when nothing): read in .onInit.
Var OldVersion
Var OldDir
Var WelcomeText

!define MUI_ICON "${FILES}\boramsol.ico"
!define MUI_UNICON "${FILES}\boramsol.ico"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "보람솔 설치를 시작합니다"
!define MUI_WELCOMEPAGE_TEXT "$WelcomeText"
!define MUI_PAGE_CUSTOMFUNCTION_PRE WelcomePre
!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "보람솔을 넣을 폴더입니다. 보통은 바꾸지 않고 '설치'를 누르면 됩니다.$\r$\n\
다른 폴더에 넣으려면 '찾아보기'를 눌러 고릅니다."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "보람솔을 넣을 폴더"
!define MUI_PAGE_CUSTOMFUNCTION_PRE DirectoryPre
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "보람솔 설치가 끝났습니다"
!define MUI_FINISHPAGE_TEXT "연습 기록은 문서가 아니라$\r$\n${LOG_FOLDER}$\r$\n\
에 그대로 남습니다. 새 버전으로 바꾸거나 지워도 없어지지 않습니다.$\r$\n$\r$\n\
게임은 바탕 화면의 '보람솔' 아이콘을 두 번 눌러 시작합니다."
; The long text pushes the start-the-game box below it.
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN "$INSTDIR\boramsol.exe"
!define MUI_FINISHPAGE_RUN_TEXT "지금 보람솔 시작하기"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "보람솔을 이 컴퓨터에서 지웁니다.$\r$\n\
연습 기록은 지우지 않고 그대로 둡니다. 다시 설치하면 이어서 적힙니다."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "보람솔을 지웠습니다"
!define MUI_FINISHPAGE_TEXT "보람솔 프로그램과 바탕 화면, 시작 메뉴의 아이콘을 지웠습니다.$\r$\n$\r$\n\
연습 기록은 문서가 아니라$\r$\n${LOG_FOLDER}$\r$\n\
에 그대로 남습니다. 다시 설치하면 이어서 적힙니다.$\r$\n$\r$\n\
기록까지 지우려면 파일 탐색기에서 이 폴더를 직접 지워 주세요."
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "Korean"
; Malgun Gothic (every Windows since Vista) a little larger than the dialogs' usual 9 points.
SetFont /LANG=${LANG_KOREAN} "Malgun Gothic" 10

; A folder without the backslash at its end, so that one folder is always written the
; same way.
!macro WITHOUT_END_BACKSLASH VAR
  ${Do}
    StrLen $R8 ${VAR}
    StrCpy $R9 ${VAR} 1 -1
    ${If} $R8 <= 3
    ${OrIf} $R9 != "\"
      ${Break}
    ${EndIf}
    StrCpy ${VAR} ${VAR} -1
  ${Loop}
!macroend

; The game's files cannot be replaced or removed while it runs: the player is asked to
; close it first (a silent run ends with exit code 2 and changes nothing).
!macro WAIT_FOR_GAME_CLOSED
  retry:
  FindWindow $0 "SDL_app" "보람솔"
  StrCmp $0 0 closed
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "보람솔 게임이 열려 있습니다.$\r$\n게임을 닫은 뒤 '다시 시도'를 눌러 주세요." \
    /SD IDCANCEL IDRETRY retry
  SetErrorLevel 2
  Quit
  closed:
!macroend

Function .onInit
  !insertmacro WAIT_FOR_GAME_CLOSED
  ReadRegStr $OldVersion HKCU "${APP_KEY}" "DisplayVersion"
  ReadRegStr $OldDir HKCU "${APP_KEY}" "InstallLocation"
  !insertmacro WITHOUT_END_BACKSLASH $OldDir
  ${If} $OldVersion != ""
    ; 0: the same version, 1: this one is newer, 2: this one is older.
    ${VersionCompare} "${VERSION}" "$OldVersion" $0
    ${If} $0 == 2
      MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 \
        "이 컴퓨터에는 보람솔의 더 새로운 버전($OldVersion)이 이미 설치되어 있습니다.$\r$\n\
이 설치 프로그램은 그보다 예전 버전(${VERSION})입니다.$\r$\n$\r$\n\
예전 버전으로 바꿀까요? 연습 기록은 그대로 남습니다.$\r$\n\
잘 모르시면 '아니요'를 눌러 주세요." /SD IDNO IDYES downgrade
      SetErrorLevel 3
      Quit
      downgrade:
    ${EndIf}
  ${EndIf}
FunctionEnd

; The folder that InstallDirRegKey read is kept with a backslash at its end, which the
; folder page would show; read back, $INSTDIR comes without it.
Function DirectoryPre
  StrCpy $INSTDIR "$INSTDIR"
FunctionEnd

; The first page says what this setup will do, and where (the folder expanded, as the
; next page shows it).
Function WelcomePre
  ${If} $OldVersion == ""
    StrCpy $WelcomeText "보람솔은 어르신을 위한 속담 잇기 게임입니다.$\r$\n$\r$\n\
이 컴퓨터를 쓰는 분의 계정에만 설치되며, 관리자 권한은 필요 없습니다. \
설치가 끝나면 시작 메뉴와 바탕 화면에 '보람솔' 아이콘이 생깁니다."
  ${Else}
    ${VersionCompare} "${VERSION}" "$OldVersion" $0
    ${If} $0 == 0
      StrCpy $WelcomeText "이 컴퓨터에 있는 보람솔 ${VERSION} 버전을 한 번 더 설치합니다."
    ${ElseIf} $0 == 1
      StrCpy $WelcomeText "이 컴퓨터에 있는 보람솔 $OldVersion 버전을 새 버전 ${VERSION}(으)로 바꿉니다."
    ${Else}
      StrCpy $WelcomeText "이 컴퓨터에 있는 보람솔 $OldVersion 버전을 예전 버전 ${VERSION}(으)로 되돌립니다."
    ${EndIf}
    StrCpy $WelcomeText "$WelcomeText$\r$\n$\r$\n연습 기록은 그대로 남습니다."
  ${EndIf}
  StrCpy $WelcomeText "$WelcomeText$\r$\n$\r$\n보람솔을 넣을 폴더:$\r$\n$INSTDIR$\r$\n$\r$\n\
'다음'을 눌러 주세요."
FunctionEnd

Function un.onInit
  !insertmacro WAIT_FOR_GAME_CLOSED
FunctionEnd

Section "보람솔" SecMain
  SectionIn RO
  ; Moved to another folder: the copy in the earlier one goes first (its own uninstaller,
  ; run where it is), so that one game, one entry and one pair of shortcuts remain.
  ${If} $OldDir != ""
  ${AndIf} $OldDir != $INSTDIR
  ${AndIf} ${FileExists} "$OldDir\uninstall.exe"
    ExecWait '"$OldDir\uninstall.exe" /S _?=$OldDir'
    Delete "$OldDir\uninstall.exe"
    RMDir "$OldDir"
  ${EndIf}
  SetOutPath "$INSTDIR"
  SetOverwrite on
  ; A newer version's setup replaces the older one's files; the folders that are wholly
  ; the game's (assets, licences) are emptied first, so no file of the old one stays.
  RMDir /r "$INSTDIR\assets"
  RMDir /r "$INSTDIR\licenses"
  !include "${FILE_LIST}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Shortcuts start the game in its own folder.
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\보람솔.lnk" "$INSTDIR\boramsol.exe" "" "$INSTDIR\boramsol.exe" 0 \
    SW_SHOWNORMAL "" "속담 잇기 게임"
  CreateShortCut "$DESKTOP\보람솔.lnk" "$INSTDIR\boramsol.exe" "" "$INSTDIR\boramsol.exe" 0 \
    SW_SHOWNORMAL "" "속담 잇기 게임"

  WriteRegStr HKCU "${APP_KEY}" "DisplayName" "보람솔"
  WriteRegStr HKCU "${APP_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${APP_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${APP_KEY}" "DisplayIcon" "$INSTDIR\boramsol.exe,0"
  WriteRegStr HKCU "${APP_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${APP_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${APP_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${APP_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${APP_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${APP_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only the files the setup put there: the practice log, which is elsewhere, and
  ; anything the player put into the folder stay.
  SetOutPath "$TEMP"
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\보람솔.lnk"
  Delete "$DESKTOP\보람솔.lnk"
  DeleteRegKey HKCU "${APP_KEY}"
SectionEnd
