#pragma once

#include <QByteArray>
#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

// The CPF texts seen in one load, without quadratic search. A CPF of eleven digits, the usual
// case, is kept in a flat open-addressing table of 4 bytes a slot (one probe on average): its
// number goes through a seeded one-to-one scramble of 37 bits, whose top bits choose the slot
// and whose other bits the slot keeps, beside how far the entry lies from its own slot. Any
// other text goes to a hashed set. Both are seeded per run, so no file can be crafted to make
// the table slow. Letter case is ignored.
class CpfSet
{
public:
    CpfSet();
    // Adds the key; true when it was already there.
    bool insert(std::string_view key);
    // Starts fetching the slot of the key, so that a later insert finds it in cache.
    void prefetch(std::string_view key) const;
    void clear();
    std::size_t size() const { return m_size + std::size_t(m_outros.size()); }
    // The Windows-1252 case fold under which two texts are the same CPF.
    static char foldCase(char byte);
    // The number of a CPF of eleven digits; false for any other text.
    static bool asNumber(std::string_view key, std::uint64_t &number);

private:
    bool insertNumber(std::uint64_t number);
    // Rebuilds the table with at least 2^bits slots.
    void grow(int bits);

    struct Liberar
    {
        void operator()(std::uint32_t *p) const;
    };
    // 0: free; otherwise the scramble's low bits, then the distance from the entry's own slot + 1.
    std::unique_ptr<std::uint32_t[], Liberar> m_slots;
    int m_bits = 0; // the table has 2^m_bits slots
    std::size_t m_capacidade = 0;
    std::size_t m_size = 0;
    std::uint64_t m_seed;
    QSet<QByteArray> m_outros; // QHash's seed is random per process
};
