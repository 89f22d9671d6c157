/*
 * Writes the critique report: a header, one fixed-width row per faulty record, then a legend and
 * totals, all in Windows-1252 with CRLF line ends. adicionar judges each record and, at the first
 * faulty one, opens a temporary file and queues the header. Rows collect in m_pendente and reach
 * the file through descarrega when the buffer fills or at concluir. concluir appends the footer,
 * flushes and commits the file under the report's name. Any file failure goes through falha, which
 * discards the temporary file and stops further writing.
 */
#include "RelatorioCritica.h"

#include "support/Txt.h"
#include "support/Win1252.h"

#include <QFileInfo>

#include <array>
#include <charconv>

namespace {

// Width of the dashed ruler lines that frame each part of the report.
constexpr std::size_t kColunasRegua = 484;
// Width, in Windows-1252 bytes, to which the legend and note lines are padded.
constexpr std::size_t kLarguraLegenda = 84;
// Pending text is written once it reaches this size (256 KiB), so memory stays bounded however
// many records are faulty.
constexpr std::size_t kLimiteBuffer = 256 * 1024;

// The report's own order and widths; each slot shows the cell of one column.
struct Slot
{
    Coluna coluna;
    int largura;   // slot width; a longer text widens it
    bool esquerda; // left-aligned (blanks on the right)
    int pontos;    // full stops for an empty cell
    const char *titulo;
};

// Rows and the header's titles both follow this order, which is not Coluna's own, so each slot
// names its column and a row picks its text by that index.
constexpr std::array<Slot, 18> kSlots = {{
    {Coluna::Escola, 12, true, 12, "Cod_Esc"},
    {Coluna::Cpf, 21, true, 11, "CPF"},
    {Coluna::Nome, 55, true, 55, "Nome"},
    {Coluna::Mae, 55, true, 55, "Mae"},
    {Coluna::Sexo, 10, false, 10, "Sexo"},
    {Coluna::Curso, 30, true, 30, "Curso"},
    {Coluna::Grau, 10, false, 10, "Grau"},
    {Coluna::Serie, 10, false, 10, "Serie"},
    {Coluna::Turno, 10, false, 10, "Turno"},
    {Coluna::Turma, 5, true, 5, "Turma"},
    {Coluna::Matricula, 12, true, 12, "Matricula"},
    {Coluna::Nascimento, 17, false, 17, "Nascimento"},
    {Coluna::Endereco, 55, true, 55, "Endereço"},
    {Coluna::Bairro, 35, true, 35, "Bairro"},
    {Coluna::Cidade, 25, true, 25, "Cidade"},
    {Coluna::Cep, 8, true, 8, "CEP"},
    {Coluna::Fone, 10, true, 10, "Fone"},
    {Coluna::QtdColunas, 10, true, 10, "Cols"},
}};

std::string win1252(std::string_view utf8)
{
    // Goes through QString so that UTF-8 literals and legends become Windows-1252, one byte per
    // character, which is what the slot widths count.
    const QByteArray bytes = Win1252::fromUnicode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::string padded(std::string_view utf8, std::size_t largura)
{
    // Padding is counted on the converted bytes, so an accented legend line still comes out
    // exactly largura bytes wide; a longer one is left as it is.
    std::string linha = win1252(utf8);
    if (linha.size() < largura)
        linha.append(largura - linha.size(), ' ');
    return linha;
}

void appendSlot(std::string &linha, std::string_view texto, const Slot &slot)
{
    const std::size_t largura = std::size_t(slot.largura);
    // Widths count bytes. Example: "Sexo" in a right-aligned slot of 10 gets 6 blanks before it; a
    // text longer than its slot gets none and pushes the later slots to the right.
    const std::size_t falta = texto.size() < largura ? largura - texto.size() : 0;
    if (!slot.esquerda)
        linha.append(falta, ' ');
    linha.append(texto);
    if (slot.esquerda)
        linha.append(falta, ' ');
}

std::string regua()
{
    return std::string(kColunasRegua, '-');
}

std::string cabecalho()
{
    std::string texto;
    const auto linha = [&texto](std::string_view l) {
        texto.append(l);
        texto.append("\r\n");
    };
    linha(regua());
    linha("RELATORIO DE CRITICA");
    linha("OS ALUNOS ABAIXO RELACIONADOS ESTAO COM ALGUNS DOS CAMPOS OBRIGATORIOS SEM PREENCHIMENTO OU COM VALORES "
          "INVALIDOS.");
    linha("AO LADO DE CADA CAMPO SEM PREENCHIMENTO OU COM VALOR INVALIDO EXISTE UM NUMERO ENTRE PARENTESES QUE "
          "INDICA QUE VALOR DEVE SER CORRIGIDO.");
    linha("FAVOR OBSERVAR A LEGENDA NO RODAPE DESTE ARQUIVO E CORRIGIR OS VALORES INVALIDOS.");
    linha(regua());
    std::string titulos;
    // Titles use the same slots and single-blank separators as the rows, so each title sits over
    // its column.
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        if (i > 0)
            titulos.push_back(' ');
        appendSlot(titulos, win1252(kSlots[i].titulo), kSlots[i]);
    }
    linha(titulos);
    linha(regua());
    return texto;
}

std::string numero(std::int64_t valor)
{
    char digitos[24];
    // 24 characters hold any int64 (at most 19 digits and a sign), so to_chars always has room
    // here.
    const auto fim = std::to_chars(digitos, digitos + sizeof digitos, valor).ptr;
    return std::string(digitos, fim);
}

std::string rodape(std::int64_t QtdRegistros, std::int64_t QtdValidos)
{
    std::string texto;
    const auto linha = [&texto](std::string_view l) {
        texto.append(l);
        texto.append("\r\n");
    };
    linha(regua());
    linha("LEGENDA EXPLICATIVA");
    linha(regua());
    for (const TCodigoErro &codigo : kCodigosErro)
        linha(padded(codigo.legenda, kLarguraLegenda));
    linha(regua());
    linha("TOTAL DE REGISTROS..: " + numero(QtdRegistros));
    linha("   REGISTROS OK.....: " + numero(QtdValidos));
    // Derived from the two counts: 120 records with 100 valid show 20. The label holds a non-ASCII
    // letter, hence the conversion.
    linha(win1252("   REGISTROS NÃO OK.: ") + numero(QtdRegistros - QtdValidos));
    linha(regua());
    linha(padded("OBS:", kLarguraLegenda));
    linha(regua());
    linha(padded(" A - CPF OBRIGATORIO COM 11 POSICOES", kLarguraLegenda));
    linha(padded(" B - O FORMATO DO ARQUIVO NAO ACEITA LINHAS EM BRANCO", kLarguraLegenda));
    linha(padded(" C - AS LINHAS DEVEM CONTER 375 COLUNAS", kLarguraLegenda));
    linha(regua());
    texto.append("\r\n"); // the report ends with one more line end
    return texto;
}

} // namespace

