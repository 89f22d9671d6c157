/*
 * Finds the deployment's replacement pictures and texts, falling back to the built-in resources,
 * and chooses the font faces the reports use. arquivo returns the first existing file in pastas()
 * order, or else the resource path; imagem and linha also fall back to the resource when the file
 * found cannot be read. The faces are chosen once per process, and on Windows the program's own
 * fonts are registered before that choice.
 */
#include "RecursosImplantacao.h"

#include "support/AppPaths.h"
#include "support/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStandardPaths>

namespace {

QString arquivo(const QString &nome)
{
    for (const QString &pasta : TRecursosImplantacao::pastas()) {
        const QString caminho = pasta + nome;
        if (QFileInfo(caminho).isFile())
            return caminho;
    }
    // No replacement found: the built-in resource of the same name.
    return QStringLiteral(":/relatorios/") + nome;
}

QImage imagem(const QString &nome)
{
    QImage img(arquivo(nome));
    // A file that exists but does not decode as an image falls back to the built-in one.
    if (img.isNull())
        img.load(QStringLiteral(":/relatorios/") + nome);
    return img;
}

QString linha(const QString &nome)
{
    QFile f(arquivo(nome));
    if (!f.open(QIODevice::ReadOnly)) {
        f.setFileName(QStringLiteral(":/relatorios/") + nome);
        if (!f.open(QIODevice::ReadOnly))
            return {};
    }
    // Only the first line is kept, capped in length and trimmed of the line break and blanks; when
    // neither file opens the result is empty.
    return QString::fromUtf8(f.readLine(4096)).trimmed();
}

} // namespace

QStringList TRecursosImplantacao::pastas()
{
    // Beside the program, then the machine's administrator, then the user.
#ifdef Q_OS_WIN
    // The machine-wide folder of every user's programs (C:\\ProgramData), last of the list.
    const QStringList comuns = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // The last entry of the list is taken; when the list is empty, the folder name has no parent
    // folder.
    const QString maquina =
        (comuns.isEmpty() ? QString() : comuns.constLast() + u'/') + QStringLiteral("cartelix-critica/");
#else
    const QString maquina = QStringLiteral("/etc/cartelix-critica/");
#endif
    QStringList p{AppPaths::executableFolder() + QStringLiteral("implantacao/"), maquina};
    const QString usuario = AppPaths::dataFolder() + QStringLiteral("implantacao/");
    // The per-user folder is dropped when it equals the one beside the executable, so that folder
    // is not searched twice.
    if (usuario != p.front())
        p.append(usuario);
    return p;
}

TRecursosImplantacao TRecursosImplantacao::carrega()
{
    TRecursosImplantacao r;
    r.logotipo = imagem(QStringLiteral("logotipo.png"));
    r.faixaTitulo = imagem(QStringLiteral("faixa_titulo.png"));
    r.baseLegal = linha(QStringLiteral("base_legal.txt"));
    r.nomeLocal = linha(QStringLiteral("nome_local.txt"));
    return r;
}

namespace {

bool resolveParaSi(const QString &familia)
{
    QFont f(familia);
    f.setStyleStrategy(QFont::NoFontMerging);
    // QFontInfo names the family the font actually resolves to, so a family that is not installed
    // comes back under another name; case is ignored.
    return QFontInfo(f).family().compare(familia, Qt::CaseInsensitive) == 0;
}

} // namespace

const TFacesRelatorio &FacesRelatorio()
{
#ifdef Q_OS_WIN
    static const TFacesRelatorio faces = [] {
        // The bundled fonts are registered first so that the free faces can resolve.
        CarregaFontesDoPrograma();
        const auto escolhe = [](const QString &windows, const QString &livre) {
            // The Windows face is kept when it is installed, and also when the free twin is
            // missing as well.
            return resolveParaSi(windows) || !resolveParaSi(livre) ? windows : livre;
        };
        return TFacesRelatorio{escolhe(QStringLiteral("Arial"), QStringLiteral("Liberation Sans")),
                               escolhe(QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow")),
                               escolhe(QStringLiteral("Cambria"), QStringLiteral("Caladea"))};
    }();
#else
    static const TFacesRelatorio faces{QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Sans Narrow"),
                                       QStringLiteral("Caladea")};
#endif
    return faces;
}

void CarregaFontesDoPrograma()
{
#ifdef Q_OS_WIN
    // Runs once per process; every .ttf in the folder is registered, and each failure is ignored.
    static const bool carregadas = [] {
        const QDir pasta(AppPaths::executableFolder() + QStringLiteral("fonts"));
        for (const QString &nome : pasta.entryList({QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(pasta.filePath(nome));
        return true;
    }();
    Q_UNUSED(carregadas);
#endif
}

QStringList FontesAusentes()
{
    QStringList ausentes;
    const TFacesRelatorio &faces = FacesRelatorio();
    for (const QString &familia : {faces.arial, faces.arialNarrow, faces.cambria}) {
        if (!resolveParaSi(familia))
            ausentes.append(familia);
    }
    return ausentes;
}

bool VerificaFontesRelatorios()
{
    const QStringList ausentes = FontesAusentes();
    // Nothing is logged when every face resolves.
    if (ausentes.isEmpty())
        return true;
#ifdef Q_OS_WIN
    GravarLogDiario(QStringLiteral("Fontes dos relatórios ausentes: %1 (reinstale o programa, que traz as fontes "
                                   "livres equivalentes); o texto impresso sairá em outra fonte.")
                        .arg(ausentes.join(QStringLiteral(", "))));
#else
    GravarLogDiario(QStringLiteral("Fontes dos relatórios ausentes: %1 (instale fonts-liberation e "
                                   "fonts-crosextra-caladea); o texto impresso sairá em outra fonte.")
                        .arg(ausentes.join(QStringLiteral(", "))));
#endif
    return false;
}
