#include "CpfSet.h"

#include <QRandomGenerator>

#include <bit>
#include <cstring>
#include <new>

#include "support/os/Memory.h"

namespace {

// Windows-1252 case fold, so that texts differing only in letter case are the same CPF.
char foldCase(char byte)
{
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char>(c - 0x20);
    switch (c) {
    case 0x9A: return char(0x8A); // š
    case 0x9C: return char(0x8C); // œ
    case 0x9E: return char(0x8E); // ž
    case 0xFF: return char(0x9F); // ÿ
    default: return byte;
    }
}

constexpr std::size_t kDigitos = 11;

// The value mixed with this run's secret (splitmix64's finaliser): a file cannot be crafted so
// that its CPFs crowd into a few slotCount, which would make every insert walk a long cluster.
std::size_t slotOf(std::uint64_t value, std::uint64_t seed, std::size_t mask)
{
    std::uint64_t x = value ^ seed;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return std::size_t(x ^ (x >> 31)) & mask;
}

} // namespace

TCpfSet::TCpfSet() : m_seed(QRandomGenerator::system()->generate64()) {}

bool TCpfSet::insert(std::string_view key)
{
    if (key.empty())
        return false;
    if (std::uint64_t slotValue = 0; asNumber(key, slotValue))
        return insertNumber(slotValue);
    QByteArray folded(key.data(), qsizetype(key.size()));
    for (char &c : folded)
        c = foldCase(c);
    const qsizetype before = m_outros.size();
    m_outros.insert(folded);
    return m_outros.size() == before;
}

bool TCpfSet::asNumber(std::string_view key, std::uint64_t &slotValue)
{
    if (key.size() != kDigitos)
        return false;
    std::uint64_t number = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + std::uint64_t(c - '0');
    }
    slotValue = number + 1;
    return true;
}

void TCpfSet::prefetch(std::string_view key) const
{
    std::uint64_t slotValue = 0;
    if (m_capacidade != 0 && asNumber(key, slotValue))
        Os::prefetch(&m_slots[slotOf(slotValue, m_seed, m_capacidade - 1)]);
}

bool TCpfSet::insertNumber(std::uint64_t slotValue)
{
    if ((m_size + 1) * 10 > m_capacidade * 7)
        grow(m_capacidade == 0 ? 1024 : m_capacidade * 2);
    const std::size_t mask = m_capacidade - 1;
    for (std::size_t i = slotOf(slotValue, m_seed, mask);; i = (i + 1) & mask) {
        if (m_slots[i] == slotValue)
            return true;
        if (m_slots[i] == 0) {
            m_slots[i] = slotValue;
            ++m_size;
            return false;
        }
    }
}

void TCpfSet::reserve(std::size_t n)
{
    const std::size_t slotCount = std::bit_ceil(n * 10 / 7 + 1);
    if (slotCount > m_capacidade)
        grow(slotCount);
}

void TCpfSet::clear()
{
    m_slots.reset();
    m_capacidade = 0;
    m_size = 0;
    m_outros.clear();
}

void TCpfSet::Liberar::operator()(std::uint64_t *p) const
{
    Os::freeTable(p);
}

void TCpfSet::grow(std::size_t slotCount)
{
    void *memory = Os::allocateTable(slotCount * sizeof(std::uint64_t));
    if (!memory)
        throw std::bad_alloc();
    std::unique_ptr<std::uint64_t[], Liberar> old(static_cast<std::uint64_t *>(memory));
    old.swap(m_slots);
    const std::size_t oldCapacity = m_capacidade;
    m_capacidade = slotCount;
    const std::size_t mask = slotCount - 1;
    for (std::size_t k = 0; k < oldCapacity; ++k) {
        const std::uint64_t value = old[k];
        if (value == 0)
            continue;
        std::size_t i = slotOf(value, m_seed, mask);
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = value;
    }
}
