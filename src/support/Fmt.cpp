/*
 * Turns numbers and CPF texts into display text. Thousands and Number both group their integer
 * digits through groupDigits, and Group does the same for any text with any group size.
 */
#include "Fmt.h"

#include "Txt.h"

#include <QLocale>

#include <cmath>

namespace {

// Groups the decimal digits of an integer text in threes from the right.
QString groupDigits(const QString &digits, QChar separator)
{
    QString result;
    result.reserve(digits.size() + digits.size() / 3);
    const qsizetype length = digits.size();
    for (qsizetype i = 0; i < length; ++i) {
        // A separator goes before each digit that leaves a multiple of three digits to its right:
        // "1234567" has length 7, so separators go before i=1 and i=4, giving "1,234,567".
        if (i > 0 && (length - i) % 3 == 0)
            result.append(separator);
        result.append(digits.at(i));
    }
    return result;
}

} // namespace

QString TFmt::Thousands(std::int32_t Value)
{
    const QLocale locale;
    // The value is widened before negating, so the lowest int32 value, -2147483648, becomes
    // 2147483648 without overflow.
    const std::int64_t magnitude = Value < 0 ? -std::int64_t(Value) : std::int64_t(Value);
    const QString grouped = groupDigits(QString::number(magnitude), locale.groupSeparator().front());
    return Value < 0 ? locale.negativeSign() + grouped : grouped;
}

QString TFmt::Group(const QString &Value, std::int16_t Size, QChar Separator)
{
    const QString t = Txt.AllTrim(Value);
    QString result;
    result.reserve(t.size() + (Size > 0 ? t.size() / Size : 0));
    int counter = 0;
    // Walks from the right and puts a separator before every Size characters; with Size 3,
    // "123456" becomes "123 456" when the separator is a space.
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        if (counter == Size) {
            result.prepend(Separator);
            counter = 0;
        }
        result.prepend(t.at(i));
        ++counter;
    }
    return result;
}

QString TFmt::CPF(const QString &Value, bool Mask)
{
    QString digits;
    // Only ASCII digits are kept, so dots, dashes and spaces in the input vanish.
    for (QChar c : Value) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    // Pads on the left with spaces to 11 characters and keeps the last 11; nine digits "123456789"
    // show as "  1.234.567-89".
    if (digits.size() < 11)
        digits.prepend(QString(11 - digits.size(), u' '));
    digits = digits.right(11);
    const QString built = digits.mid(0, 3) + u'.' + digits.mid(3, 3) + u'.' + digits.mid(6, 3) + u'-' + digits.mid(9, 2);
    if (!Mask && built == u"   .   .   -  ")
        return {};
    return built;
}

QString TFmt::Number(double Value, std::uint8_t Decimals, QChar DecimalSeparator, QChar ThousandSeparator)
{
    const double scale = std::pow(10.0, Decimals);
    const double scaled = std::round(std::fabs(Value) * scale); // halves away from zero
    // Padding to Decimals + 1 keeps at least one integer digit: 0.05 with 2 decimals scales to 5,
    // pads to "005" and shows as "0.05".
    const QString digits = QString::number(scaled, 'f', 0).rightJustified(Decimals + 1, u'0');
    const qsizetype integerLength = digits.size() - Decimals;
    QString result = groupDigits(digits.left(integerLength), ThousandSeparator);
    if (Decimals > 0)
        result += DecimalSeparator + digits.mid(integerLength);
    // The sign is shown only when something non-zero survives the rounding, so -0.001 with 2
    // decimals shows as "0.00"; 1234.567 with 2 decimals gives 123457 and shows as "1,234.57".
    return (Value < 0 && scaled != 0) ? u'-' + result : result;
}
