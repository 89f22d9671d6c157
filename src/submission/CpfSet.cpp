#include "CpfSet.h"

#include <QRandomGenerator>

#include <cstring>
#include <new>

#include "support/os/Memory.h"

// Windows-1252 case fold, so that texts differing only in letter case are the same CPF.
char CpfSet::foldCase(char byte)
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

namespace {

constexpr std::size_t kDigitos = 11;

// Every number of eleven digits is below 2^37.
constexpr int kBits = 37;
constexpr std::uint64_t kMask = (std::uint64_t(1) << kBits) - 1;
static_assert(99'999'999'999ull <= kMask);
constexpr int kMinBits = 10;
constexpr int kMaxBits = 32;

// One-to-one on 37 bits (xor, odd multipliers, xor-shifts), mixed with this run's secret: no file
// can be crafted so that its CPFs crowd into a few slots, which would make every insert walk a
// long cluster. One-to-one, so the slot and the bits kept name the number exactly.
std::uint64_t scramble(std::uint64_t number, std::uint64_t seed)
{
    std::uint64_t x = (number ^ seed) & kMask;
    x = (x * 0x9E3779B97F4A7C15ull) & kMask;
    x ^= x >> 19;
    x = (x * ((seed >> kBits) | 1)) & kMask;
    x ^= x >> 17;
    x = (x * 0xBF58476D1CE4E5B9ull) & kMask;
    return x ^ (x >> 13);
}

// How a table of 2^bits slots splits a scrambled number and a slot's 32 bits.
struct Layout
{
    explicit Layout(int bits) : restBits(kBits - bits), distanceBits(32 - restBits) {}
    std::size_t home(std::uint64_t h) const { return std::size_t(h >> restBits); }
    std::uint32_t slot(std::uint64_t h, std::uint32_t distance) const
    {
        return (std::uint32_t(h & ((std::uint64_t(1) << restBits) - 1)) << distanceBits) | (distance + 1);
    }
    // The farthest an entry may lie from its own slot.
    std::uint32_t maxDistance() const { return (std::uint32_t(1) << distanceBits) - 2; }
    std::uint32_t distance(std::uint32_t slot) const { return (slot & ((std::uint32_t(1) << distanceBits) - 1)) - 1; }
    std::uint64_t scrambled(std::uint32_t slot, std::size_t at, std::size_t mask) const
    {
        const std::size_t own = (at - distance(slot)) & mask;
        return (std::uint64_t(own) << restBits) | (slot >> distanceBits);
    }
    int restBits;
    int distanceBits;
};

enum class Placed { Added, Found, TooFar };

// Linear probing; no entry is ever removed, so the first free slot ends the search.
Placed place(std::uint32_t *table, std::size_t mask, const Layout &layout, std::uint64_t h)
{
    std::size_t i = layout.home(h);
    for (std::uint32_t d = 0; d <= layout.maxDistance(); ++d, i = (i + 1) & mask) {
        const std::uint32_t want = layout.slot(h, d);
        if (table[i] == 0) {
            table[i] = want;
            return Placed::Added;
        }
        if (table[i] == want) // the same own slot and the same kept bits: the same number
            return Placed::Found;
    }
    return Placed::TooFar;
}

} // namespace

CpfSet::CpfSet() : m_seed(QRandomGenerator::system()->generate64()) {}

bool CpfSet::insert(std::string_view key)
{
    if (key.empty())
        return false;
    if (std::uint64_t number = 0; asNumber(key, number))
        return insertNumber(number);
    QByteArray folded(key.data(), qsizetype(key.size()));
    for (char &c : folded)
        c = CpfSet::foldCase(c);
    const qsizetype before = m_outros.size();
    m_outros.insert(folded);
    return m_outros.size() == before;
}

bool CpfSet::asNumber(std::string_view key, std::uint64_t &number)
{
    if (key.size() != kDigitos)
        return false;
    number = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + std::uint64_t(c - '0');
    }
    return true;
}

void CpfSet::prefetch(std::string_view key) const
{
    std::uint64_t number = 0;
    if (m_capacidade != 0 && asNumber(key, number))
        Os::prefetch(&m_slots[Layout(m_bits).home(scramble(number, m_seed))]);
}

bool CpfSet::insertNumber(std::uint64_t number)
{
    if ((m_size + 1) * 10 > m_capacidade * 7)
        grow(m_bits == 0 ? kMinBits : m_bits + 1);
    const std::uint64_t h = scramble(number, m_seed);
    for (;;) {
        switch (place(m_slots.get(), m_capacidade - 1, Layout(m_bits), h)) {
        case Placed::Added: ++m_size; return false;
        case Placed::Found: return true;
        case Placed::TooFar: grow(m_bits + 1); break; // a cluster longer than a slot can tell: rare
        }
    }
}

void CpfSet::clear()
{
    m_slots.reset();
    m_bits = 0;
    m_capacidade = 0;
    m_size = 0;
    m_outros.clear();
}

void CpfSet::Liberar::operator()(std::uint32_t *p) const
{
    Os::freeTable(p);
}

void CpfSet::grow(int bits)
{
    // Only the old table and the new one exist meanwhile (4 and 8 MB at a million CPFs).
    for (;; ++bits) {
        if (bits > kMaxBits)
            throw std::bad_alloc();
        const std::size_t slotCount = std::size_t(1) << bits;
        void *memory = Os::allocateTable(slotCount * sizeof(std::uint32_t));
        if (!memory)
            throw std::bad_alloc();
        std::unique_ptr<std::uint32_t[], Liberar> table(static_cast<std::uint32_t *>(memory));
        const Layout oldLayout(m_bits);
        const Layout layout(bits);
        bool placed = true;
        for (std::size_t k = 0; k < m_capacidade && placed; ++k) {
            if (m_slots[k] != 0)
                placed = place(table.get(), slotCount - 1, layout, oldLayout.scrambled(m_slots[k], k, m_capacidade - 1)) ==
                         Placed::Added;
        }
        if (!placed)
            continue; // a cluster too long again: one size up
        m_slots.swap(table);
        m_bits = bits;
        m_capacidade = slotCount;
        return;
    }
}
