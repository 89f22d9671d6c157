/*
 * Writes the faults table. TEscritorCsvFalhas turns each faulty record into one CSV row per marked
 * cell and holds the bytes in m_pendente. It hands them to its TSaidaCsv once 64 KiB pile up, and
 * again at concluir. TArquivoCsvFalhas points that output at a temporary AtomicFile in the
 * target's folder and commits it only when every write went through. campoCsv is the field
 * encoder, also used by the changes table.
 */
#include "CsvFalhas.h"

#include "support/PathText.h"
#include "support/Txt.h"
#include "support/Win1252.h"

#include <QFileInfo>

#include <charconv>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kCabecalho = "linha;escola;nome;campo;colunas;codigo;descricao;valor\r\n";
constexpr std::size_t kLimiteBuffer = 64 * 1024;

std::string numero(std::int64_t valor)
{
    char digitos[24];
    // 24 bytes hold any int64 in decimal (at most 20 characters with the sign), so to_chars cannot
    // run out of room.
    const auto fim = std::to_chars(digitos, digitos + sizeof digitos, valor).ptr;
    return std::string(digitos, fim);
}

// Record texts are Windows-1252; the table is UTF-8.
std::string utf8(std::string_view win1252)
{
    return Win1252::toUnicode(win1252).toStdString();
}

std::string colunas(Coluna coluna)
{
    // Positions are 1-based. first 215 with width 10 gives "215–224" (en dash), width 1 gives just
    // "215", and width 0 gives an empty text.
    const TPosicao p = definicao(coluna).posicao;
    if (p.width == 0)
        return {};
    if (p.width == 1)
        return numero(std::int64_t(p.first));
    return numero(std::int64_t(p.first)) + "\u2013" + numero(std::int64_t(p.first + p.width - 1));
}

std::string titulo(Coluna coluna)
{
    return tituloColuna(coluna).toStdString();
}

} // namespace

QString colunasDoCampo(Coluna coluna)
{
    return QString::fromStdString(colunas(coluna));
}

std::string_view descricaoCodigo(int codigo)
{
    // Codes out of range give an empty view.
    if (codigo < 0 || codigo >= kQtdCodigos)
        return {};
    std::string_view legenda = kCodigosErro[std::size_t(codigo)].legenda;
    const std::size_t traco = legenda.find(" - ");
    // The legend is cut after its first " - ", so a legend "7 - X" gives "X"; a legend without " -
    // " is returned whole. The view points into kCodigosErro.
    return traco == std::string_view::npos ? legenda : legenda.substr(traco + 3);
}

TEscritorCsvFalhas::TEscritorCsvFalhas(TSaidaCsv saida, const TContextoRegras &contexto)
    : m_saida(std::move(saida)), m_contexto(contexto)
{
}

void TEscritorCsvFalhas::comeca()
{
    // Runs once per writer. Both adicionar and concluir call it, so the mark and header lead the
    // bytes even when no record is faulty.
    if (m_comecou)
        return;
    m_comecou = true;
    m_pendente.append(kBom);
    m_pendente.append(kCabecalho);
}

// RFC 4180: a field holding the separator, a quote or a line end goes in quotes, its quotes doubled.
// A text that a spreadsheet would take for a formula (it starts with =, +, -, @, a tab or a CR)
// goes in quotes after an apostrophe, which the spreadsheet shows as text.
void campoCsv(std::string &saida, std::string_view utf8, bool ultimo, bool texto)
{
    // The formula test applies only to text cells: "=1+1" becomes "'=1+1" in quotes, while the
    // line number and code go out bare.
    const bool formula =
        texto && !utf8.empty() && std::string_view("=+-@\t\r").find(utf8.front()) != std::string_view::npos;
    // A field holding a separator, quote or line end is quoted with its quotes doubled: a"b
    // becomes "a""b".
    if (!formula && utf8.find_first_of(";\"\r\n") == std::string_view::npos) {
        saida.append(utf8);
    } else {
        saida.push_back('"');
        if (formula)
            saida.push_back('\'');
        for (const char c : utf8) {
            if (c == '"')
                saida.push_back('"');
            saida.push_back(c);
        }
        saida.push_back('"');
    }
    saida.append(ultimo ? std::string_view("\r\n") : std::string_view(";"));
}

