#include "DetalheRecusa.h"

#include "support/InputFile.h"
#include "support/Win1252.h"

#include <algorithm>

namespace {

// Bytes read on each side of the fault: enough to see the zero bytes of UTF-16 text.
constexpr qint64 kVizinhanca = 8;

// Bytes of the character a lead byte starts; 0 when it starts none.
int comprimento(unsigned char b)
{
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

// Bytes of the file from an offset, read again through a fresh open (the file keeps count of
// what it handed out, so each piece gets its own); the file's size at the open goes to tamanho.
QByteArray trecho(const QString &caminho, qint64 de, qint64 quantos, qint64 &tamanho)
{
    InputFile arquivo(caminho);
    if (!arquivo.openForReading() || !arquivo.seek(de))
        return {};
    tamanho = arquivo.sizeAtOpen();
    return arquivo.read(quantos);
}

QString hexa(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString vazio(const QString &caminho)
{
    InputFile arquivo(caminho);
    const qint64 tamanho = arquivo.openForReading() ? arquivo.sizeAtOpen() : 0;
    const QString bytes = tamanho == 0 ? QStringLiteral("0 bytes")
                                       : QStringLiteral("%1 bytes, só a marca de UTF-8").arg(tamanho);
    return QStringLiteral("Arquivo vazio (%1): não há nenhuma linha para carregar. Gere o arquivo de novo com uma "
                          "linha por aluno.")
        .arg(bytes);
}

} // namespace

bool DetalheDeNaoUtf8(const QString &detalhe)
{
    return !detalhe.isEmpty() && !detalhe.startsWith(QStringLiteral("Arquivo vazio"));
}

QString DetalheRecusa(const QString &caminho, const Utf8LineReader::Result &lido)
{
    if (lido.outcome && lido.lines == 0)
        return vazio(caminho);
    if (lido.outcome || lido.outcome.falha().codigo != Falha::Codigo::Conteudo || lido.errorStart < 0)
        return {};

    // The bytes are read again: the load keeps none of them.
    qint64 tamanho = -1;
    const QByteArray inicio = trecho(caminho, 0, 2, tamanho);
    const qint64 comecoJanela = std::max<qint64>(0, lido.errorStart - kVizinhanca);
    const QByteArray janela =
        trecho(caminho, comecoJanela, lido.errorOffset + 1 + kVizinhanca - comecoJanela, tamanho);
    const qsizetype onde = qsizetype(lido.errorStart - comecoJanela);
    const auto lider = onde < janela.size() ? static_cast<unsigned char>(janela[onde]) : 0;
    const int esperado = comprimento(lider);
    // A character whose bytes run past the end of the file: the file was cut short.
    const bool truncado = tamanho >= 0 && esperado > 1 && lido.errorOffset == lido.errorStart &&
                          lido.errorStart + esperado > tamanho;
    // The broken character, from its first byte to the one that breaks it (to the end when cut short).
    const QByteArray achados = truncado ? janela.mid(onde) : janela.mid(onde, qsizetype(lido.errorOffset - lido.errorStart + 1));
    const bool utf16 = inicio.startsWith("\xFF\xFE") || inicio.startsWith("\xFE\xFF") || janela.count('\0') >= 2;
    const char16_t letra = Win1252::toUnicode(lider);
    const bool latin1 = lider >= 0x80 && !(letra >= 0x80 && letra < 0xA0); // a C1 control is no text

    QString texto =
        QStringLiteral("Linha %1, coluna %2 (deslocamento %3)")
            .arg(QString::number(lido.errorLine), QString::number(lido.errorColumn), QString::number(lido.errorStart));
    if (!achados.isEmpty())
        texto += QStringLiteral(": bytes ") + hexa(achados);
    if (utf16) {
        texto += QStringLiteral("; parece UTF-16. Salve o arquivo como UTF-8.");
    } else if (truncado) {
        texto += QStringLiteral("; o arquivo termina no meio de um caractere, parece truncado. Copie o arquivo "
                                "inteiro de novo ou salve-o outra vez como UTF-8.");
    } else if (latin1) {
        texto += QStringLiteral("; parece Windows-1252/Latin-1: '%1'. Salve o arquivo como UTF-8.")
                     .arg(QString(QChar(letra)));
    } else {
        texto += QStringLiteral("; esses bytes não formam um caractere UTF-8. Salve o arquivo como UTF-8.");
    }
    return texto;
}
