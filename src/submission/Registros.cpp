/*
 * Holds a load's records compactly. A short line held whole is stored as a 2-byte header (length,
 * duplicate bit, critique bit) followed by its bytes in 1 MB chunks, and is cut again on every
 * read. Any other line keeps a full TNodeEstudante in blocks. A paged index of 32-bit entries maps
 * each line either to a block slot or, with the top bit set, to a byte offset in the chunks. Until
 * the first short line arrives the index stays empty and line i is record i. guarda takes lines in
 * order; ler hands back either the stored record or one rebuilt into the caller's local.
 */
#include "Registros.h"

#include "submission/LeitorRemessa.h"

#include <QtGlobal>

#include <cstring>

namespace {

// With the top bit as the flag, record numbers and chunk offsets must each stay below 2^31.
constexpr std::uint32_t kCurta = std::uint32_t(1) << 31; // an index entry that points at a short line
constexpr std::size_t kEntradasPorParte = std::size_t(1) << 16;
constexpr std::size_t kBytesPedaco = std::size_t(1) << 20;
constexpr std::uint16_t kDuplicado = 1u << 14;
constexpr std::uint16_t kCriticado = 1u << 15;
constexpr std::uint16_t kComprimento = 0x3FFF;

static_assert(TRegistros::kColunasCurtas <= kComprimento);
static_assert(TRegistros::kColunasCurtas * 3 >= 2 * sizeof(TNodeEstudante));

} // namespace

const TNodeEstudante *TRegistros::guarda(std::string_view linha, std::int64_t colunas)
{
    // The record has already been cut into the next free whole slot; guarda decides whether that
    // slot is kept.
    TNodeEstudante &registro = inteiro(m_inteiros);
    // Only a line held whole, one byte a character, can be cut again from its bytes.
    if (colunas < std::int64_t(kColunasCurtas) && linha.size() == std::size_t(colunas)) {
        // The slot is not consumed: m_inteiros does not advance, so the next line reuses it.
        guardaCurta(linha, registro);
        registro = TNodeEstudante(); // the place is the next line's, zero-filled
        return nullptr;
    }
    guardaInteiro();
    return &registro;
}

void TRegistros::guardaInteiro()
{
    Q_ASSERT(m_inteiros < m_blocos.size() * kBloco);
    // A record number of 2^31 or more would read as a short-line entry.
    if (m_inteiros >= kCurta)
        throw std::bad_alloc(); // past what an index entry can number
    // No index entry is needed while the index is empty, because identity still holds.
    if (!m_indice.empty())
        indexa(m_quantidade, std::uint32_t(m_inteiros));
    ++m_inteiros;
    ++m_quantidade;
}

void TRegistros::guardaCurta(std::string_view linha, const TNodeEstudante &registro)
{
    // The first short line ends identity, so entries for every earlier line are filled in first.
    if (m_indice.empty()) { // every line so far was whole: line i is record i
        for (std::size_t i = 0; i < m_quantidade; ++i)
            indexa(i, std::uint32_t(i));
    }
    indexa(m_quantidade, escreveCurta(linha, registro));
    ++m_quantidade;
}

std::uint32_t TRegistros::escreveCurta(std::string_view linha, const TNodeEstudante &registro)
{
    const std::size_t bytes = sizeof(std::uint16_t) + linha.size();
    // An entry never spans two chunks. When it does not fit, the rest of the current chunk is left
    // unused and a new chunk starts.
    if (m_pedacos.empty() || m_usadoNoPedaco + bytes > kBytesPedaco) {
        if (m_pedacos.size() * kBytesPedaco >= kCurta)
            throw std::bad_alloc();
        m_pedacos.push_back(std::make_unique_for_overwrite<char[]>(kBytesPedaco));
        m_usadoNoPedaco = 0;
    }
    // For example, the second chunk with 100 bytes used gives offset 1048576 + 100.
    const std::size_t onde = (m_pedacos.size() - 1) * kBytesPedaco + m_usadoNoPedaco;
    char *destino = m_pedacos.back().get() + m_usadoNoPedaco;
    // The low 14 bits hold the length, which is below kColunasCurtas, bit 14 holds the duplicate
    // flag and bit 15 the critique flag.
    const std::uint16_t cabeca = std::uint16_t(linha.size()) | (registro.boo_cpf_duplicado ? kDuplicado : 0) |
                                 (registro.boo_criticado ? kCriticado : 0);
    // Entries start at any byte, so the header is copied rather than read through a uint16_t
    // pointer.
    std::memcpy(destino, &cabeca, sizeof cabeca);
    if (!linha.empty())
        std::memcpy(destino + sizeof cabeca, linha.data(), linha.size());
    m_usadoNoPedaco += bytes;
    return kCurta | std::uint32_t(onde);
}

