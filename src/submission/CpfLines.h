#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Which lines hold each CPF, in file order: what an edit of one CPF needs to tell again which line
// is the first of its CPF (kept unflagged) and which repeat it. Built once, on the first CPF edit,
// from the records (no pass over the file); afterwards an edit moves one entry. 16 bytes a line.
class CpfLines
{
public:
    // The folded CPF text and its length.
    using Key = std::array<char, 12>;
    struct Entry
    {
        Key key;
        std::uint32_t line;
    };

    // The key of a CPF text (the record's field); none for a text the duplicate rule skips
    // (blank, or all zeros), as the load skips it.
    static std::optional<Key> keyOf(std::string_view cpf);

    // cpfOf(i): the CPF field of line i.
    void build(std::size_t lines, const std::function<std::string_view(std::size_t)> &cpfOf);
    bool built() const { return m_built; }
    void clear();

    // The lines that hold the key, in file order.
    std::span<const Entry> lines(const Key &key) const;
    void add(const Key &key, std::uint32_t line);
    void remove(const Key &key, std::uint32_t line);

private:
    std::vector<Entry> m_entries; // by key, then line
    bool m_built = false;
};
