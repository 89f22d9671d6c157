#include "Lote.h"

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
#include <QSet>

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <thread>
#include <vector>
#include <string>
#include <string_view>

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

// Control characters of a name or a school code would reach the terminal raw: written as \xNN.
QString semControles(const QString &texto)
{
    QString limpo;
    limpo.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            limpo += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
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
};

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
    QString t = r.arquivo + u'\n';
    if (r.ausente || r.recusado)
        t += QStringLiteral("  Arquivo recusado: ") + r.mensagem + u'\n';
    if (!r.detalhe.isEmpty())
        t += QStringLiteral("  Detalhe: ") + r.detalhe + u'\n';
    if (!r.ausente) {
        t += QStringLiteral("  Total de registros.: %1\n").arg(r.estado.QtdRegistros);
        t += QStringLiteral("  Estudantes OK....: %1\n").arg(r.estado.QtdValidos);
        t += QStringLiteral("  Estudantes Não OK: %1\n").arg(r.estado.QtdRegistros - r.estado.QtdValidos);
        t += QStringLiteral("  Assinatura.......: ") + r.estado.digital_signature + u'\n';
    }
    if (!r.relatorio.isEmpty())
        t += QStringLiteral("  Relatório de crítica: ") + r.relatorio + u'\n';
    else if (!r.erroRelatorio.isEmpty())
        t += QStringLiteral("  ") + r.erroRelatorio + u'\n';
    else if (!r.ausente && !r.recusado)
        t += QStringLiteral("  Nenhuma falha encontrada: nenhum relatório de crítica foi gravado.\n");
    if (!r.csv.isEmpty())
        t += QStringLiteral("  Falhas em CSV: ") + r.csv + u'\n';
    else if (!r.erroCsv.isEmpty())
        t += QStringLiteral("  ") + r.erroCsv + u'\n';
    // Line by line, so that a newline inside a name is escaped and the layout kept.
    const QStringList linhas = t.split(u'\n');
    for (qsizetype i = 0; i + 1 < linhas.size(); ++i) {
        escreveTexto(out, linhas[i]);
        out.escreve("\n");
    }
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
            // The rows could not be held back: the table on out is incomplete.
            escreveLinha(err, QStringLiteral("Não foi possível guardar a saída num arquivo temporário: ") +
                                  m_spool.errorString());
            out->falhou(EIO);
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
        break;
    case TResultadoCarga::Situacao::Carregado: {
        const QString nome = NomeRelatorioCritica(r.arquivo, r.estado.Str_CodEsc);
        if (relatorio.concluir(nome, r.estado.QtdRegistros, r.estado.QtdValidos))
            r.relatorio = nome;
        r.erroRelatorio = relatorio.erro();
        r.status = relatorio.falhou() ? Lote::RelatorioFalhou
                   : relatorio.registrosComErro() > 0 ? Lote::ComFalhas
                                                       : Lote::SemFalhas;
        if (relatorio.falhou())
            escreveLinha(err, r.erroRelatorio);
        if (opcoes.exporta())
            r.status = qMax(r.status, exporta(opcoes, cds_dados, r, err));
        r.status = qMax(r.status, csv.conclui(r, csvOut, err));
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
            escreveLinha(err, QStringLiteral("Não foi possível guardar a saída num arquivo temporário: ") +
                                  spool->errorString());
            out.falhou(EIO);
        }
    }
}

int processa(const Argumento &arquivo, const Opcoes &opcoes, Fluxo &out, Fluxo *csvOut, std::FILE *err)
{
    Resultado r;
    // Absolute, but never cleaned: "link/../f.txt" is not "f.txt".
    r.arquivo = PathText::absoluteAsGiven(arquivo.caminho);
    r.pediuCsv = !opcoes.csv.isEmpty() && !opcoes.csvNaSaida();
    if (arquivo.perdeBytes) {
        r.recusado = true;
        r.mensagem = QStringLiteral("O nome do arquivo %1 não é UTF-8 válido e não pode ser aberto sem perda; "
                                    "renomeie-o.")
                         .arg(r.arquivo);
        escreveLinha(err, r.mensagem);
        r.status = Lote::Recusado;
    } else {
        try {
            carregaECritica(r, opcoes, out, csvOut, err);
            out.descarrega();
            return r.status;
        } catch (const std::bad_alloc &) {
            // This file alone fails; its memory is back and the next file is checked.
            const QString caminho = r.arquivo;
            r = Resultado();
            r.arquivo = caminho;
            r.pediuCsv = !opcoes.csv.isEmpty() && !opcoes.csvNaSaida();
            r.recusado = true;
            r.mensagem = MensagemSemMemoria(r.arquivo);
            r.status = Lote::RelatorioFalhou;
            escreveLinha(err, r.mensagem);
        }
    }
    if (opcoes.json)
        imprimeJson(out, r, nullptr);
    else
        imprimeTexto(out, r);
    out.descarrega();
    return r.status;
}

