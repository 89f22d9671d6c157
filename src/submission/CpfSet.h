#pragma once

#include <QByteArray>
#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

// The CPF texts seen in one load, without quadratic search. A CPF of eleven digits, the usual
// case, is kept as its number in a flat open-addressing table (8 bytes a slot, one probe on
// average); any other text goes to a hashed set. Both hashes are seeded per run, so no file can
// be crafted to make the table slow. Letter case is ignored.
class TCpfSet
{
public:
    TCpfSet();
    // Adds the key; true when it was already there.
    bool insert(std::string_view key);
    // Starts fetching the slot of the key, so that a later insert finds it in cache.
    void prefetch(std::string_view key) const;
    // Room for about n keys without rehashing.
    void reserve(std::size_t n);
    void clear();
    std::size_t size() const { return m_size + std::size_t(m_outros.size()); }

private:
    static bool asNumber(std::string_view key, std::uint64_t &slotValue);
    bool insertNumber(std::uint64_t slotValue);
    void grow(std::size_t slotCount);

    struct Liberar
    {
        void operator()(std::uint64_t *p) const;
    };
    std::unique_ptr<std::uint64_t[], Liberar> m_slots; // 0: free; otherwise the number + 1
    std::size_t m_capacidade = 0;
    std::size_t m_size = 0;
    std::uint64_t m_seed;
    QSet<QByteArray> m_outros; // QHash's seed is random per process
};
