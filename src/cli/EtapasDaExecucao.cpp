/*
 * Runs the outputs that span every file of the run: the summary table, the CPF list and the table
 * of CPFs found in more than one file. abre() opens each output asked for before any file is read;
 * recebe() then takes each file's result in run order and hands on its counts, keys and line
 * marks. conclui() merges the keys, copies the held summaries out with each file's count of shared
 * CPFs put in at its mark, and writes the tables. A table file is written to a temporary file in
 * its folder and committed whole, or discarded so the older file stays.
 */
#include "EtapasDaExecucao.h"

#include "ColetaArquivo.h"

#include "support/PathText.h"
#include "support/os/Files.h"

#include <cerrno>
#include <string_view>


namespace Lote {

namespace {

// The held summaries on their way out: the k-th mark becomes the k-th file's count.
struct Contagens
{
    OutputStream &destino;
    const TCpfsEntreArquivos *cpfs;
    // The index of the file whose count the next mark takes; marks appear in file order, one per
    // file.
    std::size_t proximo = 0;
    // The last byte seen was kMarcaCpfs, so the next byte, perhaps in the next call, is the mark's
    // kind.
    bool depoisDaMarca = false;

    void escreve(std::string_view texto) { destino.write(texto); }

    void marca(char tipo)
    {
        // Each mark uses up one file index whatever its kind; a kind that is neither JSON nor text
        // writes nothing.
        const std::string n = std::to_string(cpfs->repetidos(proximo++));
        if (tipo == kCpfsJson)
            escreve(n);
        else if (tipo == kCpfsTexto)
            escreve("  CPFs também em outros arquivos: " + n + "\n");
    }

    // The next bytes of the held summaries, a mark and its kind perhaps split between two calls.
    void filtra(std::string_view bytes)
    {
        // The start of the bytes not yet written in this call.
        std::size_t inicio = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (depoisDaMarca) {
                depoisDaMarca = false;
                // The kind byte is dropped along with the mark itself.
                marca(bytes[i]);
                inicio = i + 1;
            } else if (bytes[i] == kMarcaCpfs) {
                // Writes what came before the mark; the mark byte is never copied.
                escreve(bytes.substr(inicio, i - inicio));
                depoisDaMarca = true;
            }
        }
        // Example: "ab", mark, then the JSON kind split across two calls: the first writes "ab"
        // and keeps the flag set, the second writes the count and resumes after that first byte.
        if (!depoisDaMarca && inicio < bytes.size())
            escreve(bytes.substr(inicio));
    }
};

} // namespace

// A table of the run: to its file, put in place whole at the end, or to the standard output.
struct TEtapasDaExecucao::Csv
{
    Csv(const QString &destino, OutputStream *tabela, const char *qual)
        : caminho(PathText::absoluteAsGiven(destino)), tipo(QString::fromLatin1(qual))
    {
        // "-" sends the table to the given stream with no temporary file, so abre and conclui have
        // nothing to do.
        if (destino == u"-")
            saida = tabela;
        else
            arquivo.emplace(PathText::folderAsGiven(caminho), QStringLiteral(".tabela_XXXXXX.tmp"));
    }

    QString erro(const QString &motivo) const
    {
        return QStringLiteral("Não foi possível gravar %1 %2: %3").arg(tipo, caminho, motivo);
    }
    // Fails with the whole message (which table, where, why).
    Feito abre()
    {
        if (!arquivo)
            return {};
        Feito aberto = arquivo->open();
        if (!aberto)
            return Falha{Falha::Codigo::Sistema, erro(aberto.falha().mensagem), {}, aberto.falha().erroSistema};
        return {};
    }
    TSaidaCsv escritor()
    {
        return [this](std::string_view bytes) -> Feito {
            if (saida) {
                saida->write(bytes);
                return {};
            }
            Feito escrito = arquivo->write(bytes);
            // Only the first write failure is kept; conclui tells it as the reason.
            if (!escrito && !falhaDeEscrita)
                falhaDeEscrita = escrito.falha();
            return escrito;
        };
    }
    // False: told on err, the older file kept.
    bool conclui(bool escreveu, OutputStream &err)
    {
        if (!arquivo)
            return true;
        // A table not written whole is told with the system's own reason (a full disk named as such).
        const Feito posto = !escreveu       ? Feito(falhaDeEscrita.value_or(Falha{Falha::Codigo::Sistema,
                                                                                 Os::errorText(EIO), {}, EIO}))
                            : falhaDeEscrita ? Feito(*falhaDeEscrita)
                                             : arquivo->commit(caminho);
        // When the table was not written whole, the first write failure is told, or EIO's text
        // when none was kept; any write failure also stops the commit.
        if (posto)
            return true;
        writeLine(err, erro(posto.falha().mensagem));
        // Only the temporary file goes; the table already at caminho is left as it was.
        arquivo->discard();
        return false;
    }