// One file checked apart, its summary and its messages held in temporary files until its turn.
struct Parte
{
    std::FILE *out = nullptr;
    std::FILE *err = nullptr;
    int status = Lote::SemFalhas;
    bool saidaFalhou = false;
    Parte() = default;
    Parte(const Parte &) = delete;
    Parte &operator=(const Parte &) = delete;
    ~Parte() { fecha(); }
    void fecha()
    {
        for (std::FILE **f : {&out, &err}) {
            if (*f)
                std::fclose(*f);
            *f = nullptr;
        }
    }
};

// The held-back bytes of f go to the summary or the messages; false when f could not be read.
bool copia(std::FILE *f, const std::function<void(std::string_view)> &escreve)
{
    std::rewind(f);
    char buffer[65536];
    std::size_t lidos = 0;
    while ((lidos = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        escreve(std::string_view(buffer, lidos));
    return !std::ferror(f);
}

// Every file, several at once with --jobs, each still one pass; the outputs in the order given
// and the highest status.
int processaTodos(const Opcoes &opcoes, Fluxo &saida, Fluxo *csvOut, std::FILE *err)
{
    int status = Lote::SemFalhas;
    if (opcoes.jobs <= 1 || opcoes.arquivos.size() <= 1) {
        for (const Argumento &arquivo : opcoes.arquivos)
            status = qMax(status, processa(arquivo, opcoes, saida, csvOut, err));
        return status;
    }
    std::vector<Parte> partes(std::size_t(opcoes.arquivos.size()));
    const auto checa = [&](int i) {
        Parte &p = partes[std::size_t(i)];
        p.out = std::tmpfile();
        p.err = p.out ? std::tmpfile() : nullptr;
        if (!p.err) {
            p.saidaFalhou = true;
            return;
        }
        Fluxo fluxo(p.out);
        // The faults table on the standard output takes a single file, so never comes here.
        p.status = processa(opcoes.arquivos[i], opcoes, fluxo, nullptr, p.err);
        p.saidaFalhou = !fluxo.concluida() || std::fflush(p.err) != 0;
    };
    const auto entrega = [&](int i) {
        Parte &p = partes[std::size_t(i)];
        bool lida = !p.saidaFalhou;
        if (lida) {
            lida = copia(p.err, [err](std::string_view b) { std::fwrite(b.data(), 1, b.size(), err); });
            lida = copia(p.out, [&saida](std::string_view b) { saida.escreve(b); }) && lida;
        }
        if (!lida) {
            escreveLinha(err, QStringLiteral("Não foi possível guardar a saída num arquivo temporário: ") +
                                  QString::fromLocal8Bit(std::strerror(errno)));
            saida.falhou(EIO);
        }
        status = qMax(status, p.status);
        p.fecha(); // its temporary files closed now, not at the end
    };
    runOrdered(int(opcoes.arquivos.size()), opcoes.jobs, checa, entrega);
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
    "  --jobs N    ocupa até N processadores: critica vários arquivos ao mesmo tempo (padrão: o número de\n"
    "              processadores); a saída sai na ordem dos arquivos\n"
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
        bool ok = false;
        opcoes.jobs = parser.value(jobs).toInt(&ok);
        if (!ok || opcoes.jobs < 1) {
            escreveLinha(err, QStringLiteral("--jobs pede um número inteiro a partir de 1."));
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

// --csv: standard output takes one submission; several need a folder, in which no two tables
// may share a name; no table may land on a submission.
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
    QSet<QString> destinos;
    for (const Argumento &arquivo : opcoes.arquivos) {
        if (arquivo.perdeBytes)
            continue;
        const QString destino = csvDe(opcoes, arquivo.caminho);
        const QFileInfo info(destino);
        const QString chave = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
        if (destinos.contains(chave))
            return recusa(QStringLiteral("Dois arquivos de remessa gravariam as falhas no mesmo arquivo %1.")
                              .arg(destino));
        destinos.insert(chave);
    }
    for (const Argumento &arquivo : opcoes.arquivos) {
        const QFileInfo info(arquivo.caminho);
        if (!arquivo.perdeBytes && info.exists() && destinos.contains(info.canonicalFilePath()))
            return recusa(QStringLiteral("O CSV de falhas seria gravado sobre o arquivo de remessa %1.")
                              .arg(arquivo.caminho));
    }
    return true;
}

} // namespace

namespace Lote {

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
    if (!csvValido(opcoes, err))
        return UsoIncorreto;
    // With the faults table on the standard output, the summary goes to the error stream.
    Fluxo erros(err);
    Fluxo &resumo = opcoes.csvNaSaida() ? erros : saida;
    Fluxo *csv = opcoes.csvNaSaida() ? &saida : nullptr;
    return termina(processaTodos(opcoes, resumo, csv, err));
}

} // namespace Lote
