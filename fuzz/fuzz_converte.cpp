// Fuzz target of the Windows-1252 conversion through the batch command (--converter-utf8): the
// bytes as a file saved in Windows-1252, converted, and the copy checked in its place.
// Checks, besides crashes: the exit status is one the command documents; the file given is never
// written; a file the load takes as UTF-8 is checked as it is, without a copy; otherwise the copy
// is strict UTF-8 with one character per byte given, and reads back through the code page to
// exactly those bytes; the copy is never refused as a Windows-1252 file.

#include "ExecucaoCapturada.h"

#include "support/Win1252.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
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

QByteArray le(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir pasta(QDir(QStringLiteral("/dev/shm")).exists()
                                   ? QStringLiteral("/dev/shm/fuzz_converte_XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/fuzz_converte_XXXXXX"));
    const QString caminho = pasta.filePath(QStringLiteral("Q_R_2026_0456_E_7.txt"));
    const QString copia = pasta.filePath(QStringLiteral("Q_R_2026_0456_E_7_UTF8.txt"));
    const QByteArray entrada(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile arquivo(caminho);
        confere(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        confere(arquivo.write(entrada) == entrada.size());
    }
    QFile::remove(copia);

    int status = -1;
    const QByteArray json =
        executaCapturando({QStringLiteral("--json"), QStringLiteral("--converter-utf8"), copia, caminho}, status);
    confere(status >= 0 && status <= 3);
    confere(le(caminho) == entrada);

    const auto limpa = [&] {
        for (const QString &nome : QDir(pasta.path()).entryList({QStringLiteral("CRITICA_*")}, QDir::Files))
            QFile::remove(pasta.filePath(nome));
    };
    const QJsonObject resumo = QJsonDocument::fromJson(json.left(json.indexOf('\n'))).object();
    confere(!resumo.isEmpty());
    if (!QFile::exists(copia)) { // checked as it is: loaded, or refused as empty, never as not UTF-8
        confere(!resumo[u"recusado"].toBool() || resumo[u"detalhe"].toString().startsWith(QStringLiteral("Arquivo vazio")));
        limpa();
        return 0;
    }
    const QByteArray convertido = le(copia);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString lido = utf8.decode(convertido);
    confere(!utf8.hasError());
    confere(lido.toUcs4().size() == entrada.size());
    confere(Win1252::fromUnicode(lido) == entrada);
    confere(!resumo[u"detalhe"].toString().contains(QStringLiteral("Windows-1252")));
    limpa();
    return 0;
}
