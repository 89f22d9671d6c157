/*
 * Writes a UTF-8 copy of a Windows-1252 file. It reads the source in 1 MiB blocks, maps each byte
 * through a 256-entry table built once, and writes the result to a temporary file in the target's
 * folder. That file is committed under the target name only after the whole source was read and
 * found unchanged since it was opened.
 */
#include "ConverteUtf8.h"

#include "CargaRemessa.h"

#include "submission/Utf8LineReader.h"
#include "support/AtomicFile.h"
#include "support/Destino.h"
#include "support/InputFile.h"
#include "support/Win1252.h"

#include <QFileInfo>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The UTF-8 bytes of each Windows-1252 byte.
const std::array<std::string, 256> &tabela()
{
    // Built on first use; a function-local static is initialised once even when several threads
    // call.
    static const std::array<std::string, 256> t = [] {
        std::array<std::string, 256> bytes;
        for (int b = 0; b < 256; ++b) {
            const char16_t c = Win1252::toUnicode(static_cast<unsigned char>(b));
            // toStdString yields UTF-8, so each entry holds the one to three bytes of that
            // character.
            bytes[std::size_t(b)] = QString(QChar(c)).toStdString();
        }
        return bytes;
    }();
    return t;
}

} // namespace

QString NomeCopiaUtf8(const QString &caminho)
{
    // Example: "rem.txt" becomes "rem_UTF8.txt"; a name without a dot gets the suffix appended.
    return TrocaExtensao(caminho, QStringLiteral("_UTF8.txt"));
}

bool RecusaPareceWin1252(const QString &detalhe)
{
    return detalhe.contains(QStringLiteral("parece Windows-1252/Latin-1"));
}

Feito ConverteWin1252ParaUtf8(const QString &origem, const QString &destino)
{
    // Checked before anything is opened: the copy would otherwise replace the file it is read
    // from.
    if (TDestino(destino).mesmoQue(TDestino(origem)))
        return Falha{Falha::Codigo::Conteudo,
                     QStringLiteral("A cópia em UTF-8 não pode ser gravada sobre o próprio arquivo (%1).").arg(destino),
                     {},
                     0};
    InputFile arquivo(origem);
    if (Feito aberto = arquivo.openForReading(); !aberto)
        return aberto;
    // The temporary file is opened in the target's folder, where commit later gives it the
    // target's name.
    AtomicFile saida(QFileInfo(destino).absolutePath());
    const auto falhaGravacao = [&](Falha doArquivo) {
        doArquivo.mensagem = QStringLiteral("Não foi possível gravar %1: %2").arg(destino, doArquivo.mensagem);
        return doArquivo;
    };
    if (Feito aberto = saida.open(); !aberto)
        return falhaGravacao(std::move(aberto).falha());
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
        // At most three bytes for each, written in place: most bytes are ASCII and copied as they are.
        convertido.resize(std::size_t(lidos) * 3);
        char *fim = convertido.data();
        for (qint64 i = 0; i < lidos; ++i) {
            const unsigned char byte = static_cast<unsigned char>(bloco[std::size_t(i)]);
            // Bytes below 0x80 are the same in both encodings and skip the table.
            if (byte < 0x80) {
                *fim++ = char(byte);
            } else {
                const std::string &bytes = utf8[byte];
                std::memcpy(fim, bytes.data(), bytes.size());
                fim += bytes.size();
            }
        }
        // Only the filled part of convertido is written, not its full three-times size.
        if (Feito escrito = saida.write(std::string_view(convertido.data(), std::size_t(fim - convertido.data())));
            !escrito)
            return falhaGravacao(std::move(escrito).falha());
    }
    // A source changed during the read is refused before commit, so the target is not replaced.
    if (arquivo.changedSinceOpen())
        return Falha{Falha::Codigo::Alterado, Utf8LineReader::changedMessage(origem), {}, 0};
    if (Feito posto = saida.commit(destino); !posto)
        return falhaGravacao(std::move(posto).falha());
    return {};
}
