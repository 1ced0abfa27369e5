; The Windows installer, built by scripts/package.sh with Debian's makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION_NSH=<file> -DARCH=x64|x86 -DSOURCE=<folder> -DREADME=<file> -DOUTFILE=<exe>
;            [-DSIGN_UNINSTALLER=<command>] vantrel.nsi
; VERSION_NSH is the build tree's generated/version.nsh: the version and names from CMakeLists.txt.
; SOURCE holds what goes into the program folder: Vantrel.exe, vantrel_hook.dll and tutorials\ (its 说明.txt is the
; portable copy's); README is the 说明.txt of an installed copy. SIGN_UNINSTALLER, when given, signs the
; uninstaller before it is packed (makensis runs it with the file's path after it).
;
; Two kinds of installation (NSIS's MultiUser.nsh):
;   为所有用户安装  Program Files, shortcuts for everyone, entry under HKLM (needs administrator rights)
;   仅为我安装      %LOCALAPPDATA%\Programs\Vantrel, the user's own shortcuts, entry under HKCU (needs none)
; The installer asks for the highest rights the account has: an administrator is asked to elevate,
; as before, and may still choose either kind; a standard account is not asked and installs for
; itself (the choice page is skipped). Silent: /S /ALLUSERS or /S /CURRENTUSER; a plain /S installs
; for all users, as before, and for the user alone when the account has no administrator rights.
; /S /ALLUSERS without them ends with exit code 740 (elevation required) and installs nothing.
;
; The rules and settings folder (D:\软件配置\Vantrel or its fallback) belongs to the user: an
; upgrade never touches it, and the uninstaller removes it only when asked to (a silent one keeps it).
Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef VERSION_NSH | ARCH | SOURCE | README | OUTFILE
  !error "define VERSION_NSH, ARCH (x64 or x86), SOURCE, README and OUTFILE"
!endif
!include "${VERSION_NSH}"

!define PRODUCT "Vantrel"
!define MAIN_CLASS "VantrelMainWindow"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

!if "${ARCH}" == "x64"
  Target amd64-unicode
  !define MULTIUSER_USE_PROGRAMFILES64
!else if "${ARCH}" == "x86"
  Target x86-unicode
!else
  !error "ARCH is x64 or x86"
!endif

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; An earlier installation of the same kind is upgraded in its place; an earlier one for the
; user alone makes that the default kind.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODEPAGE_TEXT_ALLUSERS "为所有用户安装"
!define MULTIUSER_INSTALLMODEPAGE_TEXT_CURRENTUSER "仅为我安装"
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "当前账户没有管理员权限，无法为所有用户安装 ${PRODUCT}。$\r$\n请以管理员身份运行安装程序，或选择“仅为我安装”。"
; The uninstaller tells its kind from the entry that names its folder (un.onInit).
!define MULTIUSER_NOUNINSTALL
!include "MultiUser.nsh"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

Name "${PRODUCT_NAME} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT_NAME} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

; The same numbers and names as the program's own version resource.
VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION_QUAD}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${COPYRIGHT}"

!ifdef SIGN_UNINSTALLER
  ; A failed signature ends the build.
  !uninstfinalize '${SIGN_UNINSTALLER} "%1"' = 0
!endif

!define MUI_ICON "${SOURCE}\..\vantrel.ico"
!define MUI_UNICON "${SOURCE}\..\vantrel.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vantrel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 ${PRODUCT}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ShowCaption
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ShowCaption
!insertmacro MUI_UNPAGE_INSTFILES
; Its last state too, which the page would leave as the caption and a blank.
UninstallSubCaption 2 ": 完成"
!insertmacro MUI_LANGUAGE "SimpChinese"

; A running Vantrel holds its .exe open: it is asked to end the way Windows ends a session
; (WM_ENDSESSION), and ended by force when it has not gone after ten seconds. The user
; may cancel instead; a silent run goes on. Only the copy in $INSTDIR counts, found by the
; path of its process: another user's, a portable copy or any other program named
; Vantrel.exe runs on.
!macro CLOSE_RUNNING un
; Whether process $R0 runs $INSTDIR\Vantrel.exe: $R1 is 1 or 0.
Function ${un}IsThisCopy
  StrCpy $R1 0
  ; PROCESS_QUERY_LIMITED_INFORMATION, which a process of another user grants to an administrator.
  System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i R0) p .R2'
  ${If} $R2 == 0
    Return
  ${EndIf}
  StrCpy $R3 ${NSIS_MAX_STRLEN}
  System::Call 'kernel32::QueryFullProcessImageNameW(p R2, i 0, w .R4, *i R3) i .R5'
  System::Call 'kernel32::CloseHandle(p R2)'
  ${If} $R5 == 0
    Return
  ${EndIf}
  ; The same file however its path is spelt (short names, letter case: == ignores case).
  System::Call 'kernel32::GetLongPathNameW(w R4, w .R4, i ${NSIS_MAX_STRLEN})'
  System::Call 'kernel32::GetLongPathNameW(w "$INSTDIR\Vantrel.exe", w .R5, i ${NSIS_MAX_STRLEN}) i .R3'
  ${If} $R3 == 0
    StrCpy $R5 "$INSTDIR\Vantrel.exe"
  ${EndIf}
  ${If} $R4 == $R5
    StrCpy $R1 1
  ${EndIf}
FunctionEnd

; The processes that run this copy: $R9 is how many; with $R8 = 1 each is ended by force.
Function ${un}ForEachOfThisCopy
  StrCpy $R9 0
  System::Alloc 16384
  Pop $R6
  System::Call 'kernel32::K32EnumProcesses(p R6, i 16384, *i .R7) i .R5'
  ${If} $R5 != 0
    IntOp $R7 $R7 / 4
    StrCpy $R3 0
    ${DoWhile} $R3 < $R7
      IntOp $R2 $R3 * 4
      IntPtrOp $R2 $R6 + $R2
      System::Call '*$R2(i .R0)'
      Push $R3
      Push $R6
      Push $R7
      Call ${un}IsThisCopy
      Pop $R7
      Pop $R6
      Pop $R3
      ${If} $R1 == 1
        IntOp $R9 $R9 + 1
        ${If} $R8 == 1
          System::Call 'kernel32::OpenProcess(i 0x1, i 0, i R0) p .R2'
          ${If} $R2 != 0
            System::Call 'kernel32::TerminateProcess(p R2, i 1)'
            System::Call 'kernel32::CloseHandle(p R2)'
          ${EndIf}
        ${EndIf}
      ${EndIf}
      IntOp $R3 $R3 + 1
    ${Loop}
  ${EndIf}
  System::Free $R6
FunctionEnd

Function ${un}CloseRunningVantrel
  StrCpy $R8 0
  Call ${un}ForEachOfThisCopy
  ${If} $R9 == 0
    Return
  ${EndIf}
  MessageBox MB_OKCANCEL|MB_ICONINFORMATION "${PRODUCT} 正在运行。$\r$\n单击“确定”关闭它并继续，单击“取消”退出。" /SD IDOK IDOK close
  Quit
close:
  DetailPrint "关闭正在运行的 ${PRODUCT}"
  ; Every main window of this copy, on this desktop.
  StrCpy $0 0
  ${Do}
    FindWindow $0 "${MAIN_CLASS}" "" "" $0
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i .R0)'
    Call ${un}IsThisCopy
    ${If} $R1 == 1
      SendMessage $0 ${WM_ENDSESSION} 1 0 /TIMEOUT=5000
    ${EndIf}
  ${Loop}
  StrCpy $1 0
  ${Do}
    StrCpy $R8 0
    Call ${un}ForEachOfThisCopy
    ${If} $R9 == 0
      ${Break}
    ${EndIf}
    ${If} $1 >= 50
      StrCpy $R8 1
      Call ${un}ForEachOfThisCopy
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
!if "${ARCH}" == "x64"
  SetRegView 64
