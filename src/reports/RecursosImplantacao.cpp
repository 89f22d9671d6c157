#include "RecursosImplantacao.h"

#include "support/AppPaths.h"
#include "support/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>

namespace {

QString arquivo(const QString &nome)
{
    for (const QString &pasta : TRecursosImplantacao::pastas()) {
        const QString caminho = pasta + nome;
        if (QFileInfo(caminho).isFile())
            return caminho;
    }
    return QStringLiteral(":/relatorios/") + nome;
}

QImage imagem(const QString &nome)
{
    QImage img(arquivo(nome));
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
    return QString::fromUtf8(f.readLine(4096)).trimmed();
}

} // namespace

QStringList TRecursosImplantacao::pastas()
{
    // Beside the program, then the machine's administrator, then the user.
    QStringList p{AppPaths::executableFolder() + QStringLiteral("implantacao/"),
                  QStringLiteral("/etc/cartelix-critica/")};
    const QString usuario = AppPaths::dataFolder() + QStringLiteral("implantacao/");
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

QStringList FontesAusentes()
{
    QStringList ausentes;
    for (const QString &familia : {QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Sans Narrow"),
                                   QStringLiteral("Caladea")}) {
        QFont f(familia);
        f.setStyleStrategy(QFont::NoFontMerging);
        if (QFontInfo(f).family().compare(familia, Qt::CaseInsensitive) != 0)
            ausentes.append(familia);
    }
    return ausentes;
}

bool VerificaFontesRelatorios()
{
    const QStringList ausentes = FontesAusentes();
    if (ausentes.isEmpty())
        return true;
    GravarLogDiario(QStringLiteral("Fontes dos relatórios ausentes: %1 (instale fonts-liberation e "
                                   "fonts-crosextra-caladea); o texto impresso sairá em outra fonte.")
                        .arg(ausentes.join(QStringLiteral(", "))));
    return false;
}