const TNodeEstudante *TRegistros::substitui(std::size_t i, std::string_view linha, std::int64_t colunas,
                                            const TNodeEstudante &registro)
{
    Q_ASSERT(i < m_quantidade);
    const std::uint32_t valor = entrada(i);
    // A whole record is overwritten in its own slot.
    if (!(valor & kCurta)) {
        inteiro(valor) = registro;
        return &inteiro(valor);
    }
    // The old bytes stay where they were, unused: edits are few.
    if (colunas < std::int64_t(kColunasCurtas) && linha.size() == std::size_t(colunas)) {
        indexa(i, escreveCurta(linha, registro));
        return nullptr;
    }
    // A short line whose replacement is not short gets a new whole slot, with a new block when the
    // last block is full.
    if (m_inteiros == m_blocos.size() * kBloco)
        m_blocos.push_back(novoBloco());
    if (m_inteiros >= kCurta)
        throw std::bad_alloc();
    inteiro(m_inteiros) = registro;
    indexa(i, std::uint32_t(m_inteiros));
    return &inteiro(m_inteiros++);
}

// Lines are indexed in order (a line's part exists once the line before it was indexed), or
// again after an edit.
void TRegistros::indexa(std::size_t linha, std::uint32_t valor)
{
    const std::size_t parte = linha / kEntradasPorParte;
    if (parte == m_indice.size())
        m_indice.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(kEntradasPorParte));
    m_indice[parte][linha % kEntradasPorParte] = valor;
}

std::uint32_t TRegistros::entrada(std::size_t i) const
{
    // An empty index means line i is record i.
    if (m_indice.empty())
        return std::uint32_t(i);
    return m_indice[i / kEntradasPorParte][i % kEntradasPorParte];
}

char *TRegistros::curta(std::uint32_t valor) const
{
    const std::size_t onde = valor & ~kCurta;
    return m_pedacos[onde / kBytesPedaco].get() + onde % kBytesPedaco;
}

const TNodeEstudante &TRegistros::ler(std::size_t i, TNodeEstudante &local) const
{
    Q_ASSERT(i < m_quantidade);
    const std::uint32_t valor = entrada(i);
    if (!(valor & kCurta))
        return inteiro(valor);
    const char *bytes = curta(valor);
    std::uint16_t cabeca;
    std::memcpy(&cabeca, bytes, sizeof cabeca);
    const std::size_t tamanho = cabeca & kComprimento;
    // The stored length is passed as colunas, since only lines held whole were stored short.
    TLeitorRemessa::Monta_Registro(std::string_view(bytes + sizeof cabeca, tamanho), std::int64_t(tamanho), local);
    local.boo_cpf_duplicado = (cabeca & kDuplicado) != 0;
    local.boo_criticado = (cabeca & kCriticado) != 0;
    return local;
}

TNodeEstudante &TRegistros::operator[](std::size_t i)
{
    // Only a whole record can be returned by reference; a short one has to go through ler.
    Q_ASSERT(i < m_quantidade && !(entrada(i) & kCurta));
    return inteiro(entrada(i));
}

void TRegistros::marcaCriticado(std::size_t i, bool criticado)
{
    marca(i, kCriticado, criticado);
}

void TRegistros::marcaDuplicado(std::size_t i, bool duplicado)
{
    marca(i, kDuplicado, duplicado);
}

void TRegistros::marca(std::size_t i, std::uint16_t bit, bool ligado)
{
    Q_ASSERT(i < m_quantidade);
    const std::uint32_t valor = entrada(i);
    if (!(valor & kCurta)) {
        (bit == kCriticado ? inteiro(valor).boo_criticado : inteiro(valor).boo_cpf_duplicado) = ligado;
        return;
    }
    char *bytes = curta(valor);
    std::uint16_t cabeca;
    std::memcpy(&cabeca, bytes, sizeof cabeca);
    // Sets or clears only the one bit, leaving the length and the other flag as they were.
    cabeca = ligado ? std::uint16_t(cabeca | bit) : std::uint16_t(cabeca & ~bit);
    std::memcpy(bytes, &cabeca, sizeof cabeca);
}

void TRegistros::clear()
{
    m_blocos.clear();
    m_inteiros = 0;
    m_pedacos.clear();
    m_usadoNoPedaco = 0;
    m_indice.clear();
    m_quantidade = 0;
}
