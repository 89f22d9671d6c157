#include "CpfLines.h"

#include "submission/CpfSet.h"
#include "support/Txt.h"

#include <algorithm>
#include <tuple>

namespace {

bool before(const CpfLines::Entry &a, const CpfLines::Entry &b)
{
    return std::tie(a.key, a.line) < std::tie(b.key, b.line);
}

} // namespace

std::optional<CpfLines::Key> CpfLines::keyOf(std::string_view cpf)
{
    if (Txt.IsEmpty(cpf) || cpf == "00000000000")
        return std::nullopt;
    Key key{};
    const std::size_t n = std::min(cpf.size(), key.size() - 1);
    for (std::size_t i = 0; i < n; ++i)
        key[i] = CpfSet::foldCase(cpf[i]);
    key.back() = char(n);
    return key;
}

void CpfLines::build(std::size_t lines, const std::function<std::string_view(std::size_t)> &cpfOf)
{
    m_entries.clear();
    for (std::size_t i = 0; i < lines; ++i) {
        if (const std::optional<Key> key = keyOf(cpfOf(i)))
            m_entries.push_back({*key, std::uint32_t(i)});
    }
    std::sort(m_entries.begin(), m_entries.end(), before);
    m_built = true;
}

void CpfLines::clear()
{
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_built = false;
}

std::span<const CpfLines::Entry> CpfLines::lines(const Key &key) const
{
    const auto from = std::lower_bound(m_entries.begin(), m_entries.end(), Entry{key, 0}, before);
    auto to = from;
    while (to != m_entries.end() && to->key == key)
        ++to;
    return {from, to};
}

void CpfLines::add(const Key &key, std::uint32_t line)
{
    const Entry entry{key, line};
    m_entries.insert(std::lower_bound(m_entries.begin(), m_entries.end(), entry, before), entry);
}

void CpfLines::remove(const Key &key, std::uint32_t line)
{
    const Entry entry{key, line};
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), entry, before);
    if (at != m_entries.end() && at->key == key && at->line == line)
        m_entries.erase(at);
}
