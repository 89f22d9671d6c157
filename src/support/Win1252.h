#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <string_view>

// The Windows-1252 code page: the single-byte form of the records and of the critique report.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// controls of the same value, as the Windows conversion does.
namespace Win1252 {

inline constexpr char kSubstitute = '?';

namespace detail {
inline constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}

constexpr char16_t toUnicode(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? detail::kHigh[byte - 0x80] : char16_t(byte);
}

// The byte of a code point, or -1 when the code page cannot hold it.
constexpr int fromUnicode(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return int(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (detail::kHigh[i] == codePoint)
            return 0x80 + i;
    }
    return -1;
}

QString toUnicode(std::string_view bytes);
// One substitute per character (code point) the code page cannot hold.
QByteArray fromUnicode(QStringView text);

} // namespace Win1252
