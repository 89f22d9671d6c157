/*
 * Receives each loaded record of one file and fans it out: the critique report judges it, faulty
 * line numbers are spooled as one comma-separated list when listing is asked for, each record's
 * cells become one JSON line for --celulas, faulty records go to the faults-table callback, valid
 * ones into the valid-student table, and every record reaches the cross-file collector.
 * cargaConcluida sorts that table and closes the collection; cargaDesfeita returns every part to
 * empty, with the line count back at zero.
 */
#include "DestinoLote.h"

#include "JsonSaida.h"

namespace Lote {

TDestinoLote::TDestinoLote(TRelatorioCritica &relatorio, bool listarLinhas, bool celulas, TCdsDados *validos,
                           const TEstadoRemessa &estado)
    : m_relatorio(relatorio), m_listar(listarLinhas), m_celulas(celulas), m_cds(validos), m_estado(estado)
{
    // The valid-student table starts empty for each load of this file.
    if (m_cds)
        m_cds->Reset();
}

TNodeEstudante &TDestinoLote::novoRegistro()
{
    // With a printed output each record needs its own storage, since the table's rows point at
    // them; otherwise the one record in m_atual is handed out again.
    if (m_cds)
        return m_registros.adicionar();
    // Reused: the reader sets every field; only the duplicate flag is left alone for a blank CPF.
    m_atual.boo_cpf_duplicado = false;
    return m_atual;
}

void TDestinoLote::registroCarregado(TNodeEstudante &registro, bool valido, std::string_view, std::int64_t)
{
    ++m_linha;
    const bool comErro = m_relatorio.adicionar(registro);
    // A spool's failure stays with it and is read once the load is over.
    if (comErro && m_listar) {
        if (m_temErro)
            (void)m_linhasComErro.append(",");
        (void)m_linhasComErro.append(std::to_string(m_linha));
        m_temErro = true;
    }
    if (m_celulas)
        guardaCelulas(registro, valido);
    if (m_csv && comErro) // a record the report passed has no row
        m_csv(m_linha, registro);
    // Only valid records enter the table, each tagged with this file's submission number.
    if (m_cds && valido)
        m_cds->Insere(registro, m_estado.int_remessa);
    if (m_coleta)
        m_coleta->adiciona(registro, m_linha, comErro);
}

void TDestinoLote::cargaConcluida()
{
    if (m_cds)
        m_cds->Ordena();
    if (m_coleta)
        m_coleta->conclui();
}

void TDestinoLote::cargaDesfeita()
{
    m_relatorio.descartar();
    if (m_cds)
        m_cds->Reset();
    m_linhasComErro.clear();
    m_linhasCelulas.clear();
    m_registros.clear();
    if (m_coleta)
        m_coleta->descarta();
    m_linha = 0;
    m_temErro = false;
}

void TDestinoLote::guardaCelulas(const TNodeEstudante &registro, bool valido)
{
    m_texto = "{\"linha\":" + std::to_string(m_linha) + ",\"valido\":" + (valido ? "true" : "false") + ",\"celulas\":[";
    for (const Coluna coluna : kTodasColunas) {
        // No comma goes before the Escola cell, so the array is well formed when Escola opens
        // kTodasColunas.
        if (coluna != Coluna::Escola)
            m_texto.push_back(',');
        Json::appendWin1252String(m_texto, textoCelula(registro, coluna, m_buffer, m_contexto));
    }
    m_texto += "]}\n";
    (void)m_linhasCelulas.append(m_texto);
}

} // namespace Lote
