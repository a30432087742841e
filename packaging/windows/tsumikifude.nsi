; The Windows installer of TsumikiFude: for the current user only (no administrator), into
; %LOCALAPPDATA%\Programs\TsumikiFude, a Start menu entry, and a start at login on request.
; makensis -INPUTCHARSET UTF8 -DVERSION=... -DSTAGE=folder -DOUTFILE=setup.exe tsumikifude.nsi
; STAGE holds the files to install and uninstall_files.nsh, the uninstaller's list of them.
; Silent: setup.exe /S [/AUTOSTART] [/D=folder]; Uninstall.exe /S.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
Name "TsumikiFude ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\TsumikiFude"
InstallDirRegKey HKCU "Software\TsumikiFude" "InstallDir"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "WinMessages.nsh"

!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TsumikiFude"

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; A running copy is asked to end as "Exit" ends it (its learnt words are saved), so that its
; files can be replaced or removed.
!macro CloseRunningCopy un
Function ${un}CloseRunningCopy
  StrCpy $1 0
  ${Do}
    FindWindow $0 "" "つみきふで"
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    ${If} $1 == 0
      SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
    ${EndIf}
    Sleep 200
    IntOp $1 $1 + 1
  ${LoopUntil} $1 >= 50
FunctionEnd
!macroend
!insertmacro CloseRunningCopy ""
!insertmacro CloseRunningCopy "un."

; InputPilot.dll stays loaded in the applications its hook entered until they end, and a loaded
; file cannot be deleted, but it can be moved on its volume: to the temporary folder, removed
; there when it can be.
!macro RemoveInUse path
  Delete "${path}"
  ${If} ${FileExists} "${path}"
    GetTempFileName $4
    Delete $4
    Rename "${path}" $4
    Delete /REBOOTOK $4
  ${EndIf}
!macroend

Section "TsumikiFude" SecProgram
  SectionIn RO
  Call CloseRunningCopy
  SetOutPath "$INSTDIR"
  ; The old InputPilot.dll may still be loaded in applications: moved aside, then replaced.
  !insertmacro RemoveInUse "$INSTDIR\InputPilot.dll"
  File "${STAGE}\TsumikiFude.exe"
  File "${STAGE}\Keywarden.dll"
  File "${STAGE}\InputPilot.dll"
  File "${STAGE}\tsumiki-dict.exe"
  File "${STAGE}\tsumiki-replay.exe"
  SetOutPath "$INSTDIR\ja\LC_MESSAGES"
  File "${STAGE}\ja\LC_MESSAGES\Tsumiki.mo"
  SetOutPath "$INSTDIR\sample"
  File "${STAGE}\sample\*.xml"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "$SMPROGRAMS\TsumikiFude"
  CreateShortCut "$SMPROGRAMS\TsumikiFude\TsumikiFude.lnk" "$INSTDIR\TsumikiFude.exe"
  CreateShortCut "$SMPROGRAMS\TsumikiFude\Uninstall TsumikiFude.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKCU "Software\TsumikiFude" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "TsumikiFude"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\TsumikiFude.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Start at login" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "TsumikiFude" '"$INSTDIR\TsumikiFude.exe"'
SectionEnd

Function .onInit
  ; /AUTOSTART selects the start at login, for silent installs.
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AUTOSTART" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

; Only what the installer put there goes: a configuration or learning dictionary the user keeps
; beside the program (or anywhere else) stays, and so does the folder holding it.
Section "Uninstall"
  Call un.CloseRunningCopy
  Delete "$SMPROGRAMS\TsumikiFude\TsumikiFude.lnk"
  Delete "$SMPROGRAMS\TsumikiFude\Uninstall TsumikiFude.lnk"
  RMDir "$SMPROGRAMS\TsumikiFude"
  DeleteRegValue HKCU "${RUN_KEY}" "TsumikiFude"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\TsumikiFude"
  !include "${STAGE}\uninstall_files.nsh"
  !insertmacro RemoveInUse "$INSTDIR\InputPilot.dll"
  RMDir "$INSTDIR\ja\LC_MESSAGES"
  RMDir "$INSTDIR\ja"
  RMDir "$INSTDIR\sample"
  ; Last, so that its going means the rest is done.
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
