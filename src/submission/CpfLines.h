#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

// Which lines hold each CPF, in file order: what an edit of one CPF needs to tell again which line
// is the first of its CPF (kept unflagged) and which repeat it. Built from the records (no pass
// over the file), in steps if need be: a window builds it while idle after a load, and an edit that
// comes first finishes it. Afterwards an edit moves one entry. A CPF of eleven digits costs 8 bytes
// a line (ChaveCpf), any other text 16.
class CpfLines
{
public:
    // The folded CPF text and its length.
    using Key = std::array<char, 12>;
    // cpfOf(i): the CPF field of line i.
    using CpfOf = std::function<std::string_view(std::size_t)>;

    // The key of a CPF text (the record's field); none for a text the duplicate rule skips
    // (blank, or all zeros), as the load skips it.
    static std::optional<Key> keyOf(std::string_view cpf);

    // Goes on with the build: up to `steps` more lines taken in, or once all are, one pass of the
    // sort (a pass costs about as much as some tens of thousands of lines); everything left when
    // steps is unbounded. Answers whether the index is complete. The lines must stay as they are
    // until it is.
    bool build(std::size_t lines, const CpfOf &cpfOf, std::size_t steps = std::numeric_limits<std::size_t>::max());
    bool built() const { return m_built; }
    void clear();

    // The lines that hold the key, in file order.
    std::vector<std::uint32_t> lines(const Key &key) const;
    // The first of them; none when no line holds the key.
    std::optional<std::uint32_t> first(const Key &key) const;
    void add(const Key &key, std::uint32_t line);
    void remove(const Key &key, std::uint32_t line);

private:
    struct Entry
    {
        Key key;
        std::uint32_t line;
    };
    static bool before(const Entry &a, const Entry &b);
    // The CPF's number when the key and the line fit in a ChaveCpf.
    static std::optional<std::uint64_t> numberOf(const Key &key, std::uint32_t line);
    void take(std::string_view cpf, std::uint32_t line);

    std::vector<std::uint64_t> m_numbers; // ChaveCpf keys, sorted
    std::vector<Entry> m_others;          // any other key, by key then line
    // While building: the lines taken in so far, the passes of the sort made, and its room.
    std::size_t m_taken = 0;
    int m_passes = 0;
    std::vector<std::uint64_t> m_room;
    bool m_built = false;
};
