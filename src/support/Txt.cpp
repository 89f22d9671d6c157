/*
 * Text helpers for TTxt: trimming, accent folding and lowering through 256-entry tables built at
 * compile time, digit extraction with an overflow fallback, initials, padding, quoting, and the
 * test for blank text or an empty date mask. The tables cover only code units below 256; anything
 * above passes through unchanged. NormalizeBytes runs s_normalize over raw bytes, with an AVX-512
 * path chosen once at start-up when the processor has it. The regional date separator is read from
 * the system locale on first use and cached in an atomic that SetRegionalDateSeparator may
 * overwrite.
 */
#include "Txt.h"

#include "Win1252.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Accent fold: source characters and their replacements, in the order the fold defines.
constexpr char16_t kAccentSource[] = u"*\u00BA-/,\u00C1\u00E1\u00C9\u00E9\u00CD\u00ED\u00D3\u00F3\u00DA\u00FA"
                                     u"\u00C7\u00E7\u00C2\u00E2\u00CA\u00EA\u00CE\u00EE\u00D4\u00F4\u00DB\u00FB"
                                     u"\u00C3\u00E3\u00D5\u00F5\u00C0\u00E0\u00C8\u00E8\u00CC\u00EC\u00D2\u00F2"
                                     u"\u00D9\u00F9\u00C4\u00E4\u00CB\u00EB\u00CF\u00EF\u00D6\u00F6\u00DC\u00FC"
                                     u"\u00B4`^~\u00A8\"&%'";
constexpr char16_t kAccentTarget[] = u"     AaEeIiOoUuCcAaEeIiOoUuAaOoAaEeIiOoUuAaEeIiOoUu         ";
static_assert(std::size(kAccentSource) == 61 && std::size(kAccentTarget) == 61);

// Every source character lies below U+0100, so one 256-entry table maps the whole fold.
constexpr std::array<char16_t, 256> makeFoldTable()
{
    std::array<char16_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<char16_t>(c);
    // Each source character maps to the target at the same index; i + 1 stops before the
    // terminating null. A character listed twice would keep its last target.
    for (std::size_t i = 0; i + 1 < std::size(kAccentSource); ++i)
        table[kAccentSource[i]] = kAccentTarget[i];
    return table;
}
constexpr std::array<char16_t, 256> kFold = makeFoldTable();

constexpr std::array<char16_t, 256> makeLowerAccentsTable()
{
    std::array<char16_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<char16_t>(c);
    constexpr char16_t capitals[] = u"\u00C0\u00C1\u00C2\u00C3\u00C7\u00C8\u00C9\u00CA\u00CC\u00CD"
                                    u"\u00D2\u00D3\u00D4\u00D5\u00D9\u00DA\u00DB";
    for (std::size_t i = 0; i + 1 < std::size(capitals); ++i)
        table[capitals[i]] = static_cast<char16_t>(capitals[i] + 0x20);
    return table;
}
constexpr std::array<char16_t, 256> kLowerAccents = makeLowerAccentsTable();

char16_t unitOf(QChar c) { return c.unicode(); }
// Bytes are read as Windows-1252 so that a byte text is tested against the same digits and mask
// characters as a QString.
char16_t unitOf(char c) { return Win1252::toUnicode(static_cast<unsigned char>(c)); }

template <typename Int, typename Chars>
Int digitsTo(const Chars &value, Int fallback)
{
    constexpr Int limit = std::numeric_limits<Int>::max();
    bool anyDigit = false;
    Int result = 0;
    // Non-digits are skipped, not stopped at: "12-3a4" gives 1234.
    for (auto ch : value) {
        const char16_t c = unitOf(ch);
        if (c < u'0' || c > u'9')
            continue;
        const Int digit = c - u'0';
        anyDigit = true;
        // The overflow test works before multiplying. For int32 with result 214748364, a digit 8
        // fails since (2147483647 - 8) / 10 = 214748363, while a 7 passes and gives 2147483647.
        if (result > (limit - digit) / 10)
            return fallback; // out of range
        result = result * 10 + digit;
    }
    // A text with no digits, or with only zeros, gives the fallback, so 0 comes back only when it
    // is the fallback.
    return (!anyDigit || result == 0) ? fallback : result;
}

std::atomic<char16_t> g_dateSeparator{0};

char16_t systemDateSeparator()
{
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    for (QChar c : format) {
        // The first character that is neither a letter nor a quote is taken, so "dd/MM/yyyy" gives
        // '/' and "dd.MM.yy" gives '.'. A format with none gives '/'.
        if (!c.isLetter() && c != u'\'')
            return c.unicode();
    }
    return u'/';
}

// Empty date masks, tested in this order; '\0' stands for the regional separator.
constexpr std::u16string_view kMasks[] = {u"  \0  \0    ", u"    \0  \0  ", u"  -  -    ", u"    -  -  ",
                                          u"  .  .    ", u"    .  .  ", u"  /  /    ", u"    /  /  "};