!endif
  ; A silent all-users install by an account that cannot do it ends at once: MultiUser.nsh
  ; would show a message box there that no one is present to answer.
  ${If} ${Silent}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/ALLUSERS" $1
    ${IfNot} ${Errors}
      UserInfo::GetAccountType
      Pop $1
      ${If} $1 != "Admin"
      ${AndIf} $1 != "Power"
        SetErrorLevel 740
        Quit
      ${EndIf}
    ${EndIf}
  ${EndIf}
  !insertmacro MULTIUSER_INIT
FunctionEnd

!macro WRITE_UNINSTALL_ENTRY ROOT
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vantrel.exe"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninst.exe"'
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninst.exe" /S'
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecProgram} $0
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "EstimatedSize" $0
!macroend

Section "${PRODUCT}（必需）" SecProgram
  SectionIn RO
  Call CloseRunningVantrel
  SetOutPath "$INSTDIR"
  File "${SOURCE}\Vantrel.exe"
  File "${SOURCE}\vantrel_hook.dll"
  File "/oname=说明.txt" "${README}"
  SetOutPath "$INSTDIR\tutorials"
  File /r "${SOURCE}\tutorials\*.*"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\uninst.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Vantrel.exe" "" "$INSTDIR\Vantrel.exe" 0

  ; The Apps & features entry: the machine's for all users, the user's own otherwise.
  ${If} $MultiUser.InstallMode == "AllUsers"
    !insertmacro WRITE_UNINSTALL_ENTRY HKLM
  ${Else}
    !insertmacro WRITE_UNINSTALL_ENTRY HKCU
  ${EndIf}
