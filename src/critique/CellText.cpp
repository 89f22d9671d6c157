#include "CellText.h"

#include "critique/CpfRules.h"
#include "critique/DateRules.h"
#include "critique/FieldRules.h"
#include "support/Txt.h"
#include "support/Win1252.h"

#include <cstring>
#include <array>
#include <utility>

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

std::string_view trimStart(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    return text;
}

struct Judgement
{
    Verdict verdict = Verdict::Value;
    int code = -1;
};

Judgement withCode(Verdict verdict, const TDefinicaoColuna &d)
{
    return {verdict, verdict == Verdict::Value ? -1 : int(d.codigos[0])};
}

// The rules that may throw are run through judgeSafely; sex, grade and shift are judged as the
// field's character. An empty field's character is 0 (the record is zero-filled), which trims
// away like the empty field, so judging the field itself gives the same cell.
Verdict judgeRule(const TNodeEstudante &r, const TDefinicaoColuna &d, const FieldValue &valor,
                  const TContextoRegras &contexto)
{
    switch (d.regra) {
    case Regra::Obrigatorio:
        return judgeRequired(valor, contexto);
    case Regra::Nome:
        return judgeName(valor, contexto);
    case Regra::Lista:
        return judgeList(valor, d.lista, contexto);
    case Regra::Serie:
        return judgeSeries(valor, r.str_grau.view());
    case Regra::Data:
        return Data_Invalida(valor.raw, contexto) ? Verdict::ValueMarked : Verdict::Value;
    default:
        return Verdict::Value;
    }
}

inline Judgement judge(const TNodeEstudante &r, const TDefinicaoColuna &d, const FieldValue &valor,
                const TContextoRegras &contexto)
{
    switch (d.regra) {
    case Regra::Nenhuma:
        return {};
    case Regra::Cpf: {
        const int code = cpfMarkerCode(valor.raw, r.boo_cpf_duplicado);
        return {code < 0 ? Verdict::Value : Verdict::ValueMarked, code};
    }
    case Regra::QtdColunas:
        return withCode(r.boo_qtd_colunas ? Verdict::ValueMarked : Verdict::Value, d);
    default:
        return withCode(judgeSafely([&] { return judgeRule(r, d, valor, contexto); }), d);
    }
}

// The trimmed text of a judgement: a passing value is shown from the record itself; a marker
// closes the text, so only the blanks before the value go.
std::string_view textOf(const Judgement &j, const FieldValue &valor, TCellText &buffer)
{
    if (j.verdict == Verdict::Value)
        return valor.trimmed();
    buffer.clear();
    if (j.verdict == Verdict::ValueMarked)
        buffer.append(trimStart(valor.raw));
    appendMarker(buffer, j.code);
    return buffer.view();
}

bool validColumn(int coluna)
{
    Q_ASSERT(coluna >= 0 && coluna < kQtdColunas);
    return coluna >= 0 && coluna < kQtdColunas;
}

// Cheap rules first, so a faulty record is usually found before the CPF and date rules run.
constexpr int costOf(Regra regra)
{
    switch (regra) {
    case Regra::QtdColunas:
        return 0;
    case Regra::Obrigatorio:
    case Regra::Lista:
        return 1;
    case Regra::Serie:
    case Regra::Nome:
        return 2;
    case Regra::Cpf:
        return 3;
    default:
        return 4;
    }
}

constexpr int kQtdJulgadas = [] {
    int n = 0;
    for (const TDefinicaoColuna &d : kColunas)
        n += d.julgada() ? 1 : 0;
    return n;
}();

constexpr std::array<Coluna, kQtdJulgadas> kOrdemTeste = [] {
    std::array<Coluna, kQtdJulgadas> ordem{};
    std::size_t n = 0;
    for (int cost = 0; cost <= 4; ++cost) {
        for (const TDefinicaoColuna &d : kColunas) {
            if (d.julgada() && costOf(d.regra) == cost)
                ordem[n++] = d.coluna;
        }
    }
    return ordem;
}();

} // namespace

CellVerdict judgeCell(const TNodeEstudante &registro, Coluna coluna, TCellText &buffer,
                      const TContextoRegras &contexto)
{
    const TDefinicaoColuna &d = definicao(coluna);
    const FieldValue valor(d.valor(registro));
    const Judgement j = judge(registro, d, valor, contexto);
    return {textOf(j, valor, buffer), j.code};
}

CellVerdict judgeCell(const TNodeEstudante &registro, Coluna coluna, TCellText &buffer)
{
    return judgeCell(registro, coluna, buffer, TContextoRegras::atual());
}

CellValue judgeCell(const TNodeEstudante &registro, Coluna coluna, const TContextoRegras &contexto)
{
    TCellText buffer;
    const CellVerdict cell = judgeCell(registro, coluna, buffer, contexto);
    return {Win1252::toUnicode(cell.text), cell.code};
}

CellValue judgeCell(const TNodeEstudante &registro, Coluna coluna)
{
    return judgeCell(registro, coluna, TContextoRegras::atual());
}

int cellCode(const TNodeEstudante &registro, Coluna coluna, const TContextoRegras &contexto)
{
    const TDefinicaoColuna &d = definicao(coluna);
    return judge(registro, d, FieldValue(d.valor(registro)), contexto).code;
}

QString tituloColuna(Coluna coluna)
{
    const std::u16string_view titulo = definicao(coluna).titulo;
    return QString(reinterpret_cast<const QChar *>(titulo.data()), qsizetype(titulo.size()));
}

QString tituloColuna(int coluna)
{
    return validColumn(coluna) ? tituloColuna(Coluna(coluna)) : QString();
}

std::string_view textoCelula(const TNodeEstudante &registro, Coluna coluna, TCellText &buffer,
                              const TContextoRegras &contexto)
{
    return judgeCell(registro, coluna, buffer, contexto).text;
}

std::string_view textoCelula(const TNodeEstudante &registro, Coluna coluna, TCellText &buffer)
{
    return judgeCell(registro, coluna, buffer).text;
}

std::string_view textoCelula(const TNodeEstudante &registro, int coluna, TCellText &buffer)
{
    return validColumn(coluna) ? textoCelula(registro, Coluna(coluna), buffer) : std::string_view();
}

QString textoCelula(const TNodeEstudante &registro, int coluna)
{
    TCellText buffer;
    return Win1252::toUnicode(textoCelula(registro, coluna, buffer));
}

int primeiroMarcador(std::string_view texto)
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
// since the reader turns every hyphen of the file into a blank.
// Unrolled over the test order, so each column's rule is chosen while compiling.
template <std::size_t... K>
bool anyMarked(const TNodeEstudante &r, const TContextoRegras &contexto, std::index_sequence<K...>)
{
    const auto marked = [&](const TDefinicaoColuna &d) {
        return judge(r, d, FieldValue(d.valor(r)), contexto).verdict != Verdict::Value;
    };
    return (marked(definicao(kOrdemTeste[K])) || ...);
}

bool registroComErro(const TNodeEstudante &r, const TContextoRegras &contexto)
{
    return anyMarked(r, contexto, std::make_index_sequence<kOrdemTeste.size()>());
}

bool registroComErro(const TNodeEstudante &r)
{
    return registroComErro(r, TContextoRegras::atual());
}
