/*
 * Turns one column of a record into the text a cell shows, with any marker code. The column's
 * definition picks a rule, julga turns it into a verdict and a code, and textoDe builds the text.
 * A passing value's text is a view into the record itself; a marked value's text is built in a
 * CellText the caller lends. The overloads differ only in whether the caller supplies the buffer
 * and the rule context; those without a context call TContextoRegras::atual each time.
 * registroComErro asks only for verdicts and stops at the first marked column.
 */
#include "CellText.h"

#include "critique/CpfRules.h"
#include "critique/DateRules.h"
#include "critique/FieldRules.h"
#include "support/Txt.h"
#include "support/Win1252.h"

#include <cstring>
#include <array>
#include <utility>

void CellText::append(std::string_view bytes)
{
    // count is clamped to the room left, so an oversized append in a release build cuts the text
    // short instead of writing past m_data; the assert reports the cut in debug builds.
    const std::size_t room = capacity - m_size;
    const std::size_t count = bytes.size() < room ? bytes.size() : room;
    Q_ASSERT(count == bytes.size());
    if (count == 0)
        return;
    std::memcpy(m_data + m_size, bytes.data(), count);
    // m_size never exceeds capacity (96), so narrowing to uint8_t keeps its value.
    m_size = std::uint8_t(m_size + count);
}

void CellText::append(char byte)
{
    Q_ASSERT(m_size < capacity);
    if (m_size < capacity)
        m_data[m_size++] = byte;
}

QString CellText::toString() const
{
    return Win1252::toUnicode(view());
}

void acrescentaMarcador(CellText &saida, int codigo)
{
    Q_ASSERT(codigo >= 0 && codigo <= 99);
    // Always six bytes. For example, codigo 7 gives tens '0' and units '7', so the marker is
    // "(-07-)".
    const char marker[] = {'(', '-', char('0' + codigo / 10), char('0' + codigo % 10), '-', ')'};
    saida.append(std::string_view(marker, sizeof marker));
}

