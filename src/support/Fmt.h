#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// Display formats, reached as Fmt.Operation(...).
struct TFmt
{
    // "##,###,##0" with the program's own locale (QLocale()).
    static QString Thousands(std::int32_t Value);
    static QString Group(const QString &Value, std::int16_t Size, QChar Separator);
    // 999.999.999-99; with Mask false a text without any digit gives an empty text.
    static QString CPF(const QString &Value, bool Mask);
    // "##,###,##0" plus Decimals zeros, with the given separators.
    static QString Number(double Value, std::uint8_t Decimals, QChar DecimalSeparator, QChar ThousandSeparator);
};

inline constexpr TFmt Fmt{};
