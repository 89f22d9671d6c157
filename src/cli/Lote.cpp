#include "Lote.h"

#include "JsonSaida.h"
#include "OrderedJobs.h"
#include "Spool.h"

#include "CartelixVersion.h"
#include "critique/CellText.h"
#include "critique/RelatorioCritica.h"
#include "pipeline/CargaRemessa.h"
#include "reports/RelatoriosRemessa.h"
#include "submission/CdsDados.h"
#include "submission/Registros.h"
#include "support/SisException.h"

#include "support/PathText.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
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
    QList<Argumento> arquivos;
    int jobs = int(std::thread::hardware_concurrency()) > 0 ? int(std::thread::hardware_concurrency()) : 1;
    // N jobs keep at most N processors busy: a file hashes on a helper thread only when every file
    // checked at once can have one (a single file with the default); otherwise files side by side
    // fill the processors better.
    TCalculoAssinatura assinatura() const
    {
        return jobs >= 2 * arquivos.size() ? TCalculoAssinatura::Paralelo : TCalculoAssinatura::Sequencial;
    }
    bool exporta() const { return !listagem.isEmpty() || !folhaRosto.isEmpty(); }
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

    void registroCarregado(TNodeEstudante &registro, bool valido) override
    {
        ++m_linha;
        if (m_relatorio.adicionar(registro) && m_listar) {
            m_linhasComErro.append((m_temErro ? "," : "") + numero(m_linha));
            m_temErro = true;
        }
        if (m_celulas)
            guardaCelulas(registro, valido);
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
    TEstadoRemessa estado;
    QString relatorio;      // path of the written report
    QString erroRelatorio;  // the report could not be written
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
    int status = Lote::SemFalhas;
    const std::pair<TTipoRelatorio, QString> pedidos[] = {{TTipoRelatorio::Listagem, opcoes.listagem},
                                                          {TTipoRelatorio::FolhaRosto, opcoes.folhaRosto}};
    for (const auto &[tipo, saida] : pedidos) {
        if (saida.isEmpty())
            continue;
        QString erro;
        try {
            erro = ExportaRelatorioPdf(tipo, cds_dados, r.estado.digital_signature, r.arquivo, saida);
        } catch (const ESisErro &e) {
            erro = e.mensagem();
        }
        if (!erro.isEmpty()) {
            escreveLinha(err, erro);
            status = Lote::RelatorioFalhou;
        }
    }
    return status;
}

// Loads and judges one file, then writes its summary; the report's temporary file lives only here.
void carregaECritica(Resultado &r, const Opcoes &opcoes, Fluxo &out, std::FILE *err)
{
    // The report goes beside the file that was opened: the folder of the path as given.
    TRelatorioCritica relatorio(PathText::folderAsGiven(r.arquivo));
    TCdsDados cds_dados;
    DestinoLote destino(relatorio, opcoes.json, opcoes.celulas, opcoes.exporta() ? &cds_dados : nullptr, r.estado);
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

int processa(const Argumento &arquivo, const Opcoes &opcoes, Fluxo &out, std::FILE *err)
{
    Resultado r;
    // Absolute, but never cleaned: "link/../f.txt" is not "f.txt".
    r.arquivo = PathText::absoluteAsGiven(arquivo.caminho);
    if (arquivo.perdeBytes) {
        r.recusado = true;
        r.mensagem = QStringLiteral("O nome do arquivo %1 não é UTF-8 válido e não pode ser aberto sem perda; "
                                    "renomeie-o.")
                         .arg(r.arquivo);
        escreveLinha(err, r.mensagem);
        r.status = Lote::Recusado;
    } else {
        try {
            carregaECritica(r, opcoes, out, err);
            out.descarrega();
            return r.status;
        } catch (const std::bad_alloc &) {
            // This file alone fails; its memory is back and the next file is checked.
            const QString caminho = r.arquivo;
            r = Resultado();
            r.arquivo = caminho;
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
int processaTodos(const Opcoes &opcoes, Fluxo &saida, std::FILE *err)
{
    int status = Lote::SemFalhas;
    if (opcoes.jobs <= 1 || opcoes.arquivos.size() <= 1) {
        for (const Argumento &arquivo : opcoes.arquivos)
            status = qMax(status, processa(arquivo, opcoes, saida, err));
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
        p.status = processa(opcoes.arquivos[i], opcoes, fluxo, p.err);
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
    "       ARQUIVO...\n"
    "Carrega e critica cada arquivo de remessa, como o programa faz com F8 e F10, e grava o relatório de\n"
    "crítica ao lado do arquivo quando algum registro tem falha.\n"
    "  --json      um objeto JSON por arquivo, uma linha cada\n"
    "  --celulas   com --json: depois do objeto do arquivo, uma linha por registro com os 22 textos de célula\n"
    "  --listagem SAIDA.pdf     grava a listagem dos estudantes válidos em PDF (um só arquivo de remessa)\n"
    "  --folha-rosto SAIDA.pdf  grava a folha de rosto em PDF (um só arquivo de remessa)\n"
    "  --jobs N    ocupa até N processadores: critica vários arquivos ao mesmo tempo (padrão: o número de\n"
    "              processadores); a saída sai na ordem dos arquivos\n"
    "  --help      esta ajuda\n"
    "  --version   a versão\n"
    "Saída: 0 sem falhas; 1 algum arquivo com registros com falha; 2 algum arquivo recusado ou ausente, ou\n"
    "nenhum aluno para a listagem; 3 algum relatório ou PDF não pôde ser gravado; 64 uso incorreto; 74 a\n"
    "saída não pôde ser escrita.\n";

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
    bool fimDasOpcoes = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray &arg = args[i];
        if (fimDasOpcoes || !arg.startsWith('-') || arg == "-") {
            opcoes.arquivos.append(argumento(arg));
        } else if ((arg == "--listagem" || arg == "--folha-rosto") && i + 1 < args.size()) {
            const Argumento pdf = argumento(args[++i]);
            if (pdf.perdeBytes) {
                escreveLinha(err, QStringLiteral("O nome %1 não é UTF-8 válido; escolha outro nome para o PDF.")
                                      .arg(pdf.caminho));
                return UsoIncorreto;
            }
            (arg == "--listagem" ? opcoes.listagem : opcoes.folhaRosto) = pdf.caminho;
        } else if (arg == "--jobs" && i + 1 < args.size()) {
            bool ok = false;
            opcoes.jobs = args[++i].toInt(&ok);
            if (!ok || opcoes.jobs < 1) {
                escreveLinha(err, QStringLiteral("--jobs pede um número inteiro a partir de 1."));
                return UsoIncorreto;
            }
        } else if (arg == "--") {
            fimDasOpcoes = true;
        } else if (arg == "--json") {
            opcoes.json = true;
        } else if (arg == "--celulas") {
            opcoes.celulas = true;
        } else if (arg == "--help" || arg == "-h") {
            saida.escreve(kUso);
            return termina(SemFalhas);
        } else if (arg == "--version") {
            saida.escreve("cartelix-critica-cli " CARTELIX_VERSION_TEXT "\n");
            return termina(SemFalhas);
        } else {
            escreveLinha(err, QStringLiteral("Opção desconhecida: ") + argumento(arg).caminho);
            std::fputs(kUso, err);
            return UsoIncorreto;
        }
    }
    if (opcoes.arquivos.isEmpty() || (opcoes.celulas && !opcoes.json) ||
        (opcoes.exporta() && opcoes.arquivos.size() > 1)) {
        std::fputs(kUso, err);
        return UsoIncorreto;
    }
    return termina(processaTodos(opcoes, saida, err));
}

} // namespace Lote
