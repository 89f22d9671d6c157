/*
 * Turns one file's records, as the load hands them over, into what the run-wide steps keep: packed
 * CPF-and-line keys, the byte offsets of every eighth line, CPF-list rows and per-code counts.
 * adiciona runs once per record in line order, after inicioDaLinha has given that line's start.
 * conclui sorts the keys once the load goes through, and descarta empties everything when it is
 * undone. The free helpers turn a CPF field into a number and back, and Windows-1252 text into
 * escaped UTF-8 for the list rows.
 */
#include "ColetaArquivo.h"

#include "critique/ContagemFalhas.h"
#include "critique/CpfRules.h"
#include "support/Txt.h"
#include "support/Win1252.h"

#include <algorithm>
#include <charconv>

namespace Lote {

std::optional<std::uint64_t> cpfValido(const TNodeEstudante &registro, bool semFalha)
{
    // A record without any marker has a valid CPF used by no earlier line: the rule need not run again.
    const std::string_view cpf = registro.str_cpf.view();
    if (cpf.size() != 11 || (!semFalha && codigoMarcadorCpf(cpf, registro.boo_cpf_duplicado) != -1))
        return std::nullopt;
    std::uint64_t numero = 0;
    for (const char c : cpf) {
        if (c < '0' || c > '9') // a valid CPF in an eleven-character field is its eleven digits
            return std::nullopt;
        // Digits fold left to right: "00000000191" yields 191, losing the leading zeros that
        // digitosCpf puts back.
        numero = numero * 10 + std::uint64_t(c - '0');
    }
    return numero;
}

std::string digitosCpf(std::uint64_t cpf)
{
    std::string texto(11, '0');
    // Fills from the right and stops once the number is used up, so the zeros already there pad
    // it: 191 becomes "00000000191", and 0 stays eleven zeros.
    for (std::size_t i = 11; i-- > 0 && cpf > 0; cpf /= 10)
        texto[i] = char('0' + cpf % 10);
    return texto;
}

std::string textoUtf8(std::string_view win1252)
{
    // Without a QString: a CPF list writes two of these for every valid CPF, most of them ASCII.
    const std::string_view aparado = Txt.AllTrim(win1252);
    // Pure ASCII is already UTF-8, so the trimmed bytes are copied unchanged.
    if (std::all_of(aparado.begin(), aparado.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(aparado);
    std::string texto;
    texto.reserve(aparado.size() + 8);
    for (const char c : aparado) {
        const char32_t u = Win1252::toUnicode(static_cast<unsigned char>(c));
        // Each byte's code point is written as one to three UTF-8 bytes: 0xE9 decodes to U+00E9
        // and becomes C3 A9.
        if (u < 0x80) {
            texto.push_back(char(u));
        } else if (u < 0x800) {
            texto.push_back(char(0xC0 | (u >> 6)));
            texto.push_back(char(0x80 | (u & 0x3F)));
        } else {
            texto.push_back(char(0xE0 | (u >> 12)));
            texto.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            texto.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return texto;
}

void acrescentaEscapado(std::string &linha, std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto especial = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F || c == '%' || c == ';';
    };
    // With nothing to escape, the text is appended in one call.
    if (std::none_of(utf8.begin(), utf8.end(), especial)) {
        linha.append(utf8);
        return;
    }
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        // ';' (0x3B) becomes "%3B" and '%' becomes "%25", so a field cannot split the row and
        // desescapa can restore it.
        if (b < 0x20 || b == 0x7F || c == '%' || c == ';') {
            linha.push_back('%');
            linha.push_back(kHex[b >> 4]);
            linha.push_back(kHex[b & 0xF]);
        } else {
            linha.push_back(c);
        }
    }
}

// m_cpfs is also set when only the list is asked for, because list rows are written only for CPFs
// that get a key.
TColetaArquivo::TColetaArquivo(bool cpfs, bool lista, bool codigos)
    : m_cpfs(cpfs || lista), m_marcar(cpfs), m_listar(lista), m_codigos(codigos)
{}

void TColetaArquivo::adiciona(const TNodeEstudante &registro, std::int64_t linha, bool comErro)
{
    if (m_codigos && comErro) {
        // Bit c of the mask is set when the record carries code c; each set bit adds one to that
        // code's count.
        const std::uint32_t codigos = codigosDoRegistro(registro, m_contexto);
        for (int c = 0; c < kQtdCodigos; ++c)
            m_porCodigo[std::size_t(c)] += (codigos >> c) & 1U;
    }
    if (!m_cpfs)
        return;
    if (m_marcar && (linha - 1) % kLinhasPorMarco == 0 && linha <= ChaveCpf::kMaxLinha)
        m_marcos.push_back(m_inicioDaLinha);
    const std::optional<std::uint64_t> cpf = cpfValido(registro, !comErro);
    if (!cpf)
        return;
    // A line number past what a key's line field holds cannot be packed, so that CPF is only
    // counted.
    if (linha > ChaveCpf::kMaxLinha) {
        ++m_foraDoLimite;
        return;
    }
    m_chaves.push_back(ChaveCpf::empacota(*cpf, linha));
    if (!m_listar)
        return;
    // The row reuses m_linha's buffer, in the form "cpf;linha;escola;nome" ending in '\n'.
    m_linha = digitosCpf(*cpf);
    m_linha.push_back(';');
    // Twenty-four characters hold any int64 in decimal, sign included.
    char numero[24];
    m_linha.append(numero, std::to_chars(numero, numero + sizeof numero, linha).ptr);
    m_linha.push_back(';');
    acrescentaEscapado(m_linha, textoUtf8(registro.str_escola.view()));
    m_linha.push_back(';');
    acrescentaEscapado(m_linha, textoUtf8(registro.str_nome.view()));
    m_linha.push_back('\n');
    (void)m_lista.append(m_linha); // a spool's failure stays with it and is read when the list is written
}

void TColetaArquivo::conclui()
{
    ChaveCpf::ordena(m_chaves); // they came in line order
    // The keys and marks stay in memory until the cross-file step, so their unused capacity is
    // released now.
    m_chaves.shrink_to_fit();
    m_marcos.shrink_to_fit();
}

void TColetaArquivo::descarta()
{
    // Assigning empty containers frees their storage, which clear() would keep.
    m_chaves = {};
    m_marcos = {};
    m_lista.clear();
    m_porCodigo = {};
    m_foraDoLimite = 0;
}

} // namespace Lote