QString Verifica_Ponto(const QString &s, int iTam)
{
    // Unlike the string_view forms, the count is only kept from going negative, not capped at 256.
    return Txt.IsEmpty(s) ? QString(qMax(iTam, 0), u'.') : s;
}

std::string_view Verifica_Ponto(std::string_view s, int iTam)
{
    // Reads the date separator from the regional settings at each call; the report itself passes
    // its context's separator instead.
    return Verifica_Ponto(s, iTam, Txt.RegionalDateSeparator());
}

std::string_view Verifica_Ponto(std::string_view s, int iTam, QChar separadorData)
{
    // The dots live in one static string, so the returned view stays valid after the call; iTam is
    // clamped to 0..256.
    static const std::string pontos(256, '.');
    return Txt.IsEmpty(s, separadorData) ? std::string_view(pontos).substr(0, std::size_t(qBound(0, iTam, 256))) : s;
}

QString NomeRelatorioCritica(const QString &caminhoRemessa, const QString &Str_CodEsc)
{
    const QFileInfo info(caminhoRemessa);
    // The code comes from the file: a separator in it must not lead the report into another folder.
    QString codigo = Str_CodEsc;
    codigo.replace(u'/', u'_').replace(u'\\', u'_');
    const QString nome = QStringLiteral("CRITICA_") + codigo + u'_' + info.fileName();
    // Keeps the folder part, separator included, by cutting the file name off the end. Example:
    // code "12/3" and path "C:/dados/rem.txt" give "C:/dados/CRITICA_12_3_rem.txt".
    return caminhoRemessa.left(caminhoRemessa.size() - info.fileName().size()) + nome;
}

