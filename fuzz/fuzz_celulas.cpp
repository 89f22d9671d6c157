// Fuzz target of the cell texts: any line (Windows-1252 bytes) cut into a record and judged
// column by column. Checks, besides crashes: the cell's code and codigoCelula agree; the marker in
// the text closes it; a record is faulty exactly when some cell is marked; every
// text fits its buffer. The first byte picks the date separator and whether the CPF is a duplicate.

#include "critique/CellText.h"
#include "submission/LeitorRemessa.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void confere(bool condicao)
{
    if (!condicao)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static constexpr char16_t kSeparadores[] = u"/-. ";
    const TContextoRegras contexto{QDate(2026, 12, 12), QChar(kSeparadores[data[0] % 4])};
    const std::string_view linha(reinterpret_cast<const char *>(data) + 1, size - 1);
    TNodeEstudante registro;
    TLeitorRemessa::Monta_Registro(linha, registro);
    registro.boo_cpf_duplicado = (data[0] & 0x10) != 0;
    bool marcado = false;
    for (const Coluna coluna : kTodasColunas) {
        CellText buffer;
        const TCelulaCriticada v = criticaCelula(registro, coluna, buffer, contexto);
        confere(v.code >= -1 && v.code <= 17);
        confere(v.code == codigoCelula(registro, coluna, contexto));
        confere(v.text.size() <= 512);
        if (v.marcada()) { // the marker closes the text
            const char marcador[] = {'(', '-', char('0' + v.code / 10), char('0' + v.code % 10), '-', ')'};
            confere(v.text.ends_with(std::string_view(marcador, sizeof marcador)));
        }
        const std::string_view texto = textoCelula(registro, coluna, buffer, contexto);
        confere(texto == v.text);
        marcado = marcado || v.marcada();
    }
    confere(marcado == registroComErro(registro, contexto));
    return 0;
}