namespace {

std::string_view trimStart(std::string_view text)
{
    // Blanks and control bytes (up to 32) go. The cast to unsigned keeps Windows-1252 letters
    // above 127, which a signed char would see as negative.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    return text;
}

struct Julgamento
{
    Veredito veredito = Veredito::Valor;
    int code = -1;
};

Julgamento comCodigo(Veredito veredito, const TDefinicaoColuna &d)
{
    // Only a marked verdict carries a code: the column's first code, d.codigos[0]. A passing
    // verdict keeps -1.
    return {veredito, veredito == Veredito::Valor ? -1 : int(d.codigos[0])};
}

// The rules that may throw are run through julgaSemFalhar; sex, grade and shift are judged as the
// field's character. An empty field's character is 0 (the record is zero-filled), which trims
// away like the empty field, so judging the field itself gives the same cell.
Veredito julgaRegra(const TNodeEstudante &r, const TDefinicaoColuna &d, const TValorCampo &valor,
                    const TContextoRegras &contexto)
{
    switch (d.regra) {
    case Regra::Obrigatorio:
        return julgaObrigatorio(valor, contexto);
    case Regra::Nome:
        return julgaNome(valor, contexto);
    case Regra::Lista:
        return julgaLista(valor, d.lista, contexto);
    case Regra::Serie:
        return julgaSerie(valor, r.str_grau.view());
    case Regra::Data:
        return Data_Invalida(valor.raw, contexto) ? Veredito::ValorMarcado : Veredito::Valor;
    default:
        return Veredito::Valor;
    }
}

inline Julgamento julga(const TNodeEstudante &r, const TDefinicaoColuna &d, const TValorCampo &valor,
                        const TContextoRegras &contexto)
{
    switch (d.regra) {
    case Regra::Nenhuma:
        return {};
    case Regra::Cpf: {
        // The CPF column can carry one of several codes, so the code comes from codigoMarcadorCpf
        // rather than from d.codigos[0]. A negative code means a passing CPF.
        const int code = codigoMarcadorCpf(valor.raw, r.boo_cpf_duplicado);
        return {code < 0 ? Veredito::Valor : Veredito::ValorMarcado, code};
    }
    case Regra::QtdColunas:
        // The line-length rule looks only at the record's boo_qtd_colunas flag, not at the field's
        // text.
        return comCodigo(r.boo_qtd_colunas ? Veredito::ValorMarcado : Veredito::Valor, d);
    default:
        return comCodigo(julgaSemFalhar([&] { return julgaRegra(r, d, valor, contexto); }), d);
    }
}

// The trimmed text of a judgement: a passing value is shown from the record itself; a marker
// closes the text, so only the blanks before the value go.
std::string_view textoDe(const Julgamento &j, const TValorCampo &valor, CellText &buffer)
{
    // A passing value is a view into the record's own bytes, so the buffer is left as it was.
    if (j.veredito == Veredito::Valor)
        return valor.trimmed();
    // For ValorMarcado, the value keeps only its trailing blanks, which sit before the marker. For
    // example, raw "  ANA  " with code 3 gives "ANA  (-03-)". SoMarcador drops the value and
    // leaves only the marker.
    buffer.clear();
    if (j.veredito == Veredito::ValorMarcado)
        buffer.append(trimStart(valor.raw));
    acrescentaMarcador(buffer, j.code);
    return buffer.view();
}

bool validColumn(int coluna)
{
    // In release builds an out-of-range column gives false, so the int overloads return an empty
    // title or text.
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

// Counts the judged columns, so that kOrdemTeste has exactly one slot for each of them.
constexpr int kQtdJulgadas = [] {
    int n = 0;
    for (const TDefinicaoColuna &d : kColunas)
        n += d.julgada() ? 1 : 0;
    return n;
}();

constexpr std::array<Coluna, kQtdJulgadas> kOrdemTeste = [] {
    std::array<Coluna, kQtdJulgadas> ordem{};
    std::size_t n = 0;
    // costOf maps every rule to a cost from 0 to 4, so each judged column lands exactly once.
    // Within one cost, columns keep their order in kColunas.
    for (int cost = 0; cost <= 4; ++cost) {
        for (const TDefinicaoColuna &d : kColunas) {
            if (d.julgada() && costOf(d.regra) == cost)
                ordem[n++] = d.coluna;
        }
    }
    return ordem;
}();

} // namespace

TCelulaCriticada criticaCelula(const TNodeEstudante &registro, Coluna coluna, CellText &buffer,
                               const TContextoRegras &contexto)
{
    const TDefinicaoColuna &d = definicao(coluna);
    const TValorCampo valor(d.valor(registro));
    const Julgamento j = julga(registro, d, valor, contexto);
    // The returned view points into buffer or into the record, so both must outlive it.
    return {textoDe(j, valor, buffer), j.code};
}

TCelulaCriticada criticaCelula(const TNodeEstudante &registro, Coluna coluna, CellText &buffer)
{
    return criticaCelula(registro, coluna, buffer, TContextoRegras::atual());
}

TValorCelula criticaCelula(const TNodeEstudante &registro, Coluna coluna, const TContextoRegras &contexto)
{
    // The local buffer dies at return, so the text is turned into a QString first.
    CellText buffer;
    const TCelulaCriticada cell = criticaCelula(registro, coluna, buffer, contexto);
    return {Win1252::toUnicode(cell.text), cell.code};
}

TValorCelula criticaCelula(const TNodeEstudante &registro, Coluna coluna)
{
    return criticaCelula(registro, coluna, TContextoRegras::atual());
}

int codigoCelula(const TNodeEstudante &registro, Coluna coluna, const TContextoRegras &contexto)
{
    const TDefinicaoColuna &d = definicao(coluna);
    // Only the verdict's code is kept; textoDe is never called, so no text is built.
    return julga(registro, d, TValorCampo(d.valor(registro)), contexto).code;
}

QString tituloColuna(Coluna coluna)
{
    const std::u16string_view titulo = definicao(coluna).titulo;
    // Reinterprets the UTF-16 code units of the title as QChars, without converting them.
    return QString(reinterpret_cast<const QChar *>(titulo.data()), qsizetype(titulo.size()));
}

QString tituloColuna(int coluna)
{
    return validColumn(coluna) ? tituloColuna(Coluna(coluna)) : QString();
}

std::string_view textoCelula(const TNodeEstudante &registro, Coluna coluna, CellText &buffer,
                             const TContextoRegras &contexto)
{
    return criticaCelula(registro, coluna, buffer, contexto).text;
}

std::string_view textoCelula(const TNodeEstudante &registro, Coluna coluna, CellText &buffer)
{
    return criticaCelula(registro, coluna, buffer).text;
}

std::string_view textoCelula(const TNodeEstudante &registro, int coluna, CellText &buffer)
{
    return validColumn(coluna) ? textoCelula(registro, Coluna(coluna), buffer) : std::string_view();
}

QString textoCelula(const TNodeEstudante &registro, int coluna)
{
    CellText buffer;
    return Win1252::toUnicode(textoCelula(registro, coluna, buffer));
}

int primeiroMarcador(std::string_view texto)
{
    // One pass keeping the lowest code: the same answer as searching each code in turn.
    int first = -1;
    // at + 6 <= size keeps the whole six-byte pattern inside the text. A text shorter than six
    // bytes never enters the loop and gives -1.
    for (std::size_t at = 0; at + 6 <= texto.size(); ++at) {
        if (texto[at] != '(' || texto[at + 1] != '-' || texto[at + 4] != '-' || texto[at + 5] != ')')
            continue;
        const char tens = texto[at + 2];
        const char units = texto[at + 3];
        if (tens < '0' || tens > '1' || units < '0' || units > '9')
            continue;
        const int code = (tens - '0') * 10 + (units - '0');
        // Only codes 00 to 17 count. For example, "(-18-)" is skipped, and "X(-16-)(-03-)" gives
        // 3.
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
        return julga(r, d, TValorCampo(d.valor(r)), contexto).veredito != Veredito::Valor;
    };
    // The || fold short-circuits, so no rule runs after the first marked column.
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
