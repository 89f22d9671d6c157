; The Windows installer: one machine-wide install into Program Files, a Start-menu entry, "Abrir com" for
; .txt files, an uninstaller in Add/Remove Programs. Silent with /S (both ways).
;   makensis -INPUTCHARSET UTF8 -DVERSAO=a.b.c.d -DSTAGE=<folder of packaging/windows/stage.sh>
;            -DSAIDA=<setup.exe> -DICONE=<.ico> packaging/windows/cartelix-critica.nsi
; The file lists come from the staging (STAGE.instalar.nsh, STAGE.remover.nsh), so the uninstaller
; removes exactly what was installed.

; A 64-bit installer for a 64-bit program: no 32-bit views of Program Files or the registry, and it runs
; where only 64-bit Windows programs run (Wine without its 32-bit half).
Target amd64-unicode
Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!ifndef VERSAO | STAGE | SAIDA | ICONE
  !error "defina VERSAO, STAGE, SAIDA e ICONE"
!endif

!define PRODUTO "Cartelix - Módulo Crítica"
!define EMPRESA "Cartelix"
!define PROGRAMA "cartelix-critica.exe"
!define PASTA "Cartelix Critica"
!define CHAVE_REMOCAO "Software\Microsoft\Windows\CurrentVersion\Uninstall\CartelixCritica"
!define CHAVE_APLICATIVO "Software\Classes\Applications\${PROGRAMA}"
!define CHAVE_ABRIR_COM "Software\Classes\.txt\OpenWithList\${PROGRAMA}"
!define ATALHO "$SMPROGRAMS\${PRODUTO}.lnk"
!define DESINSTALADOR "desinstalar.exe"

!include MUI2.nsh
!include FileFunc.nsh

Name "${PRODUTO}"
OutFile "${SAIDA}"
InstallDir "$PROGRAMFILES64\${PASTA}"
BrandingText "${PRODUTO} ${VERSAO}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSAO}"
VIAddVersionKey /LANG=1046 "ProductName" "${PRODUTO}"
VIAddVersionKey /LANG=1046 "CompanyName" "${EMPRESA}"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador de ${PRODUTO}"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSAO}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSAO}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "© 2026 Equipe Cartelix"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Programa"
  SetOverwrite on
  !include "${STAGE}.instalar.nsh"
  ; Empty: the deployment's own logo, banner and texts go there, in place of the built-in ones.
  CreateDirectory "$INSTDIR\implantacao"
  WriteUninstaller "$INSTDIR\${DESINSTALADOR}"

  CreateShortCut "${ATALHO}" "$INSTDIR\${PROGRAMA}" "" "$INSTDIR\${PROGRAMA}" 0

  ; "Abrir com" for .txt: the program's registration, then its place in the list of .txt.
  WriteRegStr HKLM "${CHAVE_APLICATIVO}" "FriendlyAppName" "${PRODUTO}"
  WriteRegStr HKLM "${CHAVE_APLICATIVO}\SupportedTypes" ".txt" ""
  WriteRegStr HKLM "${CHAVE_APLICATIVO}\DefaultIcon" "" "$INSTDIR\${PROGRAMA},0"
  WriteRegStr HKLM "${CHAVE_APLICATIVO}\shell\open\command" "" '"$INSTDIR\${PROGRAMA}" "%1"'
  WriteRegStr HKLM "${CHAVE_ABRIR_COM}" "" ""

  WriteRegStr HKLM "${CHAVE_REMOCAO}" "DisplayName" "${PRODUTO}"
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "Publisher" "${EMPRESA}"
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "DisplayIcon" "$INSTDIR\${PROGRAMA},0"
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "UninstallString" '"$INSTDIR\${DESINSTALADOR}"'
  WriteRegStr HKLM "${CHAVE_REMOCAO}" "QuietUninstallString" '"$INSTDIR\${DESINSTALADOR}" /S'
  WriteRegDWORD HKLM "${CHAVE_REMOCAO}" "NoModify" 1
  WriteRegDWORD HKLM "${CHAVE_REMOCAO}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${CHAVE_REMOCAO}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
  Delete "${ATALHO}"
  DeleteRegKey HKLM "${CHAVE_ABRIR_COM}"
  DeleteRegKey HKLM "${CHAVE_APLICATIVO}"
  DeleteRegKey HKLM "${CHAVE_REMOCAO}"

  !include "${STAGE}.remover.nsh"
  ; What the programs wrote beside themselves when their folder was writable (run as administrator):
  ; the logs (a daily log lands beside them when log\ cannot be made) and the INI files. Each user's own in the application-data folder stay.
  RMDir /r "$INSTDIR\log"
  Delete "$INSTDIR\*.log"
  Delete "$INSTDIR\cartelix-critica.ini"
  Delete "$INSTDIR\cartelix-critica-cli.ini"
  Delete "$INSTDIR\${DESINSTALADOR}"
  ; Kept when it holds the deployment's files, and the program's folder with it.
  RMDir "$INSTDIR\implantacao"
  RMDir "$INSTDIR"
SectionEnd
