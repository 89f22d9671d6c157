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
    QList<QByteArray> bytes;
    for (const QString &arg : args)
        bytes.append(Os::nameBytes(arg));
    return executa(bytes, out, err);
}

int executa(const QList<QByteArray> &args, std::FILE *out, std::FILE *err)
{
    OutputStream saida(out);
    // What went to out only counts once it arrived: a full device is a failure, never a success.
    const auto termina = [&](int status) {
        const Feito escrita = saida.finish();
        if (escrita)
            return status;
        writeLine(err, QStringLiteral("Não foi possível escrever a saída: ") + escrita.falha().mensagem);
        return int(SaidaFalhou);
    };
    TOpcoesLote opcoes;
    switch (analisa(args, opcoes, err)) {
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
    if (!validaSaidas(opcoes, err))
        return UsoIncorreto;
    if (opcoes.juntarCpfs)
        return termina(TEtapasDaExecucao::juntaListas(opcoes, saida, err));
    // With a table on the standard output, the summary goes to the error stream.
    OutputStream erros(err);
    OutputStream &resumo = opcoes.tabelaNaSaida() ? erros : saida;
    OutputStream *csv = opcoes.csvNaSaida() ? &saida : nullptr;
    TEtapasDaExecucao etapas(opcoes, resumo, opcoes.tabelaNaSaida() ? &saida : nullptr, err);
    if (!etapas.abre())
        return termina(RelatorioFalhou);
    const int status =
        processaTodos(opcoes, etapas.resumos(), csv, err, [&etapas](TResultadoArquivo &r) { etapas.recebe(r); });
    const int etapasStatus = etapas.conclui();
    return termina(qMax(status, etapasStatus));
}

} // namespace Lote
