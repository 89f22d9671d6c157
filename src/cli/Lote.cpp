#include "Lote.h"

#include "ArquivosDaExecucao.h"
#include "ExportadorPdf.h"
#include "JsonSaida.h"
#include "ModuloPdf.h"
#include "OrderedJobs.h"
#include "Spool.h"

#include "CartelixVersion.h"
#include "critique/CellText.h"
#include "critique/RelatorioCritica.h"
#include "pipeline/CargaRemessa.h"
#include "pipeline/CsvFalhas.h"
#include "pipeline/RemessaCarregada.h"
#include "submission/CdsDados.h"
#include "submission/Registros.h"
#include "support/PathText.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <stdio.h>
#include <sys/resource.h>

namespace {

// A file argument: its bytes decoded; a name with bytes that are not UTF-8 cannot be opened
// under its text without opening another file, so it is refused.
struct Argumento
{
    QString caminho;
    bool perdeBytes = false;
};

struct Opcoes
{
    bool json = false;
    bool celulas = false;
    QString listagem;   // PDF of the listing
    QString folhaRosto; // PDF of the cover sheet
    // The faults table: a file (one submission), a folder (one file per submission, named by
    // csvDe()) or "-" (standard output, one submission; the summary then goes to the error stream).
    QString csv;
    bool csvNaPasta = false;
    QList<Argumento> arquivos;
    int jobs = int(std::thread::hardware_concurrency()) > 0 ? int(std::thread::hardware_concurrency()) : 1;
    // What the run reads and writes, as the system finds them: a report is checked against them
    // again once its name is known.
    ArquivosDaExecucao arquivosDaExecucao;
    // N jobs keep at most N processors busy: a file is read, decoded and hashed on helper threads
    // only when every file checked at once can have a second processor (a single file with the
    // default); otherwise files side by side fill the processors better.
    TCalculoAssinatura assinatura() const
    {
        return jobs >= 2 * arquivos.size() ? TCalculoAssinatura::Paralelo : TCalculoAssinatura::Sequencial;
    }
    bool exporta() const { return !listagem.isEmpty() || !folhaRosto.isEmpty(); }
    bool csvNaSaida() const { return csv == u"-"; }
};

Argumento argumento(const QByteArray &bytes)
{
    Argumento a{QFile::decodeName(bytes), false};
    if (QFile::encodeName(a.caminho) == bytes)
        return a;
    a.perdeBytes = true;
    a.caminho.clear();
    for (const char c : bytes) { // shown with the bytes that do not decode written out
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            a.caminho += QChar(char16_t(b));
        else
            a.caminho += QStringLiteral("\\x") + QString::number(b, 16).toUpper();
    }
    return a;
}

// The summary stream: every write goes on after a failure (the reports still get written), and
// the first failure's reason is kept for the message.
class Fluxo
{
public:
    explicit Fluxo(std::FILE *f) : m_f(f) {}
    void escreve(std::string_view texto)
    {
        if (!texto.empty() && std::fwrite(texto.data(), 1, texto.size(), m_f) != texto.size())
            falhou(errno);
    }
    void descarrega()
    {
        if (std::fflush(m_f) != 0)
            falhou(errno);
    }
    void falhou(int erro)
    {
        if (m_erro == 0)
            m_erro = erro == 0 ? EIO : erro;
    }
    // Flushed and nothing failed.
    bool concluida()
    {
        descarrega();
        if (std::ferror(m_f))
            falhou(errno);
        return m_erro == 0;
    }
    QString motivo() const { return QString::fromLocal8Bit(std::strerror(m_erro)); }
    std::FILE *arquivo() const { return m_f; }

private:
    std::FILE *m_f;
    int m_erro = 0;
};

// Control characters of a name or a value from a file would reach the terminal raw, and a line end
// would forge a line of its own: C0 (line feed included), DEL and C1 written as \xNN; the line
// and paragraph separators and the marks that reorder text on screen as \uNNNN.
QString semControles(const QString &texto)
{
    QString limpo;
    limpo.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            limpo += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        else if (u == 0x2028 || u == 0x2029 || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
                 (u >= 0x2066 && u <= 0x2069))
            limpo += QStringLiteral("\\u") + QString::number(u, 16).toUpper();
        else
            limpo += c;
    }
    return limpo;
}

void escreveTexto(Fluxo &saida, const QString &texto) { saida.escreve(semControles(texto).toStdString()); }
void escreveLinha(std::FILE *err, const QString &texto)
{
    const std::string linha = semControles(texto).toStdString() + '\n';
    std::fwrite(linha.data(), 1, linha.size(), err);
}

std::string numero(std::int64_t n) { return std::to_string(n); }

