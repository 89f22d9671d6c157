/*
 * Counts error codes using the same cell verdicts as the grid. codigosDoRegistro collects one bit
 * per code found in a record's judged columns. contaFalhas adds those bits up over all records and
 * counts the records that have any.
 */
#include "ContagemFalhas.h"

#include "critique/CellText.h"

std::uint32_t codigosDoRegistro(const TNodeEstudante &registro, const TContextoRegras &contexto)
{
    std::uint32_t codigos = 0;
    for (const TDefinicaoColuna &d : kColunas) {
        if (!d.julgada())
            continue;
        const int codigo = codigoCelula(registro, d.coluna, contexto);
        if (codigo >= 0)
            codigos |= std::uint32_t(1) << codigo;
    }
    return codigos;
}

bool registroTemCodigo(const TNodeEstudante &registro, int codigo, const TContextoRegras &contexto)
{
    if (codigo < 0 || codigo >= kQtdCodigos)
        return false;
    // Only the column that owns the code is judged, and it must give exactly that code.
    return codigoCelula(registro, kCodigosErro[std::size_t(codigo)].coluna, contexto) == codigo;
}

TContagemFalhas contaFalhas(const TRegistros &registros, const TContextoRegras &contexto, bool criticados)
{
    TContagemFalhas contagem;
    // local is scratch space that ler may fill; registro may refer to it, so it lives outside the
    // loop.
    TNodeEstudante local;
    for (std::size_t i = 0; i < registros.size(); ++i) {
        const TNodeEstudante &registro = registros.ler(i, local);
        // The verdict at hand, or the quick test: most records carry nothing.
        if (criticados ? !registro.boo_criticado : !registroComErro(registro, contexto))
            continue;
        std::uint32_t codigos = codigosDoRegistro(registro, contexto);
        ++contagem.registrosComFalha;
        // The loop stops once the shifted mask is empty. For example, mask 0b1001 adds one to the
        // counts of codes 0 and 3.
        for (int codigo = 0; codigos != 0; ++codigo, codigos >>= 1)
            contagem.porCodigo[std::size_t(codigo)] += codigos & 1u;
    }
    return contagem;
}
