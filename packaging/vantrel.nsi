; The Windows installer, built by scripts/package.sh with Debian's makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=<version> -DARCH=x64|x86 -DSOURCE=<folder> -DOUTFILE=<exe> vantrel.nsi
; SOURCE holds what goes into the program folder: Vantrel.exe, tutorials\ and 说明.txt.
; The rules and settings folder (D:\软件配置\Vantrel or its fallback) belongs to the user:
; neither an upgrade nor the uninstaller touches it.
Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!ifndef VERSION | ARCH | SOURCE | OUTFILE
  !error "define VERSION, ARCH (x64 or x86), SOURCE and OUTFILE"
!endif

!define PRODUCT "Vantrel"
!define PUBLISHER "KQX"
!define MAIN_CLASS "VantrelMainWindow"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

!if "${ARCH}" == "x64"
  Target amd64-unicode
  InstallDir "$PROGRAMFILES64\${PRODUCT}"
!else if "${ARCH}" == "x86"
  Target x86-unicode
  InstallDir "$PROGRAMFILES\${PRODUCT}"
!else
  !error "ARCH is x64 or x86"
!endif

Name "KQX ${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
BrandingText "KQX ${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "KQX ${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${SOURCE}\..\vantrel.ico"
!define MUI_UNICON "${SOURCE}\..\vantrel.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vantrel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 ${PRODUCT}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; A running Vantrel holds its .exe open: it is asked to end the way Windows ends a session
; (WM_ENDSESSION), and ended by force when it has not gone after ten seconds. The user
; may cancel instead; a silent run goes on.
!macro CLOSE_RUNNING un
Function ${un}CloseRunningVantrel
  FindWindow $0 "${MAIN_CLASS}"
  ${If} $0 == 0
    Return
  ${EndIf}
  MessageBox MB_OKCANCEL|MB_ICONINFORMATION "${PRODUCT} 正在运行。$\r$\n单击“确定”关闭它并继续，单击“取消”退出。" /SD IDOK IDOK close
  Quit
close:
  DetailPrint "关闭正在运行的 ${PRODUCT}"
  SendMessage $0 ${WM_ENDSESSION} 1 0 /TIMEOUT=5000
  StrCpy $1 0
  ${Do}
    FindWindow $0 "${MAIN_CLASS}"
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    ${If} $1 >= 50
      nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM Vantrel.exe'
      Pop $2
      ${Break}
    ${EndIf}
    Sleep 200
    IntOp $1 $1 + 1
  ${Loop}
  ; The window goes a moment before the process lets go of its file.
  StrCpy $1 0
  ${DoWhile} ${FileExists} "$INSTDIR\Vantrel.exe"
    ClearErrors
    FileOpen $2 "$INSTDIR\Vantrel.exe" a
    ${IfNot} ${Errors}
      FileClose $2
      ${Break}
    ${EndIf}
    ${If} $1 >= 50
      ${Break}
    ${EndIf}
    Sleep 200
    IntOp $1 $1 + 1
  ${Loop}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

Function .onInit
  SetShellVarContext all
!if "${ARCH}" == "x64"
  SetRegView 64
!endif
  ; An earlier installation elsewhere is upgraded in its place.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Section "${PRODUCT}（必需）" SecProgram
  SectionIn RO
  Call CloseRunningVantrel
  SetOutPath "$INSTDIR"
  File "${SOURCE}\Vantrel.exe"
  File "${SOURCE}\说明.txt"
  SetOutPath "$INSTDIR\tutorials"
  File /r "${SOURCE}\tutorials\*.*"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\uninst.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Vantrel.exe" "" "$INSTDIR\Vantrel.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "KQX ${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vantrel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninst.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninst.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecProgram} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "桌面快捷方式" SecDesktop
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\Vantrel.exe" "" "$INSTDIR\Vantrel.exe" 0
SectionEnd

Function un.onInit
  SetShellVarContext all
!if "${ARCH}" == "x64"
  SetRegView 64
!endif
FunctionEnd

Section "Uninstall"
  Call un.CloseRunningVantrel
  Delete "$INSTDIR\Vantrel.exe"
  Delete "$INSTDIR\说明.txt"
  RMDir /r "$INSTDIR\tutorials"
  Delete "$INSTDIR\uninst.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; The autostart value, wherever the program or an earlier version put it: the machine's
  ; Run key in both registry views (a 32-bit program writes the redirected one) and the
  ; user's own.
  SetRegView 32
  DeleteRegValue HKLM "${RUN_KEY}" "${PRODUCT}"
  ${If} ${RunningX64}
    SetRegView 64
    DeleteRegValue HKLM "${RUN_KEY}" "${PRODUCT}"
  ${EndIf}
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
SectionEnd
