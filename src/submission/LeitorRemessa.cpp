/*
 * Reads a submission file into one buffer of Windows-1252 line bytes plus an array of line
 * offsets, cuts lines into TNodeEstudante records, and keeps per-load state: the CPF set that
 * flags repeats and the first non-blank school code. Le_Arquivo_UTF8 has to succeed before
 * Le_Linha is used. Reinicia clears the per-load state between loads.
 */
#include "LeitorRemessa.h"

#include "CpfLines.h"

#include "submission/RecordLayout.h"
#include "submission/Utf8LineReader.h"
#include "support/Txt.h"

#include <QFileInfo>

#include <charconv>
#include <limits>

namespace {

// Appends each line's bytes with no separator and records where the line ends, so starts[i] to
// starts[i+1] bounds line i.
class LineCollector final : public Utf8LineReader::Sink
{
public:
    LineCollector(QByteArray &text, std::vector<qsizetype> &starts) : m_text(text), m_starts(starts) {}
    void line(std::string_view win1252, std::int64_t) override
    {
        m_text.append(win1252.data(), qsizetype(win1252.size()));
        // This line's end is also the next line's start; the list begins with the 0 that
        // Le_Arquivo_UTF8 puts there.
        m_starts.push_back(m_text.size());
    }

private:
    QByteArray &m_text;
    std::vector<qsizetype> &m_starts;
};

// C atoi: leading white space, an optional sign, digits up to the first non-digit.
std::int32_t atoi32(const QString &text)
{
    qsizetype i = 0;
    // Skips a space and the characters tab through carriage return, as C isspace does.
    while (i < text.size() && (text.at(i) == u' ' || (text.at(i) >= u'\t' && text.at(i) <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';
    std::int64_t value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // Allows a magnitude up to 2^31 so that "-2147483648" still passes; anything larger
        // returns 0 at once, before value can grow further.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return 0;
    }
    value = negative ? -value : value;
    // "+2147483648" passes the loop but is rejected here, so it reads as 0.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return std::int32_t(value);
}

} // namespace

Feito TLeitorRemessa::Le_Arquivo_UTF8(const QString &path)
{
    m_texto.clear();
    m_inicio.assign(1, 0);
    int_qtd_linhas = 0;
    LineCollector collector(m_texto, m_inicio);
    const Utf8LineReader::Result result = Utf8LineReader::readFile(path, collector);
    if (!result.outcome) {
        // A failed read drops any partial text, leaving zero lines.
        m_texto.clear();
        m_inicio.assign(1, 0);
        return result.outcome;
    }
    // There is one more offset than there are lines.
    int_qtd_linhas = qsizetype(m_inicio.size()) - 1;
    if (int_qtd_linhas == 0)
        return Falha{Falha::Codigo::Conteudo, QStringLiteral("O arquivo %1 não contém nenhuma linha.").arg(path), {}, 0};
    return {};
}

std::string_view TLeitorRemessa::Le_Linha(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < int_qtd_linhas);
    const qsizetype begin = m_inicio[std::size_t(i)];
    return {m_texto.constData() + begin, std::size_t(m_inicio[std::size_t(i) + 1] - begin)};
}

std::int32_t TLeitorRemessa::Le_Numero_Remessa(const QString &path)
{
    // For "a_b_c_d_e_12_x.txt", piece 5 is "12", which gives 12; a name with five or fewer pieces
    // gives 0.
    const QList<QString> pieces = Txt.Split(u'_', QFileInfo(path).completeBaseName());
    return pieces.size() > 5 ? atoi32(pieces.at(5)) : 0;
}

void TLeitorRemessa::Monta_Registro(std::string_view linha, TNodeEstudante &registro)
{
    Monta_Registro(linha, std::int64_t(linha.size()), registro);
}

void TLeitorRemessa::Monta_Registro(std::string_view linha, std::int64_t colunas, TNodeEstudante &registro)
{
    char normalized[RecordLayout::kColumns];
    // Only the first kColumns bytes are normalised and cut, while colunas still reports the full
    // length.
    const std::size_t used = linha.size() < RecordLayout::kColumns ? linha.size() : RecordLayout::kColumns;
    Txt.NormalizeBytes(linha.data(), used, normalized);
    const std::string_view line(normalized, used);
    RecordLayout::cut(line, registro);

    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, colunas).ptr;
    registro.str_qtd_colunas.assign(std::string_view(digits, std::size_t(end - digits)));
    // Flags a line whose column count is not exactly kColumns.
    registro.boo_qtd_colunas = colunas != std::int64_t(RecordLayout::kColumns);
    registro.boo_criticado = false;
}

void TLeitorRemessa::verificaCpfDuplicado(TNodeEstudante &registro)
{
    const std::string_view cpf = registro.str_cpf.view();
    // keyOf serves only as the filter, so this step skips the same texts that CpfLines skips.
    if (!CpfLines::keyOf(cpf))
        return; // blank or all zeros: never a duplicate
    // insert answers true only for a repeat, so the first line with a CPF stays unflagged.
    registro.boo_cpf_duplicado = lst_cpf.insert(cpf);
}

void TLeitorRemessa::antecipaCpf(std::string_view linha) const
{
    // Reads the CPF field from the raw line, before normalisation.
    lst_cpf.prefetch(RecordLayout::piece(linha, RecordLayout::cpf));
}

void TLeitorRemessa::guardaCodEscola(const TNodeEstudante &registro)
{
    // Once a code is stored, later records leave it unchanged.
    if (Txt.IsEmpty(Str_CodEsc.view()))
        Str_CodEsc.assign(registro.str_escola.view());
}

void TLeitorRemessa::Reinicia()
{
    lst_cpf.clear();
    Str_CodEsc.clear();
}