    QString caminho;
    QString tipo;
    OutputStream *saida = nullptr;
    std::optional<AtomicFile> arquivo;
    std::optional<Falha> falhaDeEscrita;
};

TEtapasDaExecucao::TEtapasDaExecucao(const TOpcoesLote &opcoes, OutputStream &saida, OutputStream *tabela,
                                     OutputStream &err)
    : m_opcoes(opcoes), m_saida(saida), m_tabela(tabela), m_err(err)
{}

TEtapasDaExecucao::~TEtapasDaExecucao() = default;

bool TEtapasDaExecucao::abre()
{
    // The first output that fails to open stops the run with its message.
    if (!m_opcoes.resumo.isEmpty()) {
        m_csvResumo = std::make_unique<Csv>(m_opcoes.resumo, m_tabela, "o resumo");
        if (Feito aberto = m_csvResumo->abre(); !aberto) {
            writeLine(m_err, aberto.falha().mensagem);
            return false;
        }
        m_resumo.emplace(m_csvResumo->escritor());
    }
    if (!m_opcoes.cpfs.isEmpty()) {
        m_lista.emplace(PathText::absoluteAsGiven(m_opcoes.cpfs));
        if (Feito aberta = m_lista->abre(); !aberta) {
            writeLine(m_err, aberta.falha().mensagem);
            return false;
        }
    }
    if (!m_opcoes.entreArquivos.isEmpty()) {
        m_csvEntre = std::make_unique<Csv>(m_opcoes.entreArquivos, m_tabela, "a tabela de CPFs entre arquivos");
        if (Feito aberto = m_csvEntre->abre(); !aberto) {
            writeLine(m_err, aberto.falha().mensagem);
            return false;
        }
        m_cpfs.emplace();
        // The summaries wait in m_spoolRetido until every file's shared-CPF count is known.
        m_retidos.emplace(m_spoolRetido);
    }
    return true;
}

void TEtapasDaExecucao::recebe(TResultadoArquivo &r)
{
    const std::shared_ptr<TColetaArquivo> coleta = std::move(r.coleta);
    // Only a file that loaded and whose outputs were kept hands its CPFs over.
    const bool carregou = coleta && !r.ausente && !r.recusado && r.status != UsoIncorreto;
    // Every file gets a summary row, with all counts zero when it has no collection.
    if (m_resumo)
        m_resumo->adiciona(r, coleta ? coleta->porCodigo() : std::array<std::int64_t, kQtdCodigos>{});
    // Lines past ChaveCpf::kMaxLinha got no key, so their CPFs are left out of the merge.
    if (carregou && coleta->foraDoLimite() > 0)
        writeLine(m_err, QStringLiteral("O arquivo %1 passa de %2 linhas: os CPFs das linhas seguintes ficaram "
                                        "fora da comparação entre arquivos.")
                             .arg(r.arquivo)
                             .arg(ChaveCpf::kMaxLinha));
    if (m_lista && carregou)
        m_lista->adiciona(r.arquivo, r.estado.int_remessa, std::int64_t(coleta->chaves().size()),
                          coleta->linhasDaLista());
    // Every file, even one without CPFs, so that the k-th summary reads the k-th count.
    if (m_cpfs)
        m_cpfs->adiciona(
            r.arquivo, r.estado.int_remessa, carregou ? std::move(coleta->chaves()) : std::vector<std::uint64_t>{},
            TOrigemCpfs{r.arquivo, -1, carregou ? std::move(coleta->marcos()) : std::vector<std::int64_t>{},
                        r.estado.marcaArquivo});
}

