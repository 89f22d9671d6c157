#include "CellText.h"

#include "critique/CpfRules.h"
#include "critique/DateRules.h"
#include "critique/FieldRules.h"
#include "support/Txt.h"
#include "support/Win1252.h"

#include <cstring>
#include <optional>

void TCellText::append(std::string_view bytes)
{
    const std::size_t room = capacity - m_size;
    const std::size_t count = bytes.size() < room ? bytes.size() : room;
    Q_ASSERT(count == bytes.size());
    if (count == 0)
        return;
    std::memcpy(m_data + m_size, bytes.data(), count);
    m_size = std::uint8_t(m_size + count);
}

void TCellText::append(char byte)
{
    Q_ASSERT(m_size < capacity);
    if (m_size < capacity)
        m_data[m_size++] = byte;
}

QString TCellText::toString() const
{
    return Win1252::toUnicode(view());
}

void appendMarker(TCellText &saida, int codigo)
{
    Q_ASSERT(codigo >= 0 && codigo <= 99);
    const char marker[] = {'(', '-', char('0' + codigo / 10), char('0' + codigo % 10), '-', ')'};
    saida.append(std::string_view(marker, sizeof marker));
}

namespace {

constexpr std::u16string_view kTitulos[kQtdColunas] = {
    u"Escola",        u"Nome",        u"M\u00E3e", u"Pai",   u"Sexo",           u"Curso",
    u"Grau",          u"S\u00E9rie",  u"Turno",    u"Turma", u"Matr\u00EDcula", u"Nascimento",
    u"Endere\u00E7o", u"Bairro",      u"Cidade",   u"CEP",   u"Fone",           u"N\u00FAm. RG",
    u"Org\u00E3o RG", u"Data Exp RG", u"CPF",      u"Cols"};

std::string_view trimStart(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    return text;
}

// The trimmed text of a verdict: a passing value is shown from the record itself; a marker
// closes the text, so only the blanks before the value go.
std::string_view cellOf(Verdict verdict, const FieldValue &valor, int codigo, TCellText &buffer)
{
    if (verdict == Verdict::Value)
        return valor.trimmed();
    buffer.clear();
    if (verdict == Verdict::ValueMarked)
        buffer.append(trimStart(valor.raw));
    appendMarker(buffer, codigo);
    return buffer.view();
}

template <typename Judge> std::string_view cell(std::string_view field, int codigo, TCellText &buffer, Judge &&judge)
{
    const FieldValue valor(field);
    return cellOf(judgeSafely([&] { return judge(valor); }), valor, codigo, buffer);
}

std::string_view cpfCell(const TNodeEstudante &r, TCellText &buffer)
{
    const int code = cpfMarkerCode(r.str_cpf.view(), r.boo_cpf_duplicado);
    return cellOf(code < 0 ? Verdict::Value : Verdict::ValueMarked, FieldValue(r.str_cpf.view()), code, buffer);
}

// Sex, grade and shift are judged as the field's character. An empty field's character is 0 (the
// record is zero-filled), which trims away like the empty field, so judging the field itself
// gives the same cell.
std::string_view judgedCell(const TNodeEstudante &r, int coluna, TCellText &buffer)
{
    switch (coluna) {
    case 0:
        return cell(r.str_escola.view(), 0, buffer, judgeRequired);
    case 1:
        return cell(r.str_nome.view(), 1, buffer, judgeName);
    case 2:
        return cell(r.str_mae.view(), 2, buffer, judgeName);
    case 4:
        return cell(r.str_sexo.view(), 3, buffer, [](const FieldValue &v) { return judgeList(v, "M,F"); });
    case 5:
        return cell(r.str_curso.view(), 4, buffer, judgeRequired);
    case 6:
        return cell(r.str_grau.view(), 5, buffer, [](const FieldValue &v) { return judgeList(v, "1,2,3"); });
    case 7:
        return cell(r.str_serie.view(), 6, buffer,
                    [&](const FieldValue &v) { return judgeSeries(v, r.str_grau.view()); });
    case 8:
        return cell(r.str_turno.view(), 7, buffer, [](const FieldValue &v) { return judgeList(v, "M,V,N,I"); });
    case 10:
        return cell(r.str_matricula.view(), 8, buffer, judgeRequired);
    case 11:
        return cell(r.str_nascimento.view(), 9, buffer,
                    [](const FieldValue &v) { return Data_Invalida(v.raw) ? Verdict::ValueMarked : Verdict::Value; });
    case 12:
        return cell(r.str_endereco.view(), 10, buffer, judgeRequired);
    case 13:
        return cell(r.str_bairro.view(), 11, buffer, judgeRequired);
    case 14:
        return cell(r.str_cidade.view(), 12, buffer, judgeRequired);
    case 20:
        return cpfCell(r, buffer);
    case 21:
        return cellOf(r.boo_qtd_colunas ? Verdict::ValueMarked : Verdict::Value, FieldValue(r.str_qtd_colunas.view()),
                      17, buffer);
    default:
        Q_ASSERT(false);
        return {};
    }
}

// The field shown as stored, for the columns no rule judges.
std::optional<std::string_view> unjudgedField(const TNodeEstudante &r, int coluna)
{
    switch (coluna) {
    case 3:
        return r.str_pai.view();
    case 9:
        return r.str_turma.view();
    case 15:
        return r.str_cep.view();
    case 16:
        return r.str_fone.view();
    case 17:
        return r.str_rg_num.view();
    case 18:
        return r.str_rg_orgao.view();
    case 19:
        return r.str_rg_data.view();
    default:
        return std::nullopt;
    }
}

} // namespace

