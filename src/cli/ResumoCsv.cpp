/*
 * Builds the summary CSV in a pending buffer. The constructor puts in the BOM and the header, each
 * adiciona adds a row and accumulates the totals, and conclui adds the totals row and sends out
 * the rest. The buffer goes out through the TSaidaCsv callback whenever it reaches 64 KiB, so
 * memory stays bounded however many files there are. conclui must be the last call.
 */
#include "ResumoCsv.h"

namespace Lote {

TResumoCsv::TResumoCsv(TSaidaCsv saida) : m_saida(std::move(saida))
{
    m_pendente = kBomCsv;
    m_pendente += "arquivo;escola;remessa;total;validos;invalidos";
    // One header column per error code, from codigo_0 to codigo_ followed by kQtdCodigos minus
    // one.
    for (int c = 0; c < kQtdCodigos; ++c)
        m_pendente += ";codigo_" + std::to_string(c);
    m_pendente += ";assinatura;relatorio\r\n";
}

void TResumoCsv::linha(const std::string &arquivo, const std::string &escola, const std::string &remessa,
                       const std::array<std::int64_t, 3> &totais,
                       const std::array<std::int64_t, kQtdCodigos> &porCodigo, const std::string &assinatura,
                       const std::string &relatorio)
{
    acrescentaCampoCsv(m_pendente, arquivo, false, true);
    acrescentaCampoCsv(m_pendente, escola, false, true);
    acrescentaCampoCsv(m_pendente, remessa);
    for (const std::int64_t n : totais)
        acrescentaCampoCsv(m_pendente, std::to_string(n));
    for (const std::int64_t n : porCodigo)
        acrescentaCampoCsv(m_pendente, std::to_string(n));
    acrescentaCampoCsv(m_pendente, assinatura, false, true);
    acrescentaCampoCsv(m_pendente, relatorio, true, true);
    // The rows are dropped whether or not the write succeeded; the || keeps an earlier failure in
    // m_falhou, so conclui still reports it.
    if (m_pendente.size() >= 64 * 1024) {
        m_falhou = !m_saida(m_pendente) || m_falhou;
        m_pendente.clear();
    }
}

void TResumoCsv::adiciona(const TResultadoArquivo &r, const std::array<std::int64_t, kQtdCodigos> &porCodigo)
{
    const TEstadoRemessa &e = r.estado;
    // The invalid count is derived: for example, 120 records with 115 valid give 5.
    const std::array<std::int64_t, 3> totais{e.QtdRegistros, e.QtdValidos, e.QtdRegistros - e.QtdValidos};
    // A file refused or missing has no school nor submission read from it: those cells stay empty.
    const bool carregou = !r.ausente && !r.recusado;
    // A file that did not load gets an empty remessa cell rather than whatever int_remessa holds.
    linha(r.arquivo.toStdString(), e.Str_CodEsc.toStdString(), carregou ? std::to_string(e.int_remessa) : std::string(),
          totais, porCodigo, e.digital_signature.toStdString(), r.relatorio.toStdString());
    for (std::size_t i = 0; i < totais.size(); ++i)
        m_totais[i] += totais[i];
    for (std::size_t i = 0; i < porCodigo.size(); ++i)
        m_porCodigo[i] += porCodigo[i];
    ++m_arquivos;
}

bool TResumoCsv::conclui()
{
    // Example: three files give "Total (3 arquivos)" and one file gives "Total (1 arquivo)";
    // escola, remessa, assinatura and relatorio stay empty.
    linha("Total (" + std::to_string(m_arquivos) + (m_arquivos == 1 ? " arquivo)" : " arquivos)"), {}, {}, m_totais,
          m_porCodigo, {}, {});
    // Sends whatever remains, even an empty buffer, and returns false if this write or any earlier
    // one failed.
    m_falhou = !m_saida(m_pendente) || m_falhou;
    m_pendente.clear();
    return !m_falhou;
}

} // namespace Lote
