#pragma once

#include "ColetaArquivo.h"
#include "Spool.h"

#include "critique/CellText.h"
#include "critique/RelatorioCritica.h"
#include "pipeline/CargaRemessa.h"
#include "submission/CdsDados.h"
#include "submission/Registros.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Lote {

// Receives the records of one load: judges each for the report and spools what the outputs need
// (the faulty line numbers and, for --celulas, each record's line), never the records.
class TDestinoLote final : public TDestinoCarga
{
public:
    TDestinoLote(TRelatorioCritica &relatorio, bool listarLinhas, bool celulas, TCdsDados *validos,
                 const TEstadoRemessa &estado);

    TNodeEstudante &novoRegistro() override;
    void registroCarregado(TNodeEstudante &registro, bool valido, std::string_view, std::int64_t) override;
    void inicioDaLinha(std::int64_t byte) override
    {
        if (m_coleta)
            m_coleta->inicioDaLinha(byte);
    }
    void cargaConcluida() override;
    void cargaDesfeita() override;

    Spool &linhasComErro() { return m_linhasComErro; }
    Spool &celulas() { return m_linhasCelulas; }
    // Each record with its line number, as it is loaded (the faults table).
    void enviaA(std::function<void(std::int64_t, const TNodeEstudante &)> csv) { m_csv = std::move(csv); }
    // Each record with its line number and verdict, for the steps over every file of the run.
    void coletaEm(TColetaArquivo *coleta) { m_coleta = coleta; }

private:
    void guardaCelulas(const TNodeEstudante &registro, bool valido);

    TRelatorioCritica &m_relatorio;
    bool m_listar; // the faulty line numbers are only printed in JSON
    bool m_celulas;
    TCdsDados *m_cds; // the valid-student table, when a printed output is asked for
    std::function<void(std::int64_t, const TNodeEstudante &)> m_csv;
    TColetaArquivo *m_coleta = nullptr;
    const TEstadoRemessa &m_estado;
    TRegistros m_registros; // kept only for a printed output: the table's rows point at them
    TNodeEstudante m_atual;
    Spool m_linhasComErro; // "n,n,n"
    Spool m_linhasCelulas; // one JSON line per record
    std::string m_texto;
    CellText m_buffer;
    const TContextoRegras m_contexto = TContextoRegras::atual(); // today, read once per file
    std::int64_t m_linha = 0;
    bool m_temErro = false; // some line number was spooled
};

} // namespace Lote
