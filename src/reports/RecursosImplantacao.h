#pragma once

#include <QImage>
#include <QString>

// The items of a deployment that the printed outputs show: the authority's logo, the service
// centre's banner, the legal-basis line and the place name. Defaults are built in; a file of
// the same name in the folder "implantacao" beside the executable, then in /etc/cartelix-critica/
// (on Windows the machine's ProgramData\\cartelix-critica),
// then in "implantacao" in the per-user data folder replaces each one:
//   logotipo.png  faixa_titulo.png  base_legal.txt  nome_local.txt (UTF-8, first line)
struct TRecursosImplantacao
{
    QImage logotipo;
    QImage faixaTitulo;
    QString baseLegal;
    QString nomeLocal;

    static TRecursosImplantacao carrega();
    // Where a replacement file is looked for first, then second (may be the same folder).
    static QStringList pastas();
};

// The faces the reports name. Where the Windows faces (Arial, Arial Narrow, Cambria) are installed,
// those; elsewhere their free twins of the same metrics (Liberation Sans, Liberation Sans Narrow,
// Caladea), so that every text is cut at the same place on every machine.
struct TFacesRelatorio
{
    QString arial;
    QString arialNarrow;
    QString cambria;
};
const TFacesRelatorio &FacesRelatorio();
// On Windows, the free faces the installer puts in "fonts" beside the executable, for the
// machines that lack the Windows ones (Arial Narrow comes with Office, not with Windows). Once the
// GUI application exists; FacesRelatorio calls it too, and a second call does nothing.
void CarregaFontesDoPrograma();

// The font families the reports use; the ones that do not resolve to themselves are returned
// (and logged by the caller), so a missing package is noticed before text comes out wrong.
QStringList FontesAusentes();
// For the program's start: writes one line to the daily log naming the missing families and the
// packages that bring them; false when some is missing.
bool VerificaFontesRelatorios();
