#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

// The CPF texts seen in one load, without quadratic search. A CPF of eleven digits, the usual
// case, is kept as its number in a flat open-addressing table (8 bytes a slot, one probe on
// average); any other text goes to an ordinary hashed set. Letter case is ignored.
class TCpfSet
{
public:
    // Adds the key; true when it was already there.
    bool insert(std::string_view key);
    // Starts fetching the slot of the key, so that a later insert finds it in cache.
    void prefetch(std::string_view key) const;
    // Room for about n keys without rehashing.
    void reserve(std::size_t n);
    void clear();
    std::size_t size() const { return m_size + m_outros.size(); }

private:
    static bool asNumber(std::string_view key, std::uint64_t &slotValue);
    bool insertNumber(std::uint64_t slotValue);
    void grow(std::size_t slots);

    struct Liberar
    {
        void operator()(std::uint64_t *p) const;
    };
    std::unique_ptr<std::uint64_t[], Liberar> m_slots; // 0: free; otherwise the number + 1
    std::size_t m_capacidade = 0;
    std::size_t m_size = 0;
    std::unordered_set<std::string> m_outros;
};
