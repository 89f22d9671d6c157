// Fuzz target of the submission reader: strict UTF-8, line ends across chunk boundaries, the
// code-page round trip, and cutting and judging every line. The first input byte chooses a small
// chunk size; the rest is the file.
//
// Checks, besides crashes: the same lines whatever the chunk size; lines kept to the layout's
// columns are prefixes with the same length; validity agrees with Qt's own UTF-8 decoder; the
// lines equal Qt's decoding split at CR, LF and CR LF, each character mapped to Windows-1252;
// a sink that keeps UTF-8 gets the same lines as stored, one column per character.

#include "critique/CellText.h"
#include "submission/LeitorRemessa.h"
#include "submission/Utf8LineReader.h"
#include "support/Win1252.h"

#include <QBuffer>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Linha
{
    std::string texto;
    std::int64_t colunas;
    bool operator==(const Linha &) const = default;
};

class Coleta : public Utf8LineReader::Sink
{
public:
    void line(std::string_view win1252, std::int64_t columns) override { linhas.push_back({std::string(win1252), columns}); }
    std::vector<Linha> linhas;
};

class ColetaUtf8 final : public Coleta
{
public:
    bool keepsUtf8() const override { return true; }
};

Utf8LineReader::Result le(const QByteArray &bytes, std::size_t chunk, std::size_t keep, Coleta &coleta)
{
    QByteArray copia = bytes;
    QBuffer buffer(&copia);
    buffer.open(QIODevice::ReadOnly);
    return Utf8LineReader::readDevice(buffer, coleta, keep, chunk);
}

void confere(bool condicao)
{
    if (!condicao)
        std::abort();
}

// Qt's reading of the same bytes, split and mapped as the program's lines should be.
std::vector<std::string> esperado(const QByteArray &bytes, bool &valido, std::vector<QString> &comoEsta)
{
    const QByteArray semBom = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString texto = utf8.decode(semBom);
    valido = !utf8.hasError();
    std::vector<std::string> linhas;
    std::string atual;
    QString atualUtf16;
    bool aberta = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'\r' || c == u'\n') {
            linhas.push_back(atual);
            comoEsta.push_back(atualUtf16);
            atual.clear();
            atualUtf16.clear();
            aberta = false;
            if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n')
                ++i;
            continue;
        }
        char32_t cp = c.unicode();
        atualUtf16.append(c);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, texto.at(++i));
            atualUtf16.append(texto.at(i));
        }
        const int byte = Win1252::fromUnicode(cp);
        atual.push_back(byte < 0 ? Win1252::kSubstitute : char(byte));
        aberta = true;
    }
    if (aberta) {
        linhas.push_back(atual);
        comoEsta.push_back(atualUtf16);
    }
    return linhas;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = 4 + data[0] % 61;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    Coleta pequeno, grande, cortado;
    ColetaUtf8 utf8;
    const auto r1 = le(bytes, chunk, SIZE_MAX, pequeno);
    const auto r4 = le(bytes, chunk, SIZE_MAX, utf8);
    confere(r4.outcome == r1.outcome && r4.errorOffset == r1.errorOffset && utf8.linhas.size() == pequeno.linhas.size());
    const auto r2 = le(bytes, Utf8LineReader::kChunkSize, SIZE_MAX, grande);
    const auto r3 = le(bytes, chunk, 375, cortado);
    confere(r1.outcome == r2.outcome && r1.outcome == r3.outcome && r1.lines == r2.lines);
    confere(pequeno.linhas == grande.linhas);
    confere(pequeno.linhas.size() == cortado.linhas.size());
    for (std::size_t i = 0; i < pequeno.linhas.size(); ++i) {
        confere(cortado.linhas[i].colunas == pequeno.linhas[i].colunas);
        confere(pequeno.linhas[i].texto.compare(0, cortado.linhas[i].texto.size(), cortado.linhas[i].texto) == 0);
        confere(cortado.linhas[i].texto.size() >= std::min<std::size_t>(375, pequeno.linhas[i].texto.size()));
    }

    bool valido = false;
    std::vector<QString> comoEsta;
    const std::vector<std::string> linhas = esperado(bytes, valido, comoEsta);
    confere(valido == r1.outcome.ok());
    if (!valido)
        return 0;
    confere(pequeno.linhas.size() == linhas.size());
    TLeitorRemessa leitor;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        confere(pequeno.linhas[i].texto == linhas[i]);
        confere(utf8.linhas[i].texto == comoEsta[i].toStdString());
        confere(utf8.linhas[i].colunas == pequeno.linhas[i].colunas);
        TNodeEstudante registro;
        TLeitorRemessa::Monta_Registro(cortado.linhas[i].texto, cortado.linhas[i].colunas, registro);
        leitor.verificaCpfDuplicado(registro);
        bool marcado = false;
        CellText celula;
        for (int coluna = 0; coluna < kQtdColunas; ++coluna)
            marcado = marcado || primeiroMarcador(textoCelula(registro, coluna, celula)) >= 0;
        confere(marcado == registroComErro(registro));
    }
    return 0;
}