int TEtapasDaExecucao::conclui()
{
    if (m_cpfs) {
        // The merge comes first: the held summaries' marks read repetidos(), which only junta
        // fills.
        m_cpfs->junta(m_opcoes.jobs);
        // Releasing the writer before the copy leaves every summary in the spool.
        m_retidos.reset(); // the summaries are all in the spool
        Contagens contagens{m_saida, &*m_cpfs};
        // A spool that already failed is told instead of being copied.
        Feito lidos = m_spoolRetido.failed() ? Feito(m_spoolRetido.failure()) : Feito();
        if (lidos)
            lidos = m_spoolRetido.copyTo([&](std::string_view bytes) { contagens.filtra(bytes); });
        if (!lidos) {
            writeLine(m_err, QStringLiteral("Não foi possível guardar os resumos: ") + lidos.falha().mensagem);
            m_status = qMax(m_status, int(RelatorioFalhou));
        }
        // The table is written even when the summaries could not be.
        const Feito gravada = m_cpfs->grava(m_csvEntre->escritor(), m_opcoes.jobs);
        if (!gravada && !gravada.falha().mensagem.isEmpty())
            writeLine(m_err, gravada.falha().mensagem);
        // A failure with a message still wrote the table (a changed file leaves two cells empty);
        // one without a message did not write it whole.
        const bool escreveu = gravada || !gravada.falha().mensagem.isEmpty();
        // The status is raised when the commit fails or any row could not be read back.
        if (!m_csvEntre->conclui(escreveu, m_err) || !gravada)
            m_status = qMax(m_status, int(RelatorioFalhou));
    }
    if (m_lista) {
        if (Feito gravada = m_lista->conclui(); !gravada) {
            writeLine(m_err, gravada.falha().mensagem);
            m_status = qMax(m_status, int(RelatorioFalhou));
        }
    }
    // The summary writer's own result says whether the table was written whole.
    if (m_resumo && !m_csvResumo->conclui(m_resumo->conclui(), m_err))
        m_status = qMax(m_status, int(RelatorioFalhou));
    return m_status;
}

int TEtapasDaExecucao::juntaListas(const TOpcoesLote &opcoes, OutputStream &saida, OutputStream &err)
{
    TCpfsEntreArquivos cpfs;
    QStringList listas;
    for (const TArgumento &lista : opcoes.arquivos)
        listas.append(PathText::absoluteAsGiven(lista.caminho));
    // The CPF lists alone feed the merge here, with no submission loaded.
    if (Feito lidas = leListasCpfs(listas, cpfs); !lidas) {
        writeLine(err, lidas.falha().mensagem + QStringLiteral(" Nada foi gravado."));
        // A Conflito failure is an incorrect use; any other failure refuses the lists.
        return lidas.falha().codigo == Falha::Codigo::Conflito ? UsoIncorreto : Recusado;
    }
    cpfs.junta(opcoes.jobs);
    Csv tabela(opcoes.entreArquivos, &saida, "a tabela de CPFs entre arquivos");
    if (Feito aberto = tabela.abre(); !aberto) {
        writeLine(err, aberto.falha().mensagem);
        return RelatorioFalhou;
    }
    const Feito gravada = cpfs.grava(tabela.escritor(), opcoes.jobs);
    if (!gravada && !gravada.falha().mensagem.isEmpty())
        writeLine(err, gravada.falha().mensagem);
    const bool escreveu = gravada || !gravada.falha().mensagem.isEmpty();
    // Success only when the table was committed and every row was read back.
    return tabela.conclui(escreveu, err) && gravada ? SemFalhas : int(RelatorioFalhou);
}

} // namespace Lote