SectionEnd

Section "桌面快捷方式" SecDesktop
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\Vantrel.exe" "" "$INSTDIR\Vantrel.exe" 0
SectionEnd

; The uninstaller's pages add a blank to its caption ("… 卸载 "): each sets the caption whole.
Function un.ShowCaption
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(^Name) 卸载"
FunctionEnd

Var AllUsers
Var RulesFolder
Var RemoveRules

; The installation this uninstaller belongs to is the one whose entry names its folder; when
; neither names it as written (a path spelt another way), the only entry there is; with both
; or neither, a folder under the user's local application data is the user's own.
Function un.onInit
!if "${ARCH}" == "x64"
  SetRegView 64
!endif
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  SetShellVarContext current
  StrLen $2 "$LOCALAPPDATA\"
  StrCpy $3 "$INSTDIR" $2
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 0
  ${ElseIf} $1 == $INSTDIR
    StrCpy $AllUsers 1
  ${ElseIf} $0 != ""
  ${AndIf} $1 == ""
    StrCpy $AllUsers 0
  ${ElseIf} $1 != ""
  ${AndIf} $0 == ""
    StrCpy $AllUsers 1
  ${ElseIf} $3 == "$LOCALAPPDATA\"
    StrCpy $AllUsers 0
  ${Else}
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${EndIf}
FunctionEnd

; The rules and settings folder: the one the program recorded at its last start, when that
; is still a folder of this name; else as the program chooses it: the first of D:, E:, F:, G:
; that is a local disk (not a share, a USB stick or a DVD) and a folder, else under the
; user's local application data.
Function un.FindRulesFolder
  StrCpy $RulesFolder ""
  ReadRegStr $0 HKCU "Software\${PUBLISHER}\${PRODUCT}" "ConfigFolder"
  StrLen $1 "\软件配置\${PRODUCT}"
  IntOp $1 0 - $1
  StrCpy $2 $0 "" $1
  ${If} $2 == "\软件配置\${PRODUCT}"
  ${AndIf} ${FileExists} "$0\*.*"
    StrCpy $RulesFolder $0
    Return
  ${EndIf}
  ${ForEach} $0 68 71 + 1
    IntFmt $1 "%c:\" $0
    System::Call 'kernel32::GetDriveTypeW(w r1) i .r2'
    ${If} $2 == 3  ; DRIVE_FIXED
      System::Call 'kernel32::GetFileAttributesW(w r1) i .r2'
      ${If} $2 != -1
        IntOp $2 $2 & 0x10
        ${If} $2 != 0
          StrCpy $RulesFolder "$1软件配置\${PRODUCT}"
          ${Break}
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${Next}
  ${If} $RulesFolder == ""
    ; The user's own folder, whatever kind of installation this is.
    ${If} $AllUsers == 1
      SetShellVarContext current
    ${EndIf}
    StrCpy $RulesFolder "$LOCALAPPDATA\软件配置\${PRODUCT}"
    ${If} $AllUsers == 1
      SetShellVarContext all
    ${EndIf}
  ${EndIf}
FunctionEnd

; $1 is 1 when $0 is a link to somewhere else (a junction, a symbolic link: a reparse point).
Function un.IsLink
  StrCpy $1 0
  System::Call 'kernel32::GetFileAttributesW(w r0) i .r2'
  ${If} $2 != -1
    IntOp $2 $2 & 0x400  ; FILE_ATTRIBUTE_REPARSE_POINT
    ${If} $2 != 0
      StrCpy $1 1
    ${EndIf}
  ${EndIf}
