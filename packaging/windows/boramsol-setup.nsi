; The Windows setup of the game, in Korean, for the current user alone (no administrator
; rights, so no UAC prompt). scripts/windows_package.py makes it with makensis:
;   makensis -DVERSION=0.1.0 -DPUBLISHER=... -DFILES=<staged folder> -DFILE_LIST=<files.nsh>
;            -DUNINSTALL_LIST=<unfiles.nsh> -DSIZE_KB=<n> -DOUTFILE=<setup.exe> boramsol-setup.nsi
; (the two lists name every file of the staged folder: File lines to install, Delete and
; RMDir lines to uninstall).
; It puts the game in %LOCALAPPDATA%\Programs\boramsol\, a shortcut 보람솔 in the Start
; menu and on the desktop, and an entry in "앱 및 기능". The practice log is not in the
; program's folder but in %APPDATA%\boramsol\session_logs\ (the file boramsol-installed
; beside the program tells the game so): neither the uninstaller nor a newer setup
; touches it. /S installs or uninstalls without a window.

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

!define MUI_ICON "${FILES}\boramsol.ico"
!define MUI_UNICON "${FILES}\boramsol.ico"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "보람솔 설치를 시작합니다"
!define MUI_WELCOMEPAGE_TEXT "보람솔은 어르신을 위한 속담 잇기 게임입니다.$\r$\n$\r$\n\
이 컴퓨터를 쓰는 분의 계정에만 설치되며, 관리자 권한은 필요 없습니다. \
설치가 끝나면 시작 메뉴와 바탕 화면에 '보람솔' 아이콘이 생깁니다.$\r$\n$\r$\n\
예전에 설치한 보람솔이 있으면 새 버전으로 바뀌고, 연습 기록은 그대로 남습니다.$\r$\n$\r$\n\
'설치'를 눌러 주세요."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "보람솔 설치가 끝났습니다"
!define MUI_FINISHPAGE_TEXT "바탕 화면이나 시작 메뉴의 '보람솔' 아이콘을 두 번 누르면 게임이 시작됩니다.$\r$\n$\r$\n\
연습 기록은 %APPDATA%\boramsol\session_logs 폴더에 적힙니다."
!define MUI_FINISHPAGE_RUN "$INSTDIR\boramsol.exe"
!define MUI_FINISHPAGE_RUN_TEXT "지금 보람솔 시작하기"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "보람솔을 이 컴퓨터에서 지웁니다.$\r$\n\
연습 기록(%APPDATA%\boramsol\session_logs)은 지우지 않고 그대로 둡니다. \
다시 설치하면 이어서 적힙니다."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Korean"
; Malgun Gothic (every Windows since Vista) a little larger than the dialogs' usual 9 points.
SetFont /LANG=${LANG_KOREAN} "Malgun Gothic" 10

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
FunctionEnd

Function un.onInit
  !insertmacro WAIT_FOR_GAME_CLOSED
FunctionEnd

Section "보람솔" SecMain
  SectionIn RO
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
  DetailPrint "연습 기록은 ${LOG_FOLDER} 에 그대로 남아 있습니다."
SectionEnd
