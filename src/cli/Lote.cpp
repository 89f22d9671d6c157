#include "Lote.h"

#include "JsonSaida.h"

#include "CartelixVersion.h"
#include "critique/CellText.h"
#include "critique/RelatorioCritica.h"
#include "pipeline/CargaRemessa.h"
#include "submission/Registros.h"

#include "support/PathText.h"

#include <QFile>

#include <string>
#include <vector>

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
    QList<Argumento> arquivos;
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

// Receives the records of one load: judges each for the report and keeps only what the
// outputs need (the faulty line numbers; the records themselves only for --celulas).
class DestinoLote final : public TDestinoCarga
{
public:
    DestinoLote(TRelatorioCritica &relatorio, bool listarLinhas, bool guardarRegistros)
        : m_relatorio(relatorio), m_listar(listarLinhas), m_guardar(guardarRegistros)
    {
    }

    TNodeEstudante &novoRegistro() override
    {
        if (m_guardar)
            return m_registros.adicionar();
        // Reused: the reader sets every field; only the duplicate flag is left alone for a blank CPF.
        m_atual.boo_cpf_duplicado = false;
        return m_atual;
    }

    void registroCarregado(TNodeEstudante &registro, bool valido) override
    {
        ++m_linha;
        if (m_relatorio.adicionar(registro) && m_listar)
            m_linhasComErro.push_back(m_linha);
        if (m_guardar)
            m_validos.push_back(valido);
    }

    void cargaDesfeita() override
    {
        m_relatorio.descartar();
        m_linhasComErro.clear();
        m_registros.clear();
        m_validos.clear();
        m_linha = 0;
    }

    const std::vector<std::int64_t> &linhasComErro() const { return m_linhasComErro; }
    const TRegistros &registros() const { return m_registros; }
    const std::vector<bool> &validos() const { return m_validos; }

private:
    TRelatorioCritica &m_relatorio;
    bool m_listar; // the faulty line numbers are only printed in JSON
    bool m_guardar;
    TNodeEstudante m_atual;
    TRegistros m_registros;
    std::vector<bool> m_validos;
    std::vector<std::int64_t> m_linhasComErro;
    std::int64_t m_linha = 0;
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
    bool impresso = false;  // its JSON went out with the cells
};

void escreve(std::FILE *f, const std::string &texto) { std::fwrite(texto.data(), 1, texto.size(), f); }
void escreve(std::FILE *f, const QString &texto) { escreve(f, texto.toStdString()); }

std::string numero(std::int64_t n) { return std::to_string(n); }

void jsonTextoOuNulo(std::string &out, const QString &texto)
{
    if (texto.isEmpty())
        out += "null";
    else
        Json::appendString(out, texto);
}

void imprimeJson(std::FILE *out, const Resultado &r, const std::vector<std::int64_t> &linhasComErro)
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
    for (std::size_t i = 0; i < linhasComErro.size(); ++i) {
        if (i > 0)
            j.push_back(',');
        j += numero(linhasComErro[i]);
        if (j.size() > 64 * 1024) { // a file of blank lines lists millions of them
            escreve(out, j);
            j.clear();
        }
    }
    j += "]}\n";
    escreve(out, j);
}

void imprimeCelulas(std::FILE *out, const DestinoLote &destino)
{
    std::string j;
    TCellText buffer;
    for (std::size_t i = 0; i < destino.registros().size(); ++i) {
        j += "{\"linha\":" + numero(std::int64_t(i) + 1) + ",\"valido\":";
        j += destino.validos()[i] ? "true" : "false";
        j += ",\"celulas\":[";
        for (const Coluna coluna : kTodasColunas) {
            if (coluna != Coluna::Escola)
                j.push_back(',');
            Json::appendWin1252String(j, Texto_Celula(destino.registros()[i], coluna, buffer));
        }
        j += "]}\n";
        if (j.size() > 64 * 1024) {
            escreve(out, j);
            j.clear();
        }
    }
    escreve(out, j);
}

void imprimeTexto(std::FILE *out, const Resultado &r)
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
    escreve(out, t);
}

