#include "ExecutorLote.h"

#include "ChecagemArquivo.h"
#include "OrderedJobs.h"
#include "Spool.h"

#include "support/PathText.h"
#include "support/os/Process.h"

#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

namespace Lote {

namespace {

// One file checked apart, its summary and its messages held back until its turn.
struct Parte
{
    Spool out{64 * 1024};
    Spool err{64 * 1024};
    OutputStream fout{out};
    OutputStream ferr{err};
    TResultadoArquivo resultado;
    bool direta = false; // checked alone, straight to the real streams
    Parte() = default;
    Parte(const Parte &) = delete;
    Parte &operator=(const Parte &) = delete;
    // Whether every byte was kept.
    bool guardada() const { return !out.failed() && !err.failed(); }
};

// How many files may be checked at once within the open-file limit: each one open holds its
// submission, the report's and the table's temporary files and up to four spilled spools, and
// each one done but not yet delivered up to two (runOrdered starts at most twice the jobs ahead).
int jobsNoLimiteDeArquivos(int jobs)
{
    const long room = Os::openFilesRoom();
    if (room < 0)
        return jobs;
    constexpr long kPorJob = 7 + 2 * 2;
    constexpr long kReserva = 16; // the run itself: streams, the PDF module, a retry on this thread
    const long livres = room - kReserva;
    return int(qBound(1L, livres / kPorJob, long(jobs)));
}

// Checks a file on a pool thread into its Parte, or alone on this thread straight to the real
// streams; false when it ran short of a resource beside the others.
bool checa(const TOpcoesLote &opcoes, int i, bool sozinha, std::unique_ptr<Parte> &parte, OutputStream &saida,
           OutputStream &err)
{
    parte = std::make_unique<Parte>();
    Parte &p = *parte;
    if (sozinha) { // on this thread, delivered next: straight to the real streams
        p.direta = true;
        // The faults table on the standard output takes a single file, so never comes here.
        p.resultado = processa(opcoes.arquivos[i], opcoes, saida, nullptr, err);
        return true;
    }
    p.resultado = processa(opcoes.arquivos[i], opcoes, p.fout, nullptr, p.ferr);
    return p.guardada() && !p.resultado.faltouRecurso;
}

// A Parte's held-back output to the real streams, in its turn, and its result to recebe; returns
// its status.
int entrega(const TOpcoesLote &opcoes, int i, std::unique_ptr<Parte> parte, OutputStream &saida, OutputStream &err,
            const std::function<void(TResultadoArquivo &)> &recebe)
{
    recebe(parte->resultado);
    const int status = parte->resultado.status;
    if (parte->direta)
        return status;
    Feito entregue = parte->err.copyTo(err);
    if (entregue)
        entregue = parte->out.copyTo(saida);
    if (entregue)
        return status;
    writeLine(err, QStringLiteral("Não foi possível ler a saída guardada de %1: %2")
                       .arg(PathText::absoluteAsGiven(opcoes.arquivos[i].caminho), entregue.falha().mensagem));
    return qMax(status, int(RelatorioFalhou));
}

} // namespace

int processaTodos(const TOpcoesLote &opcoes, OutputStream &saida, OutputStream *csvOut, OutputStream &err,
                  const std::function<void(TResultadoArquivo &)> &recebe)
{
    int status = SemFalhas;
    const int jobs = opcoes.arquivos.size() <= 1
                         ? 1
                         : jobsNoLimiteDeArquivos(int(qMin(qsizetype(opcoes.jobs), opcoes.arquivos.size())));
    if (jobs <= 1) {
        for (const TArgumento &arquivo : opcoes.arquivos) {
            TResultadoArquivo r = processa(arquivo, opcoes, saida, csvOut, err);
            status = qMax(status, r.status);
            recebe(r);
        }
        return status;
    }
    std::vector<std::unique_ptr<Parte>> partes(std::size_t(opcoes.arquivos.size()));
    runOrdered(
        int(opcoes.arquivos.size()), jobs,
        [&](int i, bool sozinha) { return checa(opcoes, i, sozinha, partes[std::size_t(i)], saida, err); },
        [&](int i) {
            status = qMax(status, entrega(opcoes, i, std::move(partes[std::size_t(i)]), saida, err, recebe));
        });
    return status;
}

} // namespace Lote