// Receives the records of one load: judges each for the report and spools what the outputs need
// (the faulty line numbers and, for --celulas, each record's line), never the records.
class DestinoLote final : public TDestinoCarga
{
public:
    DestinoLote(TRelatorioCritica &relatorio, bool listarLinhas, bool celulas, TCdsDados *validos,
                const TEstadoRemessa &estado)
        : m_relatorio(relatorio), m_listar(listarLinhas), m_celulas(celulas), m_cds(validos), m_estado(estado)
    {
        if (m_cds)
            m_cds->Reset();
    }

    TNodeEstudante &novoRegistro() override
    {
        if (m_cds)
            return m_registros.adicionar();
        // Reused: the reader sets every field; only the duplicate flag is left alone for a blank CPF.
        m_atual.boo_cpf_duplicado = false;
        return m_atual;
    }

    void registroCarregado(TNodeEstudante &registro, bool valido, std::string_view, std::int64_t) override
    {
        ++m_linha;
        const bool comErro = m_relatorio.adicionar(registro);
        if (comErro && m_listar) {
            if (m_temErro)
                m_linhasComErro.append(",");
            m_linhasComErro.append(numero(m_linha));
            m_temErro = true;
        }
        if (m_celulas)
            guardaCelulas(registro, valido);
        if (m_csv && comErro) // a record the report passed has no row
            m_csv(m_linha, registro);
        if (m_cds && valido)
            m_cds->Insere(registro, m_estado.int_remessa);
    }

    void cargaConcluida() override
    {
        if (m_cds)
            m_cds->Ordena();
    }

    void cargaDesfeita() override
    {
        m_relatorio.descartar();
        if (m_cds)
            m_cds->Reset();
        m_linhasComErro.clear();
        m_linhasCelulas.clear();
        m_registros.clear();
        m_linha = 0;
        m_temErro = false;
    }

    Spool &linhasComErro() { return m_linhasComErro; }
    Spool &celulas() { return m_linhasCelulas; }
    // Each record with its line number, as it is loaded (the faults table).
    void enviaA(std::function<void(std::int64_t, const TNodeEstudante &)> csv) { m_csv = std::move(csv); }

private:
    void guardaCelulas(const TNodeEstudante &registro, bool valido)
    {
        m_texto = "{\"linha\":" + numero(m_linha) + ",\"valido\":" + (valido ? "true" : "false") + ",\"celulas\":[";
        for (const Coluna coluna : kTodasColunas) {
            if (coluna != Coluna::Escola)
                m_texto.push_back(',');
            Json::appendWin1252String(m_texto, textoCelula(registro, coluna, m_buffer, m_contexto));
        }
        m_texto += "]}\n";
        m_linhasCelulas.append(m_texto);
    }

    TRelatorioCritica &m_relatorio;
    bool m_listar; // the faulty line numbers are only printed in JSON
    bool m_celulas;
    TCdsDados *m_cds; // the valid-student table, when a printed output is asked for
    std::function<void(std::int64_t, const TNodeEstudante &)> m_csv;
    const TEstadoRemessa &m_estado;
    TRegistros m_registros; // kept only for a printed output: the table's rows point at them
    TNodeEstudante m_atual;
    Spool m_linhasComErro; // "n,n,n"
    Spool m_linhasCelulas; // one JSON line per record
    std::string m_texto;
    TCellText m_buffer;
    const TContextoRegras m_contexto = TContextoRegras::atual(); // today, read once per file
    std::int64_t m_linha = 0;
    bool m_temErro = false; // some line number was spooled
};

struct Resultado
{
    QString arquivo;
    bool ausente = false;
    bool recusado = false;
    QString mensagem;
    QString detalhe; // where and why it was refused
    TEstadoRemessa estado;
    QString relatorio;      // path of the written report
    QString erroRelatorio;  // the report could not be written
    bool pediuCsv = false;  // a faults table to a file was asked for
    QString csv;            // path of the written faults table
    QString erroCsv;        // the faults table could not be written
    int status = Lote::SemFalhas;
    // Memory or descriptors ran short while other files were checked beside it: worth another
    // try once it runs alone.
    bool faltouRecurso = false;
};

// Whether the system's reason is a resource the process or the machine ran short of.
bool faltaDeRecurso(int erro)
{
    return erro == EMFILE || erro == ENFILE || erro == ENOMEM || erro == EAGAIN;
}

// The same, read from a message that ends with the system's reason.
bool faltaDeRecurso(const QString &mensagem)
{
    for (const int erro : {EMFILE, ENFILE, ENOMEM}) {
        if (mensagem.endsWith(QString::fromLocal8Bit(std::strerror(erro))))
            return true;
    }
    return false;
}

void jsonTextoOuNulo(std::string &out, const QString &texto)
{
    if (texto.isEmpty())
        out += "null";
    else
        Json::appendString(out, texto);
}

