/*
 * Runs the batch command. The arguments, as the system's bytes, go to the option reader, which
 * picks help, version, a usage error or a check. A check either merges CPF lists or opens the
 * run's steps, processes every file and closes the steps. The summary, a table and any CSV share
 * the standard output, so where each goes is settled before the steps open. Standard output is
 * finished last, so that a write failure becomes exit code 74.
 */
#include "Lote.h"

#include "EtapasDaExecucao.h"
#include "ExecutorLote.h"
#include "OpcoesLote.h"
#include "OutputStream.h"

#include "CartelixVersion.h"

#include "support/os/Files.h"

namespace Lote {

int executa(const QStringList &args, std::FILE *out, std::FILE *err)
{
    // Each text goes through Os::nameBytes, so tests reach the byte overload exactly as a real
    // command line would.
    QList<QByteArray> bytes;
    for (const QString &arg : args)
        bytes.append(Os::nameBytes(arg));
    return executa(bytes, out, err);
}

int executa(const QList<QByteArray> &args, std::FILE *out, std::FILE *err)
{
    OutputStream saida(out);
    OutputStream erros(err);
    // What went to out only counts once it arrived: a full device is a failure, never a success.
    const auto termina = [&](int status) {
        const Feito escrita = saida.finish();
        if (escrita)
            return status;
        writeLine(erros, QStringLiteral("Não foi possível escrever a saída: ") + escrita.falha().mensagem);
        return int(SaidaFalhou);
    };
    TOpcoesLote opcoes;
    // Help and version still go through termina, so a failed write of the help text exits 74 and
    // not 0.
    switch (analisa(args, opcoes, erros)) {
    case Pedido::Ajuda:
        saida.write(std::string_view(textoDeAjuda().constData(), std::size_t(textoDeAjuda().size())));
        return termina(SemFalhas);
    case Pedido::Versao:
        saida.write("cartelix-critica-cli " CARTELIX_VERSION_TEXT "\n");
        return termina(SemFalhas);
    case Pedido::Uso:
        return UsoIncorreto;
    case Pedido::Critica:
        break;
    }
    if (!validaSaidas(opcoes, erros))
        return UsoIncorreto;
    if (opcoes.juntarCpfs)
        return termina(TEtapasDaExecucao::juntaListas(opcoes, saida, erros));
    // With a table on the standard output, the summary goes to the error stream.
    OutputStream &resumo = opcoes.tabelaNaSaida() ? erros : saida;
    OutputStream *csv = opcoes.csvNaSaida() ? &saida : nullptr;
    // The table gets the standard output only when an option asked for it there; otherwise the
    // steps get null and write their tables to files.
    TEtapasDaExecucao etapas(opcoes, resumo, opcoes.tabelaNaSaida() ? &saida : nullptr, erros);
    if (!etapas.abre())
        return termina(RelatorioFalhou);
    const int status =
        processaTodos(opcoes, etapas.resumos(), csv, erros, [&etapas](TResultadoArquivo &r) { etapas.recebe(r); });
    const int etapasStatus = etapas.conclui();
    // The worse status wins by the numbering of Saida: files with faulty records (1) and a report
    // that failed (3) give 3.
    return termina(qMax(status, etapasStatus));
}

} // namespace Lote
