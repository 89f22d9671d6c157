#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Win1252.h"

// A text of at most N single-byte (Windows-1252) characters kept in place: no heap, so a
// million records stay compact. Assigning a longer text keeps its first N characters.
template <std::size_t N>
class BoundedText
{
    static_assert(N > 0 && N < 256);

public:
    constexpr BoundedText() = default;

    void assign(std::string_view bytes)
    {
        if (bytes.size() >= N) { // the usual case, a field of a whole line: a copy of known size
            m_length = static_cast<std::uint8_t>(N);
            std::memcpy(m_bytes, bytes.data(), N);
            return;
        }
        m_length = static_cast<std::uint8_t>(bytes.size());
        if (m_length != 0) // an empty view may carry no pointer at all
            std::memcpy(m_bytes, bytes.data(), m_length);
    }
    BoundedText &operator=(std::string_view bytes)
    {
        assign(bytes);
        return *this;
    }
    void assign(QStringView text)
    {
        const QByteArray bytes = Win1252::fromUnicode(text);
        assign(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }

    std::string_view view() const { return {m_bytes, m_length}; }
    operator std::string_view() const { return view(); }
    QString toString() const { return Win1252::toUnicode(view()); }

    // The field's first character; an empty field reads as character 0, as a zero-filled record does.
    char character() const { return m_length ? m_bytes[0] : '\0'; }
    std::size_t size() const { return m_length; }
    bool empty() const { return m_length == 0; }
    void clear() { *this = BoundedText(); }

    static constexpr std::size_t capacity = N;

private:
    std::uint8_t m_length = 0;
    char m_bytes[N] = {};
};