void imprimeJson(Fluxo &out, const Resultado &r, DestinoLote *destino)
{
    std::string j = "{\"arquivo\":";
    Json::appendString(j, r.arquivo);
    j += ",\"recusado\":";
    j += (r.recusado || r.ausente) ? "true" : "false";
    j += ",\"mensagem\":";
    jsonTextoOuNulo(j, r.mensagem);
    if (!r.detalhe.isEmpty()) {
        j += ",\"detalhe\":";
        Json::appendString(j, r.detalhe);
    }
    j += ",\"total\":" + numero(r.estado.QtdRegistros);
    j += ",\"validos\":" + numero(r.estado.QtdValidos);
    j += ",\"invalidos\":" + numero(r.estado.QtdRegistros - r.estado.QtdValidos);
    j += ",\"remessa\":" + numero(r.estado.int_remessa);
    j += ",\"cod_esc\":";
    Json::appendString(j, r.estado.Str_CodEsc);
    j += ",\"assinatura\":";
    jsonTextoOuNulo(j, r.estado.digital_signature);
    j += ",\"relatorio\":";
    jsonTextoOuNulo(j, r.relatorio);
    if (r.pediuCsv) {
        j += ",\"csv\":";
        jsonTextoOuNulo(j, r.csv);
    }
    j += ",\"linhas_com_erro\":[";
    out.escreve(j);
    if (destino)
        destino->linhasComErro().copyTo(out.arquivo());
    out.escreve("]}\n");
    if (destino)
        destino->celulas().copyTo(out.arquivo());
}

void imprimeTexto(Fluxo &out, const Resultado &r)
{
    // One line per call, its text escaped whole: a line end inside a name or a message is written
    // out, never a line of its own.
    const auto linha = [&out](const QString &texto) {
        escreveTexto(out, texto);
        out.escreve("\n");
    };
    linha(r.arquivo);
    if (r.ausente || r.recusado)
        linha(QStringLiteral("  Arquivo recusado: ") + r.mensagem);
    if (!r.detalhe.isEmpty())
        linha(QStringLiteral("  Detalhe: ") + r.detalhe);
    if (!r.ausente) {
        linha(QStringLiteral("  Total de registros.: %1").arg(r.estado.QtdRegistros));
        linha(QStringLiteral("  Estudantes OK....: %1").arg(r.estado.QtdValidos));
        linha(QStringLiteral("  Estudantes Não OK: %1").arg(r.estado.QtdRegistros - r.estado.QtdValidos));
        linha(QStringLiteral("  Assinatura.......: ") + r.estado.digital_signature);
    }
    if (!r.relatorio.isEmpty())
        linha(QStringLiteral("  Relatório de crítica: ") + r.relatorio);
    else if (!r.erroRelatorio.isEmpty())
        linha(QStringLiteral("  ") + r.erroRelatorio);
    else if (!r.ausente && !r.recusado)
        linha(QStringLiteral("  Nenhuma falha encontrada: nenhum relatório de crítica foi gravado."));
    if (!r.csv.isEmpty())
        linha(QStringLiteral("  Falhas em CSV: ") + r.csv);
    else if (!r.erroCsv.isEmpty())
        linha(QStringLiteral("  ") + r.erroCsv);
}

// The printed outputs asked for, as the preview would export them.
int exporta(const Opcoes &opcoes, const TCdsDados &cds_dados, const Resultado &r, std::FILE *err)
{
    if (!cds_dados.TemRegistro()) {
        escreveLinha(err, MensagemSemAlunos());
        return Lote::Recusado;
    }
    const ExportadorPdf *pdf = ModuloPdf::exportador();
    if (!pdf) {
        escreveLinha(err, ModuloPdf::erro());
        return Lote::RelatorioFalhou;
    }
    int status = Lote::SemFalhas;
    const std::pair<ExportadorPdf::Tipo, QString> pedidos[] = {{ExportadorPdf::Tipo::Listagem, opcoes.listagem},
                                                               {ExportadorPdf::Tipo::FolhaRosto, opcoes.folhaRosto}};
    for (const auto &[tipo, saida] : pedidos) {
        if (saida.isEmpty())
            continue;
        const QString erro = pdf->exporta(tipo, cds_dados, r.estado.digital_signature, r.arquivo, saida);
        if (!erro.isEmpty()) {
            escreveLinha(err, erro);
            status = Lote::RelatorioFalhou;
        }
    }
    return status;
}

// Where the faults table of a submission goes when --csv names a file or a folder.
QString csvDe(const Opcoes &opcoes, const QString &arquivo)
{
    if (!opcoes.csvNaPasta)
        return PathText::absoluteAsGiven(opcoes.csv);
    const QString nome = QStringLiteral("FALHAS_") + TrocaExtensao(QFileInfo(arquivo).fileName(), QStringLiteral(".csv"));
    const QString pasta = PathText::absoluteAsGiven(opcoes.csv);
    return pasta.endsWith(u'/') ? pasta + nome : pasta + u'/' + nome;
}

