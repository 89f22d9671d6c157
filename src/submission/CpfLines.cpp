/*
 * Indexes which lines hold each CPF key, in two sorted stores: an eleven-digit CPF whose line fits
 * is packed with that line into one 64-bit ChaveCpf value in m_numbers, and any other key is kept
 * as a folded Key plus line in m_others. build is called until it answers true. It first feeds
 * lines to take, then runs ChaveCpf's sort passes with m_room as scratch, then frees that scratch
 * and sorts m_others. lines, first, add and remove assert m_built and binary-search both stores.
 */
#include "CpfLines.h"

#include "submission/ChaveCpf.h"
#include "submission/CpfSet.h"
#include "support/Txt.h"

#include <QtGlobal>

#include <algorithm>
#include <tuple>

bool CpfLines::before(const Entry &a, const Entry &b)
{
    // Orders by key, then by line, so one key's lines sit together in rising line order, which the
    // searches in lines, add and remove rely on.
    return std::tie(a.key, a.line) < std::tie(b.key, b.line);
}

std::optional<CpfLines::Key> CpfLines::keyOf(std::string_view cpf)
{
    if (Txt.IsEmpty(cpf) || cpf == "00000000000")
        return std::nullopt;
    Key key{};
    // The last byte holds the length, so at most eleven characters are kept: two longer texts that
    // share their first eleven folded characters get the same key.
    const std::size_t n = std::min(cpf.size(), key.size() - 1);
    for (std::size_t i = 0; i < n; ++i)
        key[i] = CpfSet::foldCase(cpf[i]);
    // Storing the length keeps short texts apart: "ab" and "ab" followed by a zero byte get
    // different keys.
    key.back() = char(n);
    return key;
}

std::optional<std::uint64_t> CpfLines::numberOf(const Key &key, std::uint32_t line)
{
    std::uint64_t number = 0;
    // Only exactly eleven digits turn into a number, and only a line up to kMaxLinha can be
    // packed. Anything else goes to m_others, so add and remove pick the same store that take did.
    if (line > ChaveCpf::kMaxLinha || !CpfSet::asNumber(std::string_view(key.data(), std::size_t(key.back())), number))
        return std::nullopt;
    return number;
}

void CpfLines::take(std::string_view cpf, std::uint32_t line)
{
    // Eleven digits, the usual case, need no key: no fold turns another character into a digit.
    if (std::uint64_t number = 0; line <= ChaveCpf::kMaxLinha && CpfSet::asNumber(cpf, number) && number != 0) {
        // Packed values stay unsorted until the sort passes in build have run.
        m_numbers.push_back(ChaveCpf::empacota(number, line));
        return;
    }
    if (const std::optional<Key> key = keyOf(cpf))
        m_others.push_back({*key, line});
}

bool CpfLines::build(std::size_t lines, const CpfOf &cpfOf, std::size_t steps)
{
    // With unbounded steps the loop runs to completion in one call; otherwise each call does one
    // unit of work, either a chunk of lines or one pass, and returns.
    const bool all = steps == std::numeric_limits<std::size_t>::max();
    while (!m_built) {
        if (m_taken < lines) {
            if (m_taken == 0)
                m_numbers.reserve(lines);
            // The min keeps the last chunk from running past lines.
            for (const std::size_t end = m_taken + std::min(steps, lines - m_taken); m_taken < end; ++m_taken)
                take(cpfOf(m_taken), std::uint32_t(m_taken));
        } else if (m_passes < ChaveCpf::kPassos) {
            ChaveCpf::ordenaPasso(m_numbers, m_room, m_passes);
            ++m_passes; // once done: a pass cut short by a lack of memory is made again
        } else {
            m_room.clear();
            m_room.shrink_to_fit();
            // m_others is sorted only once, after every line has been taken in.
            std::sort(m_others.begin(), m_others.end(), before);
            m_built = true;
        }
        if (!all)
            break;
    }
    return m_built;
}

void CpfLines::clear()
{
    m_numbers.clear();
    m_numbers.shrink_to_fit();
    m_others.clear();
    m_others.shrink_to_fit();
    m_room.clear();
    m_room.shrink_to_fit();
    m_taken = 0;
    m_passes = 0;
    m_built = false;
}

std::vector<std::uint32_t> CpfLines::lines(const Key &key) const
{
    Q_ASSERT(m_built);
    std::vector<std::uint32_t> found;
    // Lines past what a ChaveCpf holds come after those it holds: file order is kept.
    if (const std::optional<std::uint64_t> number = numberOf(key, 0)) {
        for (auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), ChaveCpf::empacota(*number, 0));
             it != m_numbers.end() && ChaveCpf::cpf(*it) == *number; ++it)
            found.push_back(std::uint32_t(ChaveCpf::linha(*it)));
    }
    // m_others is searched as well, because a digit key whose line was above kMaxLinha lands
    // there.
    for (auto it = std::lower_bound(m_others.begin(), m_others.end(), Entry{key, 0}, before);
         it != m_others.end() && it->key == key; ++it)
        found.push_back(it->line);
    return found;
}

std::optional<std::uint32_t> CpfLines::first(const Key &key) const
{
    const std::vector<std::uint32_t> all = lines(key);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

void CpfLines::add(const Key &key, std::uint32_t line)
{
    Q_ASSERT(m_built);
    if (const std::optional<std::uint64_t> number = numberOf(key, line)) {
        const std::uint64_t packed = ChaveCpf::empacota(*number, line);
        // A sorted insert keeps the order that lines() searches on. It moves the tail, so it costs
        // time linear in the store's size.
        m_numbers.insert(std::lower_bound(m_numbers.begin(), m_numbers.end(), packed), packed);
        return;
    }
    const Entry entry{key, line};
    m_others.insert(std::lower_bound(m_others.begin(), m_others.end(), entry, before), entry);
}

void CpfLines::remove(const Key &key, std::uint32_t line)
{
    Q_ASSERT(m_built);
    if (const std::optional<std::uint64_t> number = numberOf(key, line)) {
        const std::uint64_t packed = ChaveCpf::empacota(*number, line);
        const auto at = std::lower_bound(m_numbers.begin(), m_numbers.end(), packed);
        // Removing a pair that is not stored does nothing.
        if (at != m_numbers.end() && *at == packed)
            m_numbers.erase(at);
        return;
    }
    const Entry entry{key, line};
    const auto at = std::lower_bound(m_others.begin(), m_others.end(), entry, before);
    if (at != m_others.end() && at->key == key && at->line == line)
        m_others.erase(at);
}
