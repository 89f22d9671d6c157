#pragma once

#include "ResultadoArquivo.h"

#include "pipeline/CsvFalhas.h"
#include "submission/Colunas.h"

#include <array>
#include <cstdint>
#include <string>

// The run's summary table (--resumo), for the office's spreadsheet: one row per file, in the
// run's order, with arquivo;escola;remessa;total;validos;invalidos;codigo_0...codigo_17;
// assinatura;relatorio (the records carrying each error code), then a row of totals. The
// format of --csv: UTF-8 with BOM, ';', RFC 4180 quoting, CR LF, formulas neutralised.
namespace Lote {

class TResumoCsv
{
public:
    explicit TResumoCsv(TSaidaCsv saida);

    // A file's row; porCodigo: its records per error code (none for a file that did not load).
    void adiciona(const TResultadoArquivo &r, const std::array<std::int64_t, kQtdCodigos> &porCodigo);
    // The totals row, then everything still held. False when some write failed.
    bool conclui();

private:
    void linha(const std::string &arquivo, const std::string &escola, const std::string &remessa,
               const std::array<std::int64_t, 3> &totais, const std::array<std::int64_t, kQtdCodigos> &porCodigo,
               const std::string &assinatura, const std::string &relatorio);

    TSaidaCsv m_saida;
    std::string m_pendente;
    std::array<std::int64_t, 3> m_totais{};
    std::array<std::int64_t, kQtdCodigos> m_porCodigo{};
    std::int64_t m_arquivos = 0;
    bool m_falhou = false;
};

} // namespace Lote