// The faults table of one file, fed while it loads: to its own file, put in place only when the
// load went through, or held back for the standard output. Nothing of a refused file is written.
class CsvLote
{
public:
    CsvLote(const Opcoes &opcoes, const QString &arquivo, DestinoLote &destino)
    {
        if (opcoes.csvNaSaida()) {
            m_escritor.emplace([this](std::string_view bytes) { return m_spool.append(bytes); });
            destino.enviaA([this](std::int64_t linha, const TNodeEstudante &r) { m_escritor->adicionar(linha, r); });
        } else if (!opcoes.csv.isEmpty()) {
            m_arquivo.emplace(csvDe(opcoes, arquivo));
            if (m_arquivo->abre())
                destino.enviaA([this](std::int64_t linha, const TNodeEstudante &r) { m_arquivo->adicionar(linha, r); });
        }
    }

    // After a load that went through: the table in place, or on out. Returns the exit status
    // this adds; r says where the table went or why it could not be written.
    int conclui(Resultado &r, Fluxo *out, std::FILE *err)
    {
        if (m_arquivo) {
            if (m_arquivo->concluir()) {
                r.csv = m_arquivo->caminho();
                return Lote::SemFalhas;
            }
            r.erroCsv = m_arquivo->erro();
            escreveLinha(err, r.erroCsv);
            return Lote::RelatorioFalhou;
        }
        if (m_escritor && out) {
            if (m_escritor->concluir() && m_spool.copyTo(out->arquivo()))
                return Lote::SemFalhas;
            // The rows could not be held back: the table on out is incomplete, out itself is sound.
            escreveLinha(err, QStringLiteral("Não foi possível guardar as falhas de %1 num arquivo temporário: %2")
                                  .arg(r.arquivo, m_spool.errorString()));
            return Lote::RelatorioFalhou;
        }
        return Lote::SemFalhas;
    }

private:
    std::optional<TArquivoCsvFalhas> m_arquivo;
    Spool m_spool;
    std::optional<TEscritorCsvFalhas> m_escritor;
};

// Loads and judges one file, then writes its summary; the report's temporary file lives only here.
void carregaECritica(Resultado &r, const Opcoes &opcoes, Fluxo &out, Fluxo *csvOut, std::FILE *err)
{
    // The report goes beside the file that was opened: the folder of the path as given.
    TRelatorioCritica relatorio(PathText::folderAsGiven(r.arquivo));
    TCdsDados cds_dados;
    DestinoLote destino(relatorio, opcoes.json, opcoes.celulas, opcoes.exporta() ? &cds_dados : nullptr, r.estado);
    CsvLote csv(opcoes, r.arquivo, destino);
    const TResultadoCarga carga = Carrega_Remessa(r.arquivo, r.estado, destino, {}, opcoes.assinatura());
    switch (carga.situacao) {
    case TResultadoCarga::Situacao::ArquivoAusente:
        r.ausente = true;
        r.mensagem = QStringLiteral("Arquivo não encontrado: ") + r.arquivo;
        escreveLinha(err, r.mensagem);
        r.status = Lote::Recusado;
        break;
    case TResultadoCarga::Situacao::Recusado:
    case TResultadoCarga::Situacao::ErroLeitura:
    case TResultadoCarga::Situacao::Cancelado: // never: no progress callback here
        r.recusado = true;
        r.mensagem = carga.mensagem;
        r.detalhe = carga.detalhe;
        r.status = Lote::Recusado;
        r.faltouRecurso = faltaDeRecurso(carga.erroSistema);
        break;
    case TResultadoCarga::Situacao::Carregado: {
        const QString nome = NomeRelatorioCritica(r.arquivo, r.estado.Str_CodEsc);
        // The name comes from the file's school code: known only now, checked only now.
        if (relatorio.registrosComErro() > 0) {
            if (const QString choque = opcoes.arquivosDaExecucao.choqueDoRelatorio(nome); !choque.isEmpty()) {
                r.erroRelatorio = choque;
                r.status = Lote::UsoIncorreto;
                escreveLinha(err, choque);
                break; // nothing of this file written: its report, table and PDFs are dropped
            }
        }
        if (relatorio.concluir(nome, r.estado.QtdRegistros, r.estado.QtdValidos))
            r.relatorio = nome;
        r.erroRelatorio = relatorio.erro();
        r.faltouRecurso = relatorio.falhou() && faltaDeRecurso(r.erroRelatorio);
        r.status = relatorio.falhou() ? Lote::RelatorioFalhou
                   : relatorio.registrosComErro() > 0 ? Lote::ComFalhas
                                                       : Lote::SemFalhas;
        if (relatorio.falhou())
            escreveLinha(err, r.erroRelatorio);
        if (opcoes.exporta())
            r.status = qMax(r.status, exporta(opcoes, cds_dados, r, err));
        r.status = qMax(r.status, csv.conclui(r, csvOut, err));
        r.faltouRecurso = r.faltouRecurso || (!r.erroCsv.isEmpty() && faltaDeRecurso(r.erroCsv));
        break;
    }
    }
    if (!opcoes.json) {
        imprimeTexto(out, r);
        return;
    }
    imprimeJson(out, r, &destino);
    for (Spool *spool : {&destino.linhasComErro(), &destino.celulas()}) {
        if (spool->failed()) { // the lines could not be held back: the output is incomplete
            escreveLinha(err, QStringLiteral("Não foi possível guardar a saída de %1 num arquivo temporário: %2")
                                  .arg(r.arquivo, spool->errorString()));
            r.faltouRecurso = r.faltouRecurso || faltaDeRecurso(spool->errorCode());
            r.status = qMax(r.status, int(Lote::RelatorioFalhou));
        }
    }
}

