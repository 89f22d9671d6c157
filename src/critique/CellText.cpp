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
    std::memcpy(m_data + m_size, bytes.data(), count);
    m_size = std::uint8_t(m_size + count);
}

void TCellText::append(char byte)
{
    Q_ASSERT(m_size < capacity);
    if (m_size < capacity)
        m_data[m_size++] = byte;
}

void TCellText::truncate(std::size_t size)
{
    if (size < m_size)
        m_size = std::uint8_t(size);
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

// A one-column field read as its character; an empty field is character 0, as in a zero-filled
// record, which trims away like a blank.
struct Character
{
    explicit Character(std::string_view field) : byte(field.empty() ? '\0' : field.front()) {}
    std::string_view view() const { return {&byte, 1}; }
    char byte;
};

void applyRule(const TNodeEstudante &r, int coluna, TCellText &buffer)
{
    switch (coluna) {
    case 0:
        return Critica_Obrigatorio(r.str_escola.view(), 0, buffer);
    case 1:
        return Critica_Nome(r.str_nome.view(), 1, buffer);
    case 2:
        return Critica_Nome(r.str_mae.view(), 2, buffer);
    case 4:
        return Critica_Lista(Character(r.str_sexo.view()).view(), "M,F", 3, buffer);
    case 5:
        return Critica_Obrigatorio(r.str_curso.view(), 4, buffer);
    case 6:
        return Critica_Lista(Character(r.str_grau.view()).view(), "1,2,3", 5, buffer);
    case 7:
        return Critica_Serie(r.str_serie.view(), Character(r.str_grau.view()).view(), 6, buffer);
    case 8:
        return Critica_Lista(Character(r.str_turno.view()).view(), "M,V,N,I", 7, buffer);
    case 10:
        return Critica_Obrigatorio(r.str_matricula.view(), 8, buffer);
    case 11:
        return Critica_Data(r.str_nascimento.view(), 9, buffer);
    case 12:
        return Critica_Obrigatorio(r.str_endereco.view(), 10, buffer);
    case 13:
        return Critica_Obrigatorio(r.str_bairro.view(), 11, buffer);
    case 14:
        return Critica_Obrigatorio(r.str_cidade.view(), 12, buffer);
    case 20:
        return Critica_CPF(r.str_cpf.view(), r.boo_cpf_duplicado, buffer);
    case 21:
        buffer.append(r.str_qtd_colunas.view());
        if (r.boo_qtd_colunas)
            appendMarker(buffer, 17);
        return;
    default:
        Q_ASSERT(false);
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
    buffer.clear();
    applyRule(registro, coluna, buffer);
    return Txt.AllTrim(buffer.view());
}

QString Texto_Celula(const TNodeEstudante &registro, int coluna)
{
    TCellText buffer;
    return Win1252::toUnicode(Texto_Celula(registro, coluna, buffer));
}

int Primeiro_Marcador(std::string_view texto)
{
    int first = -1;
    for (std::size_t at = texto.find("(-"); at != std::string_view::npos; at = texto.find("(-", at + 1)) {
        const std::string_view rest = texto.substr(at);
        if (rest.size() < 6 || rest[4] != '-' || rest[5] != ')')
            continue;
        const char tens = rest[2];
        const char units = rest[3];
        if (tens < '0' || tens > '1' || units < '0' || units > '9')
            continue;
        const int code = (tens - '0') * 10 + (units - '0');
        if (code <= 17 && (first < 0 || code < first))
            first = code;
    }
    return first;
}

bool Registro_Com_Erro(const TNodeEstudante &registro)
{
    TCellText buffer;
    for (int coluna = 0; coluna < kQtdColunas; ++coluna) {
        if (Primeiro_Marcador(Texto_Celula(registro, coluna, buffer)) >= 0)
            return true;
    }
    return false;
}
