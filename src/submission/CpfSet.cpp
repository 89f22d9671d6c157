#include "CpfSet.h"

#include <cstring>

namespace {

// Windows-1252 case fold, so that texts differing only in letter case are the same CPF.
unsigned char foldCase(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    default: return c;
    }
}

std::uint64_t hashKey(const char *key, std::size_t length)
{
    std::uint64_t h = 1469598103934665603ull ^ length; // FNV-1a
    for (std::size_t i = 0; i < TCpfSet::kKeySize; ++i) {
        h ^= static_cast<unsigned char>(key[i]);
        h *= 1099511628211ull;
    }
    return h ^ (h >> 29);
}

} // namespace

bool TCpfSet::insert(std::string_view key)
{
    if (key.empty())
        return false;
    if ((m_size + 1) * 4 > m_slots.size() * 3)
        grow();
    char folded[kKeySize] = {};
    const std::size_t length = key.size() < kKeySize ? key.size() : kKeySize;
    for (std::size_t i = 0; i < length; ++i)
        folded[i] = static_cast<char>(foldCase(static_cast<unsigned char>(key[i])));
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hashKey(folded, length) & mask;
    for (;; i = (i + 1) & mask) {
        Slot &slot = m_slots[i];
        if (slot.length == 0) {
            std::memcpy(slot.key, folded, kKeySize);
            slot.length = static_cast<std::uint8_t>(length);
            ++m_size;
            return false;
        }
        if (slot.length == length && std::memcmp(slot.key, folded, kKeySize) == 0)
            return true;
    }
}

void TCpfSet::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_size = 0;
}

void TCpfSet::grow()
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    m_size = 0;
    for (const Slot &slot : old) {
        if (slot.length != 0)
            insert(std::string_view(slot.key, slot.length));
    }
}