std::function<void(const QString &)> g_aoComecarArquivo;

// Loads, judges and prints one file. Whatever fails, the file gets its result and a status: an
// unexpected error is this file's alone.
Resultado processa(const Argumento &arquivo, const Opcoes &opcoes, Fluxo &out, Fluxo *csvOut, std::FILE *err)
{
    Resultado r;
    // Absolute, but never cleaned: "link/../f.txt" is not "f.txt".
    r.arquivo = PathText::absoluteAsGiven(arquivo.caminho);
    r.pediuCsv = !opcoes.csv.isEmpty() && !opcoes.csvNaSaida();
    const auto falhou = [&](const QString &mensagem, bool faltouRecurso) {
        // Nothing of the file is kept; its memory is back and the next file is checked.
        const QString caminho = r.arquivo;
        r = Resultado();
        r.arquivo = caminho;
        r.pediuCsv = !opcoes.csv.isEmpty() && !opcoes.csvNaSaida();
        r.recusado = true;
        r.mensagem = mensagem;
        r.status = Lote::RelatorioFalhou;
        r.faltouRecurso = faltouRecurso;
        escreveLinha(err, r.mensagem);
    };
    if (arquivo.perdeBytes) {
        r.recusado = true;
        r.mensagem = QStringLiteral("O nome do arquivo %1 não é UTF-8 válido e não pode ser aberto sem perda; "
                                    "renomeie-o.")
                         .arg(r.arquivo);
        escreveLinha(err, r.mensagem);
        r.status = Lote::Recusado;
    } else {
        try {
            if (g_aoComecarArquivo)
                g_aoComecarArquivo(r.arquivo);
            carregaECritica(r, opcoes, out, csvOut, err);
            out.descarrega();
            return r;
        } catch (const std::bad_alloc &) {
            falhou(MensagemSemMemoria(r.arquivo), true);
        } catch (const std::exception &e) {
            falhou(QStringLiteral("Erro inesperado ao criticar o arquivo %1: %2")
                       .arg(r.arquivo, QString::fromLocal8Bit(e.what())),
                   false);
        } catch (...) {
            falhou(QStringLiteral("Erro inesperado ao criticar o arquivo %1.").arg(r.arquivo), false);
        }
    }
    if (opcoes.json)
        imprimeJson(out, r, nullptr);
    else
        imprimeTexto(out, r);
    out.descarrega();
    return r;
}

// A stream whose bytes go to a spool: memory while small, an unnamed temporary file after; no
// descriptor is used until then.
std::FILE *abreSpool(Spool &spool)
{
    cookie_io_functions_t funcoes = {};
    funcoes.write = [](void *cookie, const char *bytes, std::size_t n) -> ssize_t {
        auto *destino = static_cast<Spool *>(cookie);
        if (destino->append(std::string_view(bytes, n)))
            return ssize_t(n);
        errno = destino->errorCode();
        return -1;
    };
    return ::fopencookie(&spool, "w", funcoes);
}

// One file checked apart, its summary and its messages held back until its turn.
struct Parte
{
    Spool out{64 * 1024};
    Spool err{64 * 1024};
    std::FILE *fout = nullptr;
    std::FILE *ferr = nullptr;
    int status = Lote::SemFalhas;
    bool direta = false; // checked alone, straight to the real streams
    Parte() = default;
    Parte(const Parte &) = delete;
    Parte &operator=(const Parte &) = delete;
    ~Parte() { fecha(); }
    // Flushes both streams into their spools; false when some bytes could not be kept.
    bool fecha()
    {
        bool ok = true;
        for (std::FILE **f : {&fout, &ferr}) {
            if (*f && std::fclose(*f) != 0)
                ok = false;
            *f = nullptr;
        }
        return ok && !out.failed() && !err.failed();
    }
};

