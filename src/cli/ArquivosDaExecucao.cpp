/*
 * Guards the files of one run against overlaps. Each input is recorded under every key its
 * TDestino gives and under its folder-and-name, and each output under its keys with an index into
 * m_saidas. A later name that meets any of these is refused with a Conflito failure; an empty
 * Feito means no clash. conclui checks whether a CRITICA_ report owned by some input could fall on
 * an input or output, so it must run after every entrada call. relatorio checks a report's final
 * name against every key used in the run.
 */
#include "ArquivosDaExecucao.h"

#include "support/os/Files.h"

namespace {

// Missing-index default for m_chavesDeSaidas lookups; no real position in m_saidas can reach it.
constexpr std::size_t kNenhuma = std::size_t(-1);

Falha conflito(QString mensagem)
{
    return Falha{Falha::Codigo::Conflito, std::move(mensagem), {}, 0};
}

} // namespace

Feito TArquivosDaExecucao::entrada(const QString &caminho, TipoEntrada tipo)
{
    TDestino entrada(caminho);
    // One file under two names (a link, a hard link, "./a.txt") would be counted twice: its
    // students "in two submissions", its CPFs in two lists.
    for (const QString &chave : entrada.chaves()) {
        if (const QString outra = m_chavesDeEntradas.value(chave); !outra.isEmpty())
            return conflito(tipo == TipoEntrada::ListaCpfs
                                ? QStringLiteral("As listas de CPFs %1 e %2 são o mesmo arquivo; dê cada lista uma só vez.")
                                      .arg(outra, entrada.caminho())
                                : QStringLiteral("Os arquivos %1 e %2 são o mesmo arquivo de remessa; dê cada arquivo "
                                                 "uma só vez.")
                                      .arg(outra, entrada.caminho()));
    }
    // A non-empty folder-and-name makes this input the owner of the report name built from it, so
    // two inputs sharing it would write one report.
    const QString pastaENome = entrada.entradaVizinha(entrada.nome());
    if (!pastaENome.isEmpty()) {
        if (const QString outra = m_pastaENome.value(pastaENome); !outra.isEmpty())
            return conflito(QStringLiteral("Os arquivos %1 e %2 gravariam o mesmo relatório de crítica.")
                .arg(outra, entrada.caminho()));
        m_pastaENome.insert(pastaENome, entrada.caminho());
    }
    // Nothing is stored until every check above has passed, so a refused input leaves all maps
    // unchanged.
    for (const QString &chave : entrada.chaves())
        m_chavesDeEntradas.insert(chave, entrada.caminho());
    m_entradas.push_back(std::move(entrada));
    return {};
}

Feito TArquivosDaExecucao::saida(const QString &caminho, const QString &opcao)
{
    TDestino destino(caminho);
    // Only an ordinary file is replaced: a rename would put one in place of a device node, and a
    // folder would fail only once the run is over.
    switch (Os::kindOf(destino.caminho())) {
    case Os::NameKind::Folder:
        return conflito(QStringLiteral("%1 gravaria sobre %2, que é uma pasta; indique um arquivo.")
                            .arg(opcao, destino.caminho()));
    case Os::NameKind::Other:
        return conflito(QStringLiteral("%1 gravaria sobre %2, que não é um arquivo comum (dispositivo, pipe ou "
                                       "socket); indique um arquivo comum, ou - para a saída padrão onde a opção "
                                       "aceita.")
                            .arg(opcao, destino.caminho()));
    case Os::NameKind::Missing:
    case Os::NameKind::File:
        break;
    }
    // An input's key is tested before an earlier output's, so a clash with both names the
    // submission.
    for (const QString &chave : destino.chaves()) {
        if (const QString entrada = m_chavesDeEntradas.value(chave); !entrada.isEmpty())
            return conflito(QStringLiteral("%1 gravaria sobre o arquivo de remessa %2.").arg(opcao, entrada));
        if (const std::size_t outra = m_chavesDeSaidas.value(chave, kNenhuma); outra != kNenhuma)
            return conflito(QStringLiteral("%1 e %2 gravariam o mesmo arquivo %3.")
                .arg(m_saidas[outra].opcao, opcao, destino.caminho()));
    }
    // m_saidas.size(), read before the push_back below, is the index the new entry takes.
    for (const QString &chave : destino.chaves())
        m_chavesDeSaidas.insert(chave, m_saidas.size());
    m_saidas.push_back({std::move(destino), opcao});
    return {};
}

// The submission whose report could take this path's name, else empty. A school code may hold
// "_" too, so every "_" after the prefix may end the code.
QString TArquivosDaExecucao::relatorioQuePodeSer(const TDestino &destino) const
{
    const QString prefixo = QStringLiteral("CRITICA_");
    const QString &nome = destino.nome();
    if (!nome.startsWith(prefixo))
        return {};
    // The search starts right after the prefix. For example, "CRITICA_E_1_Q.txt" tries "1_Q.txt"
    // and then "Q.txt", each through its folder-and-name key, and the first owner found is
    // returned.
    for (qsizetype i = nome.indexOf(u'_', prefixo.size()); i >= 0; i = nome.indexOf(u'_', i + 1)) {
        if (const QString dono = m_pastaENome.value(destino.entradaVizinha(nome.mid(i + 1))); !dono.isEmpty())
            return dono;
    }
    return {};
}

Feito TArquivosDaExecucao::conclui() const
{
    // Report owners come from m_pastaENome, which entrada fills, so inputs registered after this
    // call are not seen.
    for (const TDestino &entrada : m_entradas) {
        if (const QString dono = relatorioQuePodeSer(entrada); !dono.isEmpty())
            return conflito(QStringLiteral("O relatório de crítica de %1 pode ser gravado sobre o arquivo de remessa %2.")
                .arg(dono, entrada.caminho()));
    }
    // An output named like a possible report is refused here, before the run, not when the report
    // is written.
    for (const Saida &saida : m_saidas) {
        if (const QString dono = relatorioQuePodeSer(saida.destino); !dono.isEmpty())
            return conflito(QStringLiteral("%1 pode gravar sobre o relatório de crítica de %2.").arg(saida.opcao, dono));
    }
    return {};
}

Feito TArquivosDaExecucao::relatorio(const QString &nome) const
{
    const TDestino relatorio(nome);
    for (const QString &chave : relatorio.chaves()) {
        // When a key belongs to both an input and an output, the message names the input's path.
        QString usado = m_chavesDeEntradas.value(chave);
        if (const std::size_t saida = m_chavesDeSaidas.value(chave, kNenhuma); usado.isEmpty() && saida != kNenhuma)
            usado = m_saidas[saida].destino.caminho();
        if (!usado.isEmpty())
            return conflito(QStringLiteral("O relatório de crítica %1 seria gravado sobre %2, usado nesta execução; "
                                  "nada deste arquivo foi gravado.")
                .arg(nome, usado));
    }
    return {};
}
