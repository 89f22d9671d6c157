#include "ConverteUtf8.h"

#include "CargaRemessa.h"

#include "submission/Utf8LineReader.h"
#include "support/AtomicFile.h"
#include "support/Destino.h"
#include "support/InputFile.h"
#include "support/Win1252.h"

#include <QFileInfo>

#include <array>
#include <string>
#include <vector>

namespace {

// The UTF-8 bytes of each Windows-1252 byte.
const std::array<std::string, 256> &tabela()
{
    static const std::array<std::string, 256> t = [] {
        std::array<std::string, 256> bytes;
        for (int b = 0; b < 256; ++b) {
            const char16_t c = Win1252::toUnicode(static_cast<unsigned char>(b));
            bytes[std::size_t(b)] = QString(QChar(c)).toStdString();
        }
        return bytes;
    }();
    return t;
}

} // namespace

QString NomeCopiaUtf8(const QString &caminho)
{
    return TrocaExtensao(caminho, QStringLiteral("_UTF8.txt"));
}

bool RecusaPareceWin1252(const QString &detalhe)
{
    return detalhe.contains(QStringLiteral("parece Windows-1252/Latin-1"));
}

Feito ConverteWin1252ParaUtf8(const QString &origem, const QString &destino)
{
    if (TDestino(destino).mesmoQue(TDestino(origem)))
        return Falha{Falha::Codigo::Conteudo,
                     QStringLiteral("A cópia em UTF-8 não pode ser gravada sobre o próprio arquivo (%1).").arg(destino),
                     {},
                     0};
    InputFile arquivo(origem);
    switch (arquivo.openForReading()) {
    case InputFile::Opened::Ok:
        break;
    case InputFile::Opened::Missing:
        return Falha{Falha::Codigo::Ausente, QStringLiteral("Arquivo não encontrado: ") + origem, {}, 0};
    case InputFile::Opened::NotRegular:
        return Falha{Falha::Codigo::NaoRegular, QStringLiteral("%1 não é um arquivo comum.").arg(origem), {}, 0};
    case InputFile::Opened::Failed:
        return Falha{Falha::Codigo::Sistema,
                     QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(origem, arquivo.errorString()),
                     {},
                     arquivo.openError()};
    }
    AtomicFile saida(QFileInfo(destino).absolutePath());
    const auto falhaGravacao = [&] {
        return Falha{Falha::Codigo::Sistema,
                     QStringLiteral("Não foi possível gravar %1: %2").arg(destino, saida.errorString()),
                     {},
                     0};
    };
    if (!saida.open())
        return falhaGravacao();
    const std::array<std::string, 256> &utf8 = tabela();
    std::vector<char> bloco(std::size_t(1) << 20);
    std::string convertido;
    for (;;) {
        const qint64 lidos = arquivo.read(bloco.data(), qint64(bloco.size()));
        if (lidos < 0)
            return Falha{Falha::Codigo::Sistema,
                         QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(origem, arquivo.errorString()),
                         {},
                         0};
        if (lidos == 0)
            break;
        convertido.clear();
        for (qint64 i = 0; i < lidos; ++i)
            convertido += utf8[static_cast<unsigned char>(bloco[std::size_t(i)])];
        if (!saida.write(convertido))
            return falhaGravacao();
    }
    if (arquivo.changedSinceOpen())
        return Falha{Falha::Codigo::Alterado, Utf8LineReader::changedMessage(origem), {}, 0};
    if (!saida.commit(destino))
        return falhaGravacao();
    return {};
}