// How many files may be checked at once within the open-file limit: each one open holds its
// submission, the report's and the table's temporary files and up to four spilled spools, and
// each one done but not yet delivered up to two (runOrdered keeps at most twice the jobs ahead).
int jobsNoLimiteDeArquivos(int jobs)
{
    struct rlimit limite = {};
    if (::getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
        return jobs;
    long abertos = 0;
    if (DIR *pasta = ::opendir("/proc/self/fd")) {
        while (const dirent *entrada = ::readdir(pasta))
            abertos += entrada->d_name[0] != '.';
        ::closedir(pasta);
    }
    constexpr long kPorJob = 7 + 2 * 2;
    constexpr long kReserva = 16; // the run itself: streams, the PDF module, a retry on this thread
    const long livres = long(limite.rlim_cur) - abertos - kReserva;
    return int(qBound(1L, livres / kPorJob, long(jobs)));
}

// Every file, several at once with --jobs, each still one pass; the outputs in the order given
// and the highest status. A file that ran short of memory or descriptors beside the others is
// checked again alone, so none is ever skipped.
int processaTodos(const Opcoes &opcoes, Fluxo &saida, Fluxo *csvOut, std::FILE *err)
{
    int status = Lote::SemFalhas;
    const int jobs = opcoes.arquivos.size() <= 1
                         ? 1
                         : jobsNoLimiteDeArquivos(int(qMin(qsizetype(opcoes.jobs), opcoes.arquivos.size())));
    if (jobs <= 1) {
        for (const Argumento &arquivo : opcoes.arquivos)
            status = qMax(status, processa(arquivo, opcoes, saida, csvOut, err).status);
        return status;
    }
    std::vector<std::unique_ptr<Parte>> partes(std::size_t(opcoes.arquivos.size()));
    const auto checa = [&](int i, bool sozinha) {
        std::unique_ptr<Parte> &parte = partes[std::size_t(i)];
        parte = std::make_unique<Parte>();
        Parte &p = *parte;
        if (sozinha) { // on this thread, delivered next: straight to the real streams
            p.direta = true;
            // The faults table on the standard output takes a single file, so never comes here.
            p.status = processa(opcoes.arquivos[i], opcoes, saida, nullptr, err).status;
            return true;
        }
        p.fout = abreSpool(p.out);
        p.ferr = p.fout ? abreSpool(p.err) : nullptr;
        if (!p.ferr)
            return false;
        Fluxo fluxo(p.fout);
        const Resultado r = processa(opcoes.arquivos[i], opcoes, fluxo, nullptr, p.ferr);
        p.status = r.status;
        return p.fecha() && !r.faltouRecurso;
    };
    const auto entrega = [&](int i) {
        const std::unique_ptr<Parte> p = std::move(partes[std::size_t(i)]);
        status = qMax(status, p->status);
        if (p->direta)
            return;
        const bool lida = p->err.copyTo(err) && p->out.copyTo(saida.arquivo());
        if (!lida) {
            const Spool &falhou = p->err.failed() ? p->err : p->out;
            escreveLinha(err, QStringLiteral("Não foi possível ler a saída guardada de %1: %2")
                                  .arg(PathText::absoluteAsGiven(opcoes.arquivos[i].caminho), falhou.errorString()));
            status = qMax(status, int(Lote::RelatorioFalhou));
        }
    };
    runOrdered(int(opcoes.arquivos.size()), jobs, checa, entrega);
    return status;
}

const char *const kUso =
    "uso: cartelix-critica-cli [--json] [--celulas] [--jobs N] [--listagem SAIDA.pdf] [--folha-rosto SAIDA.pdf]\n"
    "                          [--csv SAIDA.csv|PASTA|-] ARQUIVO...\n"
    "Carrega e critica cada arquivo de remessa, como o programa faz com F8 e F10, e grava o relatório de\n"
    "crítica ao lado do arquivo quando algum registro tem falha.\n"
    "  --json      um objeto JSON por arquivo, uma linha cada\n"
    "  --celulas   com --json: depois do objeto do arquivo, uma linha por registro com os 22 textos de célula\n"
    "  --listagem SAIDA.pdf     grava a listagem dos estudantes válidos em PDF (um só arquivo de remessa)\n"
    "  --folha-rosto SAIDA.pdf  grava a folha de rosto em PDF (um só arquivo de remessa)\n"
    "  --jobs N    ocupa até N processadores (1 a 1024): critica vários arquivos ao mesmo tempo (padrão: o\n"
    "              número de processadores); a saída sai na ordem dos arquivos\n"
    "  --csv SAIDA.csv          grava as falhas em CSV, uma linha por célula com falha (um só arquivo de\n"
    "                           remessa); com uma PASTA existente, um arquivo FALHAS_<nome da remessa>.csv\n"
    "                           por arquivo de remessa; com -, na saída padrão (um só arquivo de remessa; o\n"
    "                           resumo vai então para a saída de erros)\n"
    "  --help      esta ajuda\n"
    "  --version   a versão\n"
    "Saída: 0 sem falhas; 1 algum arquivo com registros com falha; 2 algum arquivo recusado ou ausente, ou\n"
    "nenhum aluno para a listagem; 3 algum relatório, PDF ou CSV não pôde ser gravado; 64 uso incorreto; 74 a\n"
    "saída não pôde ser escrita.\n";

// Where the parser meets what ends the reading: the first help or version request and the
// first argument it cannot take (an unknown option, a value after an option that takes none, an
// option whose value is missing); args.size() for none. Read in order, as they are met, so
// "--help --xml" shows the help and "--xml --help" is a mistake.
struct Marcos
{
    qsizetype ajuda;
    qsizetype versao;
    qsizetype invalido;
};

Marcos marcos(const QList<QByteArray> &args)
{
    const qsizetype n = args.size();
    Marcos m{n, n, n};
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArray &a = args[i];
        if (a == "--")
            break;
        if (!a.startsWith('-') || a == "-" || a == "--json" || a == "--celulas")
            continue;
        if (a == "-h" || a == "--help") {
            m.ajuda = qMin(m.ajuda, i);
            continue;
        }
        if (a == "--version") {
            m.versao = qMin(m.versao, i);
            continue;
        }
        const QByteArray nome = a.left(a.indexOf('=') < 0 ? a.size() : a.indexOf('='));
        if (nome == "--listagem" || nome == "--folha-rosto" || nome == "--csv" || nome == "--jobs") {
            if (nome.size() < a.size())
                continue; // --csv=SAIDA.csv
            if (i + 1 < n) {
                ++i;
                continue;
            }
        }
        m.invalido = i;
        break;
    }
    return m;
}