FunctionEnd

; $RulesLinked is 1 when deleting the rules folder could reach beyond it: the folder, the
; 软件配置 folder above it or anything directly in it is a link. Such a folder is kept.
Var RulesLinked
Function un.CheckRulesFolderLinks
  StrCpy $RulesLinked 0
  StrCpy $0 $RulesFolder
  Call un.IsLink
  StrCpy $RulesLinked $1
  ${GetParent} "$RulesFolder" $0
  Call un.IsLink
  ${If} $1 == 1
    StrCpy $RulesLinked 1
  ${EndIf}
  FindFirst $3 $4 "$RulesFolder\*"
  ${DoWhile} $4 != ""
    ${If} $4 != "."
    ${AndIf} $4 != ".."
      StrCpy $0 "$RulesFolder\$4"
      Call un.IsLink
      ${If} $1 == 1
        StrCpy $RulesLinked 1
      ${EndIf}
    ${EndIf}
    FindNext $3 $4
  ${Loop}
  FindClose $3
FunctionEnd

; A Run value is removed from a key this uninstall does not own only when it starts this copy.
!macro DELETE_RUN_VALUE_OF_THIS_COPY ROOT
  ClearErrors
  ReadRegStr $0 ${ROOT} "${RUN_KEY}" "${PRODUCT}"
  StrCpy $1 '"$INSTDIR\Vantrel.exe"'
  StrLen $2 $1
  StrCpy $3 $0 $2
  ${If} $3 == $1
    DeleteRegValue ${ROOT} "${RUN_KEY}" "${PRODUCT}"
  ${EndIf}
!macroend

Section "Uninstall"
  ; A running copy is closed first, then the question, which comes before anything goes; the
  ; default and a silent run keep the folder.
  Call un.CloseRunningVantrel
  StrCpy $RemoveRules 0
  Call un.FindRulesFolder
  ${If} ${FileExists} "$RulesFolder\*.*"
    Call un.CheckRulesFolderLinks
    ${If} $RulesLinked == 1
      DetailPrint "规则和设置文件夹是指向别处的链接，不会删除：$RulesFolder"
    ${Else}
      MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "是否同时删除 ${PRODUCT} 的规则和设置？$\r$\n$RulesFolder$\r$\n$\r$\n选择“否”保留它们，重新安装后可以继续使用。" /SD IDNO IDNO keep
      StrCpy $RemoveRules 1
    keep:
    ${EndIf}
  ${EndIf}

  Delete "$INSTDIR\Vantrel.exe"
  ; Other programs may still hold the hook library for a moment after the program ended.
  Delete /REBOOTOK "$INSTDIR\vantrel_hook.dll"
  Delete "$INSTDIR\说明.txt"
  RMDir /r "$INSTDIR\tutorials"
  Delete "$INSTDIR\uninst.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"

  ${If} $AllUsers == 1
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
  ; The autostart values the program writes: the machine's Run key (a 32-bit program writes
  ; its redirected view) or the user's own. Each goes only when it starts this copy: another
  ; installation, a portable copy or another user's keeps its own.
  SetRegView 32
  !insertmacro DELETE_RUN_VALUE_OF_THIS_COPY HKLM
  ${If} ${RunningX64}
    SetRegView 64
    !insertmacro DELETE_RUN_VALUE_OF_THIS_COPY HKLM
  ${EndIf}
  !insertmacro DELETE_RUN_VALUE_OF_THIS_COPY HKCU
  ; What the program recorded for this uninstaller, when it names the folder found above.
  ReadRegStr $0 HKCU "Software\${PUBLISHER}\${PRODUCT}" "ConfigFolder"
  ${If} $0 == $RulesFolder
  ${AndIf} $RemoveRules == 1
    DeleteRegKey HKCU "Software\${PUBLISHER}\${PRODUCT}"
    DeleteRegKey /ifempty HKCU "Software\${PUBLISHER}"
  ${EndIf}

  ${If} $RemoveRules == 1
    DetailPrint "删除规则和设置：$RulesFolder"
    RMDir /r "$RulesFolder"
    ; The outer 软件配置 folder only when nothing else is left in it.
    ${GetParent} "$RulesFolder" $0
    RMDir "$0"
  ${EndIf}
SectionEnd
