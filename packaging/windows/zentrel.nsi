; The Windows installer, made by scripts/package-windows.sh with
;   makensis -DVERSION=0.4 -DVERSION4=0.4.0.0 -DSTAGE=<staged folder> -DOUTFILE=<setup.exe> -DICON=zentrel.ico zentrel.nsi
; STAGE holds installed-files.nsh and uninstalled-files.nsh, written by the
; script from the staged tree, so the uninstaller removes exactly what was
; installed and never a folder it did not make.
;
; Layout: bin\ (zentrel.exe, its DLLs and Qt plugins) and share\zentrel\ (the
; shipped files). The program takes itself as installed because share\zentrel
; sits beside its bin\, and keeps its data in %APPDATA%\zentrel, which the
; uninstaller leaves in place.

Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "x64.nsh"

Name "Zentrel"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Zentrel"
InstallDirRegKey HKLM "Software\Zentrel" "InstallDir"
RequestExecutionLevel admin
BrandingText "Zentrel ${VERSION}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zentrel"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "Zentrel"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Zentrel ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "Zentrel developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 the Zentrel developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; No "Run Zentrel" on the last page: started from the elevated installer it
; would run as the administrator, with the administrator's %APPDATA%.
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Zentrel needs 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Zentrel"
  SetShellVarContext all
  !include "${STAGE}\installed-files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Zentrel.lnk" "$INSTDIR\bin\zentrel.exe" "" "$INSTDIR\bin\zentrel.exe" 0
  WriteRegStr HKLM "Software\Zentrel" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Zentrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Zentrel developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\zentrel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there: the operator's data lives in %APPDATA%\zentrel
; and stays, as does anything else found in the folder.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Zentrel.lnk"
  !include "${STAGE}\uninstalled-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Zentrel"
SectionEnd