enum class Pedido { Critica, Ajuda, Versao, Uso };

// More jobs than this would only be threads waiting for processors and open files.
constexpr int kMaxJobs = 1024;

// A file name given to an option: refused when its bytes are not UTF-8, like a submission's.
bool nomeDeSaida(const QString &latin1, const char *tipo, QString &nome, std::FILE *err)
{
    const Argumento a = argumento(latin1.toLatin1());
    if (a.perdeBytes) {
        escreveLinha(err, QStringLiteral("O nome %1 não é UTF-8 válido; escolha outro nome para o %2.")
                              .arg(a.caminho, QString::fromLatin1(tipo)));
        return false;
    }
    nome = a.caminho;
    return true;
}

// The options through QCommandLineParser. The arguments go in as Latin-1, one character per
// byte, so that every file name comes back as the exact bytes given; only the option names,
// which are ASCII, are compared.
Pedido analisa(const QList<QByteArray> &args, Opcoes &opcoes, std::FILE *err)
{
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption celulas(QStringLiteral("celulas"));
    const QCommandLineOption listagem(QStringLiteral("listagem"), QString(), QStringLiteral("SAIDA.pdf"));
    const QCommandLineOption folhaRosto(QStringLiteral("folha-rosto"), QString(), QStringLiteral("SAIDA.pdf"));
    const QCommandLineOption csv(QStringLiteral("csv"), QString(), QStringLiteral("SAIDA.csv"));
    const QCommandLineOption jobs(QStringLiteral("jobs"), QString(), QStringLiteral("N"));
    const QCommandLineOption ajuda(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versao(QStringLiteral("version"));
    parser.addOptions({json, celulas, listagem, folhaRosto, csv, jobs, ajuda, versao});
    QStringList lista{QStringLiteral("cartelix-critica-cli")};
    for (const QByteArray &arg : args)
        lista.append(QString::fromLatin1(arg));
    const bool lido = parser.parse(lista);

    const Marcos m = marcos(args);
    const qsizetype fim = lido ? args.size() : m.invalido;
    if (qMin(m.ajuda, m.versao) < fim)
        return m.ajuda < m.versao ? Pedido::Ajuda : Pedido::Versao;
    if (!lido) {
        const QString qual = m.invalido < args.size() ? argumento(args[m.invalido]).caminho
                                                      : parser.unknownOptionNames().value(0);
        escreveLinha(err, QStringLiteral("Opção desconhecida: ") + qual);
        std::fputs(kUso, err);
        return Pedido::Uso;
    }

    for (const QString &arquivo : parser.positionalArguments())
        opcoes.arquivos.append(argumento(arquivo.toLatin1()));
    opcoes.json = parser.isSet(json);
    opcoes.celulas = parser.isSet(celulas);
    if ((parser.isSet(listagem) && !nomeDeSaida(parser.value(listagem), "PDF", opcoes.listagem, err)) ||
        (parser.isSet(folhaRosto) && !nomeDeSaida(parser.value(folhaRosto), "PDF", opcoes.folhaRosto, err)) ||
        (parser.isSet(csv) && !nomeDeSaida(parser.value(csv), "CSV", opcoes.csv, err)))
        return Pedido::Uso;
    if (parser.isSet(jobs)) {
        // Digits only, in range: "+4", " 4", "4.0" or a number past the limit are mistakes, never
        // read as something else.
        const QString valor = parser.value(jobs);
        bool ok = !valor.isEmpty() && valor.size() <= 9 &&
                  std::all_of(valor.begin(), valor.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        opcoes.jobs = ok ? valor.toInt(&ok) : 0;
        if (!ok || opcoes.jobs < 1 || opcoes.jobs > kMaxJobs) {
            escreveLinha(err,
                         QStringLiteral("--jobs pede um número inteiro de 1 a %1, não %2.").arg(kMaxJobs).arg(valor));
            std::fputs(kUso, err);
            return Pedido::Uso;
        }
    }
    if (opcoes.arquivos.isEmpty() || (opcoes.celulas && !opcoes.json) ||
        (opcoes.exporta() && opcoes.arquivos.size() > 1)) {
        std::fputs(kUso, err);
        return Pedido::Uso;
    }
    return Pedido::Critica;
}

// --csv: standard output takes one submission; several need a folder.
bool csvValido(Opcoes &opcoes, std::FILE *err)
{
    if (opcoes.csv.isEmpty())
        return true;
    const auto recusa = [err](const QString &motivo) {
        escreveLinha(err, motivo);
        std::fputs(kUso, err);
        return false;
    };
    if (opcoes.csvNaSaida())
        return opcoes.arquivos.size() == 1 ||
               recusa(QStringLiteral("--csv - grava na saída padrão e vale com um só arquivo de remessa."));
    opcoes.csvNaPasta = QFileInfo(opcoes.csv).isDir();
    if (!opcoes.csvNaPasta && opcoes.arquivos.size() > 1)
        return recusa(QStringLiteral("Com vários arquivos de remessa, --csv deve indicar uma pasta existente: %1")
                          .arg(opcoes.csv));
    return true;
}

// Before anything is written: no output of the run may replace a file it reads nor another of
// its outputs (see ArquivosDaExecucao).
bool saidasValidas(Opcoes &opcoes, std::FILE *err)
{
    ArquivosDaExecucao &arquivos = opcoes.arquivosDaExecucao;
    QString choque;
    for (const Argumento &arquivo : opcoes.arquivos) {
        if (!arquivo.perdeBytes && choque.isEmpty()) // such a name is refused unopened, nothing written
            choque = arquivos.entrada(arquivo.caminho);
    }
    if (choque.isEmpty() && !opcoes.listagem.isEmpty())
        choque = arquivos.saida(opcoes.listagem, QStringLiteral("--listagem"));
    if (choque.isEmpty() && !opcoes.folhaRosto.isEmpty())
        choque = arquivos.saida(opcoes.folhaRosto, QStringLiteral("--folha-rosto"));
    if (!opcoes.csv.isEmpty() && !opcoes.csvNaSaida()) {
        for (const Argumento &arquivo : opcoes.arquivos) {
            if (arquivo.perdeBytes || !choque.isEmpty())
                continue;
            const QString opcao =
                opcoes.csvNaPasta
                    ? QStringLiteral("--csv (falhas de %1)").arg(PathText::absoluteAsGiven(arquivo.caminho))
                    : QStringLiteral("--csv");
            choque = arquivos.saida(csvDe(opcoes, arquivo.caminho), opcao);
        }
    }
    if (choque.isEmpty())
        choque = arquivos.conclui();
    if (choque.isEmpty())
        return true;
    escreveLinha(err, choque + QStringLiteral(" Nada foi gravado."));
    std::fputs(kUso, err);
    return false;
}

} // namespace

namespace Lote {

void aoComecarArquivoParaTestes(std::function<void(const QString &)> gancho)
{
    g_aoComecarArquivo = std::move(gancho);
}

int executa(const QStringList &args, std::FILE *out, std::FILE *err)
{
    QList<QByteArray> bytes;
    for (const QString &arg : args)
        bytes.append(QFile::encodeName(arg));
    return executa(bytes, out, err);
}

int executa(const QList<QByteArray> &args, std::FILE *out, std::FILE *err)
{
    Fluxo saida(out);
    // What went to out only counts once it arrived: a full device is a failure, never a success.
    const auto termina = [&](int status) {
        if (saida.concluida())
            return status;
        escreveLinha(err, QStringLiteral("Não foi possível escrever a saída: ") + saida.motivo());
        return int(SaidaFalhou);
    };
    Opcoes opcoes;
    switch (analisa(args, opcoes, err)) {
    case Pedido::Ajuda:
        saida.escreve(kUso);
        return termina(SemFalhas);
    case Pedido::Versao:
        saida.escreve("cartelix-critica-cli " CARTELIX_VERSION_TEXT "\n");
        return termina(SemFalhas);
    case Pedido::Uso:
        return UsoIncorreto;
    case Pedido::Critica:
        break;
    }
    if (!csvValido(opcoes, err) || !saidasValidas(opcoes, err))
        return UsoIncorreto;
    // With the faults table on the standard output, the summary goes to the error stream.
    Fluxo erros(err);
    Fluxo &resumo = opcoes.csvNaSaida() ? erros : saida;
    Fluxo *csv = opcoes.csvNaSaida() ? &saida : nullptr;
    return termina(processaTodos(opcoes, resumo, csv, err));
}

} // namespace Lote