void TEscritorCsvFalhas::campo(std::string_view utf8, bool ultimo, bool texto)
{
    campoCsv(m_pendente, utf8, ultimo, texto);
}

int TEscritorCsvFalhas::adicionar(std::int64_t linha, const TNodeEstudante &registro)
{
    comeca();
    if (!registroComErro(registro, m_contexto))
        return 0;
    const std::string numeroLinha = numero(linha);
    const std::string escola = utf8(Txt.AllTrim(registro.str_escola.view()));
    const std::string nome = utf8(Txt.AllTrim(registro.str_nome.view()));
    int linhas = 0;
    for (const Coluna coluna : kTodasColunas) {
        // m_celula is reused for every cell, and only cells that criticaCelula marks produce a
        // row.
        const TCelulaCriticada celula = criticaCelula(registro, coluna, m_celula, m_contexto);
        if (!celula.marcada())
            continue;
        // Each row has eight fields. Line and code are numbers, the rest are text cells, and the
        // value is the field's text trimmed and converted from Windows-1252.
        campo(numeroLinha);
        campo(escola, false, true);
        campo(nome, false, true);
        campo(titulo(coluna), false, true);
        campo(colunas(coluna), false, true);
        campo(numero(celula.code));
        campo(descricaoCodigo(celula.code), false, true);
        campo(utf8(Txt.AllTrim(definicao(coluna).valor(registro))), true, true);
        ++linhas;
    }
    m_linhas += linhas;
    // The buffer is flushed only between records, which keeps each record's rows together and
    // holds the buffer near 64 KiB plus one record's rows.
    if (m_pendente.size() >= kLimiteBuffer)
        descarrega();
    return linhas;
}

void TEscritorCsvFalhas::descarrega()
{
    // After the first failed write nothing more is sent. The buffer is still cleared so memory
    // stays bounded, and the failure is kept for concluir.
    if (!m_falhou && !m_pendente.empty() && !m_saida(m_pendente))
        m_falhou = true;
    m_pendente.clear();
}

bool TEscritorCsvFalhas::concluir()
{
    comeca();
    descarrega();
    return !m_falhou;
}

TArquivoCsvFalhas::TArquivoCsvFalhas(QString caminho, const TContextoRegras &contexto)
    : m_caminho(std::move(caminho)), m_arquivo(PathText::folderAsGiven(m_caminho), QStringLiteral(".falhas_XXXXXX.tmp")),
      m_escritor([this](std::string_view bytes) { return m_arquivo.write(bytes); }, contexto)
{
}

bool TArquivoCsvFalhas::abre()
{
    if (m_arquivo.open())
        return true;
    m_erro = QStringLiteral("Não foi possível gravar o arquivo de falhas %1: %2").arg(m_caminho, m_arquivo.errorString());
    return false;
}

bool TArquivoCsvFalhas::concluir()
{
    // Reached when abre never succeeded but left no error, so a generic message is set.
    if (!m_arquivo.isOpen() && m_erro.isEmpty())
        m_erro = QStringLiteral("Não foi possível gravar o arquivo de falhas %1.").arg(m_caminho);
    if (!m_erro.isEmpty())
        return false;
    // The writer flushes first, and a failed write short-circuits the commit. The temporary file
    // is then discarded, so the target stays as it was.
    if (m_escritor.concluir() && m_arquivo.commit(m_caminho))
        return true;
    m_erro = QStringLiteral("Não foi possível gravar o arquivo de falhas %1: %2").arg(m_caminho, m_arquivo.errorString());
    m_arquivo.discard();
    return false;
}

QString GravaCsvFalhas(const TRegistros &registros, const QString &caminho, const TContextoRegras &contexto)
{
    TArquivoCsvFalhas arquivo(caminho, contexto);
    if (!arquivo.abre())
        return arquivo.erro();
    TNodeEstudante local;
    for (std::size_t i = 0; i < registros.size(); ++i)
        arquivo.adicionar(std::int64_t(i) + 1, registros.ler(i, local));
    return arquivo.concluir() ? QString() : arquivo.erro();
}
