// Fuzz target of the whole pipeline through the batch command: the bytes as a submission file,
// loaded, judged, the report written, the summary printed as JSON (with the cells) and as text.
// Checks, besides crashes: the exit status is one the command documents; every JSON line parses;
// the first object's counts add up and its faulty lines lie within the file; the faults table on
// standard output names the same faulty lines.

#include "ExecucaoCapturada.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void confere(bool condicao)
{
    if (!condicao)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir pasta(QDir(QStringLiteral("/dev/shm")).exists()
                                   ? QStringLiteral("/dev/shm/fuzz_lote_XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/fuzz_lote_XXXXXX"));
    const QString caminho = pasta.filePath(QStringLiteral("Q_R_2026_0456_E_7.txt"));
    {
        QFile arquivo(caminho);
        confere(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        confere(arquivo.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    int status = -1;
    const QByteArray json = executaCapturando({QStringLiteral("--json"), QStringLiteral("--celulas"), caminho}, status);
    confere(status >= 0 && status <= 3);
    const QList<QByteArray> linhas = json.split('\n');
    confere(linhas.size() >= 2 && linhas.last().isEmpty());
    const QJsonObject resumo = QJsonDocument::fromJson(linhas.first()).object();
    confere(!resumo.isEmpty());
    const qint64 total = resumo[u"total"].toInteger();
    confere(resumo[u"validos"].toInteger() + resumo[u"invalidos"].toInteger() == total);
    for (const QJsonValue linha : resumo[u"linhas_com_erro"].toArray())
        confere(linha.toInteger() >= 1 && linha.toInteger() <= total);
    confere(linhas.size() - 2 == (resumo[u"recusado"].toBool() ? 0 : total));
    for (qsizetype i = 1; i + 1 < linhas.size(); ++i)
        confere(QJsonDocument::fromJson(linhas[i]).object()[u"celulas"].toArray().size() == 22);

    int statusTexto = -1;
    executaCapturando({caminho}, statusTexto);
    confere(statusTexto == status);

    // The faults table names exactly the faulty lines of the summary (nothing for a refused file).
    int statusCsv = -1;
    const QByteArray csv = executaCapturando({QStringLiteral("--csv"), QStringLiteral("-"), caminho}, statusCsv);
    confere(statusCsv == status);
    if (resumo[u"recusado"].toBool()) {
        confere(csv.isEmpty());
    } else {
        const QByteArray cabecalho = "\xEF\xBB\xBF"
                                     "linha;escola;nome;campo;colunas;codigo;descricao;valor\r\n";
        confere(csv.startsWith(cabecalho) && csv.endsWith("\r\n"));
        QJsonArray linhasCsv;
        for (const QByteArray &linha : csv.mid(cabecalho.size()).split('\n')) {
            if (linha.isEmpty())
                continue;
            const qint64 numero = linha.left(linha.indexOf(';')).toLongLong();
            if (linhasCsv.isEmpty() || linhasCsv.last().toInteger() != numero)
                linhasCsv.append(numero);
        }
        confere(linhasCsv == resumo[u"linhas_com_erro"].toArray());
    }
    for (const QString &nome : QDir(pasta.path()).entryList({QStringLiteral("CRITICA_*")}, QDir::Files))
        QFile::remove(pasta.filePath(nome));
    return 0;
}