template <typename Chars>
bool isEmptyMask(const Chars &value, char16_t separator)
{
    // Every mask is ten characters, a four-digit year first or last.
    if (value.size() != 10)
        return false;
    for (std::u16string_view mask : kMasks) {
        bool same = true;
        for (std::size_t i = 0; i < 10 && same; ++i) {
            const char16_t want = mask[i] == u'\0' ? separator : mask[i];
            // With '/' as separator, "  /  /    " matches the first mask as well as the slash one.
            same = unitOf(value[i]) == want;
        }
        if (same)
            return true;
    }
    return false;
}

} // namespace

namespace {
constexpr std::array<unsigned char, 256> makeNormalizeTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        // Each byte is looked up as the code point of the same value. After the fold only ASCII a
        // to z are uppercased, so table['a'] is 'A' and folded accented letters come out as
        // capitals.
        const char16_t folded = kFold[c];
        table[c] = static_cast<unsigned char>(folded >= u'a' && folded <= u'z' ? folded - 0x20 : folded);
    }
    return table;
}
} // namespace

// Shared by the scalar loop and the vector path, which loads its 256 entries as four 64-byte
// registers.
const std::array<unsigned char, 256> TTxt::s_normalize = makeNormalizeTable();

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CARTELIX_NORMALIZE_VBMI 1
namespace {

// The whole table sits in four registers; each byte picks its entry with one permute of two of
// them and the sign bit chooses which pair. No branch depends on the text.
__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2"))) void normalizeVbmi(const unsigned char *table, const char *in,
                                                                         std::size_t n, char *out)
{
    const __m512i t0 = _mm512_loadu_si512(table);
    const __m512i t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128);
    const __m512i t3 = _mm512_loadu_si512(table + 192);
    for (std::size_t i = 0; i < n; i += 64) {
        // For the tail the mask keeps the low n - i bits: 5 bytes left give 0x1F, so the masked
        // load reads and the masked store writes nothing past n.
        const __mmask64 bytes = n - i >= 64 ? ~__mmask64(0) : _bzhi_u64(~std::uint64_t(0), unsigned(n - i));
        const __m512i v = _mm512_maskz_loadu_epi8(bytes, in + i);
        // Each index byte's low seven bits pick one of 128 entries from a register pair, and the
        // byte's sign bit then picks the upper pair's result. Example: 0xC1 keeps 0x41 and, being
        // negative, takes entry 65 of t2:t3, which is table[193].
        const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
        _mm512_mask_storeu_epi8(out + i, bytes, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high));
    }
}

// A call of NormalizeBytes from other start-up code before this initializer runs sees the
// zero-initialized false and uses the scalar loop.
const bool g_vbmi = [] {
    __builtin_cpu_init(); // this may run before the library's own start-up code
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
}();

} // namespace
#endif

void TTxt::NormalizeBytes(const char *in, std::size_t n, char *out)
{
#ifdef CARTELIX_NORMALIZE_VBMI
    if (g_vbmi) {
        normalizeVbmi(s_normalize.data(), in, n, out);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i)
        out[i] = char(s_normalize[static_cast<unsigned char>(in[i])]);
}

QString TTxt::AllTrim(const QString &Value)
{
    qsizetype begin = 0;
    qsizetype end = Value.size();
    // Every code unit at or below 32 counts as blank, controls as well as the space; a text with
    // nothing to trim is returned as it is.
    while (begin < end && Value.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && Value.at(end - 1).unicode() <= 32)
        --end;
    return (begin == 0 && end == Value.size()) ? Value : Value.mid(begin, end - begin);
}

bool TTxt::IsEmpty(const QString &Value)
{
    return IsEmpty(Value, RegionalDateSeparator());
}

bool TTxt::IsEmpty(std::string_view Value)
{
    return IsEmpty(Value, RegionalDateSeparator());
}

bool TTxt::IsEmpty(const QString &Value, QChar dateSeparator)
{
    // The mask is tested on the untrimmed text, so a masked date must be exactly ten characters
    // including its blanks.
    if (AllTrim(Value).isEmpty())
        return true;
    return isEmptyMask(Value, dateSeparator.unicode());
}