// Loads and judges one file; the records and the report's temporary file live only here.
void carregaECritica(Resultado &r, const Opcoes &opcoes, std::vector<std::int64_t> &linhasComErro,
                     std::FILE *out, std::FILE *err)
{
    // The report goes beside the file that was opened: the folder of the path as given.
    TRelatorioCritica relatorio(PathText::folderAsGiven(r.arquivo));
    DestinoLote destino(relatorio, opcoes.json, opcoes.celulas);
    const TResultadoCarga carga = Carrega_Remessa(r.arquivo, r.estado, destino);
    switch (carga.situacao) {
    case TResultadoCarga::Situacao::ArquivoAusente:
        r.ausente = true;
        r.mensagem = QStringLiteral("Arquivo não encontrado: ") + r.arquivo;
        escreve(err, r.mensagem + u'\n');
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
            escreve(err, r.erroRelatorio + u'\n');
        break;
    }
    }
    if (opcoes.json && opcoes.celulas) {
        imprimeJson(out, r, destino.linhasComErro());
        imprimeCelulas(out, destino);
        r.impresso = true;
    }
    linhasComErro = destino.linhasComErro();
}

int processa(const Argumento &arquivo, const Opcoes &opcoes, std::FILE *out, std::FILE *err)
{
    Resultado r;
    // Absolute, but never cleaned: "link/../f.txt" is not "f.txt".
    r.arquivo = PathText::absoluteAsGiven(arquivo.caminho);
    std::vector<std::int64_t> linhasComErro;
    if (arquivo.perdeBytes) {
        r.recusado = true;
        r.mensagem = QStringLiteral("O nome do arquivo %1 não é UTF-8 válido e não pode ser aberto sem perda; "
                                    "renomeie-o.")
                         .arg(r.arquivo);
        escreve(err, r.mensagem + u'\n');
        r.status = Lote::Recusado;
    } else {
        try {
            carregaECritica(r, opcoes, linhasComErro, out, err);
        } catch (const std::bad_alloc &) {
            // This file alone fails; its memory is back and the next file is checked.
            const QString arquivoTexto = r.arquivo;
            r = Resultado();
            r.arquivo = arquivoTexto;
            r.recusado = true;
            r.mensagem = MensagemSemMemoria(r.arquivo);
            r.status = Lote::RelatorioFalhou;
            linhasComErro.clear();
            escreve(err, r.mensagem + u'\n');
        }
    }
    if (opcoes.json) {
        if (!r.impresso)
            imprimeJson(out, r, linhasComErro);
    } else {
        imprimeTexto(out, r);
    }
    std::fflush(out);
    return r.status;
}

const char *const kUso =
    "uso: cartelix-critica-cli [--json] [--celulas] ARQUIVO...\n"
    "Carrega e critica cada arquivo de remessa, como o programa faz com F8 e F10, e grava o relatório de\n"
    "crítica ao lado do arquivo quando algum registro tem falha.\n"
    "  --json      um objeto JSON por arquivo, uma linha cada\n"
    "  --celulas   com --json: depois do objeto do arquivo, uma linha por registro com os 22 textos de célula\n"
    "  --help      esta ajuda\n"
    "  --version   a versão\n"
    "Saída: 0 sem falhas; 1 algum arquivo com registros com falha; 2 algum arquivo recusado ou ausente;\n"
    "3 algum relatório não pôde ser gravado; 64 uso incorreto; 74 a saída não pôde ser escrita.\n";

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
    Opcoes opcoes;
    bool fimDasOpcoes = false;
    for (const QByteArray &arg : args) {
        if (fimDasOpcoes || !arg.startsWith('-') || arg == "-") {
            opcoes.arquivos.append(argumento(arg));
        } else if (arg == "--") {
            fimDasOpcoes = true;
        } else if (arg == "--json") {
            opcoes.json = true;
        } else if (arg == "--celulas") {
            opcoes.celulas = true;
        } else if (arg == "--help" || arg == "-h") {
            escreve(out, QString::fromUtf8(kUso));
            return SemFalhas;
        } else if (arg == "--version") {
            escreve(out, QStringLiteral("cartelix-critica-cli " CARTELIX_VERSION_TEXT "\n"));
            return SemFalhas;
        } else {
            escreve(err, QStringLiteral("Opção desconhecida: ") + argumento(arg).caminho + u'\n' + QString::fromUtf8(kUso));
            return UsoIncorreto;
        }
    }
    if (opcoes.arquivos.isEmpty() || (opcoes.celulas && !opcoes.json)) {
        escreve(err, QString::fromUtf8(kUso));
        return UsoIncorreto;
    }
    int status = SemFalhas;
    for (const Argumento &arquivo : opcoes.arquivos)
        status = qMax(status, processa(arquivo, opcoes, out, err));
    // Output that did not arrive (a full disk, a closed pipe) is a failure, never a success.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        escreve(err, QStringLiteral("Não foi possível escrever a saída.\n"));
        return SaidaFalhou;
    }
    return status;
}

} // namespace Lote
