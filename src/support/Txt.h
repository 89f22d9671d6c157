#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

// General text operations, reached as Txt.Operation(...). Texts are UTF-16, a "character"
// is one code unit. The overloads taking std::string_view work on Windows-1252 bytes, the
// form in which the loaded records keep their fields; they give the same answers.
struct TTxt
{
    static QString AllTrim(const QString &Value);
    static std::string_view AllTrim(std::string_view Value)
    {
        std::size_t begin = 0;
        std::size_t end = Value.size();
        // Fields are padded with blanks: skip them eight at a time before the exact test.
        constexpr std::uint64_t eightBlanks = 0x2020202020202020ull;
        while (end - begin >= 8) {
            std::uint64_t word;
            std::memcpy(&word, Value.data() + end - 8, 8);
            if (word != eightBlanks)
                break;
            end -= 8;
        }
        while (end > begin && static_cast<unsigned char>(Value[end - 1]) <= 32)
            --end;
        while (begin < end && static_cast<unsigned char>(Value[begin]) <= 32)
            ++begin;
        return Value.substr(begin, end - begin);
    }

    static bool IsEmpty(const QString &Value);
    static bool IsEmpty(std::string_view Value);
    // The same with the date separator given (the forms above read the regional one).
    static bool IsEmpty(const QString &Value, QChar dateSeparator);
    static bool IsEmpty(std::string_view Value, QChar dateSeparator);

    static QList<QString> Split(QChar Separator, const QString &Value);
    static bool Contains(const QString &Value, const QString &List);
    static qsizetype Len(const QString &Value) { return Value.size(); }
    static QString LowerAccents(const QString &Value, bool quote = false);
    static QString Initials(const QString &Value, bool quote = false);
    static QString PadLeft(const QString &Value, QChar Fill, int Width, bool quote = false);
    static QString Quoted(const QString &Value);
    static QString Replicate(const QString &Value, int Count, bool quote = false);
    static QString RemoveAccents(const QString &Value, bool quote = false);
    static std::int32_t DigitsToInt(const QString &Value, std::int32_t Default);
    static std::int32_t DigitsToInt(std::string_view Value, std::int32_t Default);
    static std::int64_t DigitsToInt64(const QString &Value, std::int64_t Default);
    static std::int64_t DigitsToInt64(std::string_view Value, std::int64_t Default);
    static QString CompactSpaces(const QString &Value, bool quote = false);

    // Length of the initials of a Windows-1252 text, without building them, counting no further
    // than limit: the name rules only ask whether a name has one initial or more.
    static qsizetype InitialsLength(std::string_view Value, qsizetype limit = std::numeric_limits<qsizetype>::max());

    // The accent fold of RemoveAccents followed by upper-casing a-z, as one table over
    // Windows-1252 bytes (every character the fold touches is a single byte there).
    static unsigned char NormalizeByte(unsigned char c) { return s_normalize[c]; }
    // NormalizeByte over n bytes (64 at a time on processors with AVX-512 VBMI).
    static void NormalizeBytes(const char *in, std::size_t n, char *out);

    // The date separator of the operating system's regional settings, read once. Tests
    // inject another one; a null QChar goes back to the system's.
    static QChar RegionalDateSeparator();
    static void SetRegionalDateSeparator(QChar separator);

private:
    static const std::array<unsigned char, 256> s_normalize;
};

inline constexpr TTxt Txt{};