bool TTxt::IsEmpty(std::string_view Value, QChar dateSeparator)
{
    // An empty view counts as blank and therefore empty.
    const bool blank = std::all_of(Value.begin(), Value.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
    if (blank)
        return true;
    return Value.size() == 10 && isEmptyMask(Value, dateSeparator.unicode());
}

QList<QString> TTxt::Split(QChar Separator, const QString &Value)
{
    QList<QString> pieces;
    QString current;
    for (QChar c : Value) {
        // Empty pieces between separators are kept, but a trailing one is dropped: "a,,b," gives
        // a, empty, b; "," gives one empty piece; an empty text gives none.
        if (c == Separator) {
            pieces.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

bool TTxt::Contains(const QString &Value, const QString &List)
{
    const QString value = LowerAccents(Value);
    // An empty Value is never contained. Both sides go through LowerAccents, which lowers only the
    // accented capitals in its table, so ASCII letters compare with their case.
    return !value.isEmpty() && LowerAccents(List).contains(value);
}

QString TTxt::LowerAccents(const QString &Value, bool quote)
{
    QString result = Value;
    for (QChar &c : result) {
        if (c.unicode() < 256)
            c = QChar(kLowerAccents[c.unicode()]);
    }
    return quote ? Quoted(result) : result;
}

QString TTxt::Initials(const QString &Value, bool quote)
{
    const QString t = CompactSpaces(Value);
    QString result = t.left(1);
    const qsizetype length = t.size();
    for (qsizetype i = 1; i <= length; ++i) {
        // The character after each blank is taken unless it is the last one: "Ana  Maria Souza"
        // gives "AMS" and "Joao P" gives "J". The bound i <= length never reads past the end,
        // because a compacted, trimmed text cannot end with a blank.
        if (t.at(i - 1) == u' ' && i + 1 != length)
            result.append(t.at(i));
    }
    return quote ? Quoted(result) : result;
}

qsizetype TTxt::InitialsLength(std::string_view Value, qsizetype limit)
{
    const std::string_view t = AllTrim(Value);
    if (t.empty())
        return 0;
    qsizetype count = 1;
    std::size_t i = t.find(' ');
    // This counts as Initials does, stopping once limit is reached. A nonempty text counts at
    // least 1, even with a limit below 1; "Ana Maria Souza" with limit 2 gives 2.
    while (i != std::string_view::npos && count < limit) {
        std::size_t next = i;
        while (t[next] == ' ')
            ++next; // a trimmed text never ends with a blank
        // The compacted blank is followed by t[next]; it adds nothing when that is the last character.
        if (next + 1 != t.size())
            ++count;
        i = t.find(' ', next);
    }
    return count;
}

QString TTxt::PadLeft(const QString &Value, QChar Fill, int Width, bool quote)
{
    // A Width not above Len(Value) leaves Value as it is; the text is never cut.
    const qsizetype missing = Width - Len(Value);
    QString result = missing > 0 ? QString(missing, Fill) + Value : Value;
    return quote ? Quoted(result) : result;
}

QString TTxt::Quoted(const QString &Value)
{
    QString inner = Value;
    // Inner single quotes are doubled: O'Neil becomes 'O''Neil'.
    inner.replace(QChar(u'\''), QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

QString TTxt::Replicate(const QString &Value, int Count, bool quote)
{
    // A count of zero or less gives an empty text, which quotes as ''.
    QString result = Count > 0 ? Value.repeated(Count) : QString();
    return quote ? Quoted(result) : result;
}

QString TTxt::RemoveAccents(const QString &Value, bool quote)
{
    QString result = Value;
    for (QChar &c : result) {
        if (c.unicode() < 256)
            c = QChar(kFold[c.unicode()]);
    }
    return quote ? Quoted(result) : result;
}

std::int32_t TTxt::DigitsToInt(const QString &Value, std::int32_t Default)
{
    return digitsTo<std::int32_t>(QStringView(Value), Default);
}

std::int32_t TTxt::DigitsToInt(std::string_view Value, std::int32_t Default)
{
    return digitsTo<std::int32_t>(Value, Default);
}

std::int64_t TTxt::DigitsToInt64(const QString &Value, std::int64_t Default)
{
    return digitsTo<std::int64_t>(QStringView(Value), Default);
}

std::int64_t TTxt::DigitsToInt64(std::string_view Value, std::int64_t Default)
{
    return digitsTo<std::int64_t>(Value, Default);
}

QString TTxt::CompactSpaces(const QString &Value, bool quote)
{
    QString result;
    result.reserve(Value.size());
    for (QChar c : Value) {
        // Only runs of U+0020 collapse; tabs and other blanks stay unless AllTrim removes them at
        // the ends.
        if (c == u' ' && !result.isEmpty() && result.back() == u' ')
            continue;
        result.append(c);
    }
    result = AllTrim(result);
    return quote ? Quoted(result) : result;
}

QChar TTxt::RegionalDateSeparator()
{
    char16_t separator = g_dateSeparator.load(std::memory_order_relaxed);
    // Zero marks a separator not yet read. Two threads may both query the locale, but they store
    // the same character, so relaxed order is enough.
    if (separator == 0) {
        separator = systemDateSeparator();
        g_dateSeparator.store(separator, std::memory_order_relaxed);
    }
    return QChar(separator);
}

void TTxt::SetRegionalDateSeparator(QChar separator)
{
    // Storing QChar(0) makes the next RegionalDateSeparator call read the system locale again.
    g_dateSeparator.store(separator.unicode(), std::memory_order_relaxed);
}