QString Titulo_Coluna(int coluna)
{
    Q_ASSERT(coluna >= 0 && coluna < kQtdColunas);
    if (coluna < 0 || coluna >= kQtdColunas)
        return {};
    const std::u16string_view titulo = kTitulos[coluna];
    return QString(reinterpret_cast<const QChar *>(titulo.data()), qsizetype(titulo.size()));
}

std::string_view Texto_Celula(const TNodeEstudante &registro, int coluna, TCellText &buffer)
{
    Q_ASSERT(coluna >= 0 && coluna < kQtdColunas);
    if (coluna < 0 || coluna >= kQtdColunas)
        return {};
    if (const std::optional<std::string_view> field = unjudgedField(registro, coluna))
        return Txt.AllTrim(*field);
    return judgedCell(registro, coluna, buffer);
}

QString Texto_Celula(const TNodeEstudante &registro, int coluna)
{
    TCellText buffer;
    return Win1252::toUnicode(Texto_Celula(registro, coluna, buffer));
}

int Primeiro_Marcador(std::string_view texto)
{
    // One pass keeping the lowest code: the same answer as searching each code in turn.
    int first = -1;
    for (std::size_t at = 0; at + 6 <= texto.size(); ++at) {
        if (texto[at] != '(' || texto[at + 1] != '-' || texto[at + 4] != '-' || texto[at + 5] != ')')
            continue;
        const char tens = texto[at + 2];
        const char units = texto[at + 3];
        if (tens < '0' || tens > '1' || units < '0' || units > '9')
            continue;
        const int code = (tens - '0') * 10 + (units - '0');
        if (code <= 17 && (first < 0 || code < first))
            first = code;
    }
    return first;
}

// The verdicts alone, without building any text: a marker only ever comes from a failing rule,
// since the reader turns every hyphen of the file into a blank. Cheap tests first.
bool Registro_Com_Erro(const TNodeEstudante &r)
{
    const auto marked = [](std::string_view field, auto &&judge) {
        const FieldValue valor(field);
        return judgeSafely([&] { return judge(valor); }) != Verdict::Value;
    };
    const auto list = [](std::string_view lista) { return [lista](const FieldValue &v) { return judgeList(v, lista); }; };
    if (r.boo_qtd_colunas || marked(r.str_escola, judgeRequired) || marked(r.str_curso, judgeRequired) ||
        marked(r.str_matricula, judgeRequired) || marked(r.str_endereco, judgeRequired) ||
        marked(r.str_bairro, judgeRequired) || marked(r.str_cidade, judgeRequired) || marked(r.str_sexo, list("M,F")) ||
        marked(r.str_grau, list("1,2,3")) || marked(r.str_turno, list("M,V,N,I")))
        return true;
    if (marked(r.str_serie, [&](const FieldValue &v) { return judgeSeries(v, r.str_grau.view()); }) ||
        marked(r.str_nome, judgeName) || marked(r.str_mae, judgeName))
        return true;
    return cpfMarkerCode(r.str_cpf.view(), r.boo_cpf_duplicado) >= 0 || Data_Invalida(r.str_nascimento.view());
}
