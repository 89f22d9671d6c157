/*
 * Runs the critique over every record of a submission. Each record goes to a TRelatorioCritica
 * placed in the submission's folder, and the records the report took are marked as judged. The
 * report is written at the end unless the progress callback cancels the run first.
 */
#include "CriticaRemessa.h"

#include "critique/RelatorioCritica.h"
#include "submission/Registros.h"
#include "support/PathText.h"

Resultado<TResultadoCritica> Critica_Remessa(TRegistros &registros, const QString &caminhoRemessa,
                                             const QString &Str_CodEsc, std::int64_t QtdRegistros,
                                             std::int64_t QtdValidos, const TProgressoCritica &progresso)
{
    TResultadoCritica resultado;
    resultado.Str_Nome_Crit = NomeRelatorioCritica(caminhoRemessa, Str_CodEsc);
    TRelatorioCritica relatorio(PathText::folderAsGiven(PathText::absoluteAsGiven(caminhoRemessa)));
    const std::int64_t total = std::int64_t(registros.size());
    TNodeEstudante local;
    for (std::size_t i = 0; i < registros.size(); ++i) {
        // The verdict goes back to the record, wherever it is kept.
        TNodeEstudante &registro = registros.ler(i, local);
        // Only a true answer touches the record's flag; a false one leaves whatever flag it
        // already had.
        if (relatorio.adicionar(registro))
            registros.marcaCriticado(i, true);
        // Progress counts from 1, so the first call is (1, total). A false answer cancels even
        // after the last record, before concluir, so no report is written.
        if (progresso && !progresso(std::int64_t(i) + 1, total)) {
            relatorio.descartar(); // the temporary file goes; the older report stays as it was
            return Falha{Falha::Codigo::Cancelada, {}, {}, 0};
        }
    }
    Resultado<bool> escrito = relatorio.concluir(resultado.Str_Nome_Crit, QtdRegistros, QtdValidos);
    if (!escrito)
        return std::move(escrito).falha();
    resultado.escrito = *escrito;
    return resultado;
}