TRelatorioCritica::TRelatorioCritica(QString pasta, const TContextoRegras &contexto)
    : m_pasta(std::move(pasta)), m_contexto(contexto), m_arquivo(m_pasta, QStringLiteral(".CRITICA_XXXXXX.tmp"))
{
    // m_linha is reused for every row, so rows of ordinary width need no new allocation.
    m_linha.reserve(1024);
}

TRelatorioCritica::~TRelatorioCritica()
{
    descartar();
}

bool TRelatorioCritica::adicionar(TNodeEstudante &registro)
{
    // Valid records cost only the judgement: no cell text and no row.
    if (!registroComErro(registro, m_contexto))
        return false;
    std::string_view textos[kQtdColunas];
    // Each column's text is built with that column's buffer in m_celulas, kept as a member across
    // records; the views in textos are used only before the next call.
    for (const Coluna coluna : kTodasColunas)
        textos[std::size_t(coluna)] = textoCelula(registro, coluna, m_celulas[std::size_t(coluna)], m_contexto);
    // The record is marked and counted even after writing has failed, so registrosComErro stays
    // right for the totals.
    registro.boo_criticado = true;
    ++m_comErro;
    if (falhou())
        return true;
    if (!m_arquivo.isOpen()) {
        // Opening here and queuing the header means the header is written only when a row follows
        // it.
        if (Feito aberto = m_arquivo.open(); !aberto) {
            falha(aberto.falha());
            return true;
        }
        m_pendente = cabecalho();
    }
    m_linha.clear();
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        if (i > 0)
            m_linha.push_back(' ');
        const std::string_view texto = textos[std::size_t(kSlots[i].coluna)];
        // Empty cells show as dots, judged with the context's date separator so they agree with
        // the rules.
        appendSlot(m_linha, Verifica_Ponto(texto, kSlots[i].pontos, m_contexto.separadorData), kSlots[i]);
    }
    escreveLinha(m_linha);
    return true;
}

void TRelatorioCritica::escreveLinha(std::string_view linha)
{
    m_pendente.append(linha);
    m_pendente.append("\r\n");
    if (m_pendente.size() >= kLimiteBuffer)
        descarrega();
}

void TRelatorioCritica::descarrega()
{
    // Nothing to do before the file is opened or after a failure, when the file has already been
    // discarded.
    if (!m_arquivo.isOpen() || falhou() || m_pendente.empty())
        return;
    if (Feito escrito = m_arquivo.write(m_pendente); !escrito)
        falha(escrito.falha());
    // Cleared whether the write worked or not: after a failure nothing more is written.
    m_pendente.clear();
}

void TRelatorioCritica::falha(const Falha &doArquivo)
{
    // Keeps the file's failure code and details but puts the folder in the message; once set,
    // falhou() stops every further write.
    m_falha = doArquivo;
    m_falha->mensagem = QStringLiteral("Não foi possível gravar o relatório de crítica na pasta %1: %2")
                            .arg(m_pasta, doArquivo.mensagem);
    // The partial temporary file is dropped, so a failed run leaves no torn report.
    m_arquivo.discard();
    m_pendente.clear();
}

Resultado<bool> TRelatorioCritica::concluir(const QString &Str_Nome_Crit, std::int64_t QtdRegistros,
                                            std::int64_t QtdValidos)
{
    // A failure kept from adicionar wins over everything else.
    if (falhou())
        return *m_falha;
    // No faulty record means the file was never opened: false, and nothing on disk.
    if (m_comErro == 0 || !m_arquivo.isOpen())
        return false;
    m_pendente.append(rodape(QtdRegistros, QtdValidos));
    descarrega();
    if (falhou())
        return *m_falha;
    // Only now does the report appear under its name; until here it existed only as the temporary
    // file.
    Feito posto = m_arquivo.commit(Str_Nome_Crit);
    if (posto)
        return true;
    // Other commit failures go through falha, which discards and names the folder; a Replace
    // failure keeps the commit's own failure without falha and names the report instead.
    if (m_arquivo.failure() != AtomicFile::Failure::Replace) {
        falha(posto.falha());
        return *m_falha;
    }
    m_falha = std::move(posto).falha();
    m_falha->mensagem = QStringLiteral("Não foi possível gravar o relatório de crítica %1: %2")
                            .arg(Str_Nome_Crit, m_falha->mensagem);
    return *m_falha;
}

void TRelatorioCritica::descartar()
{
    m_arquivo.discard();
    m_pendente.clear();
}
