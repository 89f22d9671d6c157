#pragma once

#include "CpfsEntreArquivos.h"
#include "ListaCpfs.h"
#include "OpcoesLote.h"
#include "OutputStream.h"
#include "ResultadoArquivo.h"
#include "ResumoCsv.h"
#include "Spool.h"

#include "support/AtomicFile.h"

#include <cstdio>
#include <memory>
#include <optional>

// The steps of a run that look at every file at once: the run's summary table (--resumo), the
// CPF list (--cpfs) and the cross-file table (--entre-arquivos). Each file's check hands over
// what it kept, in the run's order; the merge comes after the last file. With the cross-file
// table, the files' summaries are held back until then, since each carries its count.
namespace Lote {

class TEtapasDaExecucao
{
public:
    // saida: where the summaries go (already the error stream when a table takes the standard
    // output); tabela: the standard output, for a table written there, else null.
    TEtapasDaExecucao(const TOpcoesLote &opcoes, OutputStream &saida, OutputStream *tabela, OutputStream &err);
    ~TEtapasDaExecucao();
    TEtapasDaExecucao(const TEtapasDaExecucao &) = delete;
    TEtapasDaExecucao &operator=(const TEtapasDaExecucao &) = delete;

    // Before the first file: the outputs opened. False: told on err, nothing of the run done.
    bool abre();
    // Where the files' summaries go.
    OutputStream &resumos() { return m_retidos ? *m_retidos : m_saida; }
    // A file's result, in the run's order; what it kept is taken.
    void recebe(TResultadoArquivo &r);
    // After the last file: the merge, the tables, the held summaries. The exit status this adds.
    int conclui();

    // --juntar-cpfs: the lists merged into the cross-file table.
    static int juntaListas(const TOpcoesLote &opcoes, OutputStream &saida, OutputStream &err);

private:
    struct Csv; // a table to its file, whole or not at all, or to the standard output

    const TOpcoesLote &m_opcoes;
    OutputStream &m_saida;
    OutputStream *m_tabela;
    OutputStream &m_err;
    std::unique_ptr<Csv> m_csvResumo;
    std::unique_ptr<Csv> m_csvEntre;
    std::optional<TResumoCsv> m_resumo;
    std::optional<TGravadorListaCpfs> m_lista;
    std::optional<TCpfsEntreArquivos> m_cpfs;
    Spool m_spoolRetido;
    std::optional<OutputStream> m_retidos;
    int m_status = SemFalhas;
};

} // namespace Lote
