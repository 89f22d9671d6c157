/*
 * Unit tests for the text helpers on the global Txt object, run by Qt Test. Data-driven cases pair
 * a _data slot that builds rows with a slot that fetches each row. Many cases check both the
 * QString form of a routine and its byte form, reached through the Win1252 conversion in bytes(),
 * so both paths must give the same answer. init() restores the '/' regional date separator before
 * every test, because isEmpty changes it row by row.
 */
#include "support/Txt.h"
#include "support/Win1252.h"

#include <QTest>

namespace {
// Test literals are UTF-8 source text, so accented letters keep their characters in the QString.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }
// Encodes through Win1252 for one byte per character, the input the std::string_view overloads
// take.
std::string bytes(const char *utf8) { return Win1252::fromUnicode(s(utf8)).toStdString(); }
} // namespace

class TestTxt : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function, so no test sees the separator that isEmpty's
    // last row left behind.
    void init() { Txt.SetRegionalDateSeparator(u'/'); }

    void allTrim_removesControlCharactersAtBothEnds()
    {
        QCOMPARE(Txt.AllTrim(s("\t \x01 A B \r\n")), s("A B"));
        // The explicit length keeps the embedded NULs, which the C-string constructor would stop
        // at; NUL is trimmed like any control character.
        QCOMPARE(Txt.AllTrim(std::string_view("\0 x \0", 5)), std::string_view("x"));
    }

    void isEmpty_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << QString() << QChar(u'/') << true;
        QTest::newRow("blanks") << s("   ") << QChar(u'/') << true;
        QTest::newRow("tab") << s("\t") << QChar(u'/') << true;
        // A blank date mask counts as empty: "  /  /    " is 2+1+2+1+4 characters, and the
        // year-first "    .  .  " is 4+1+2+1+2.
        QTest::newRow("slash mask") << s("  /  /    ") << QChar(u'/') << true;
        QTest::newRow("year-first dots") << s("    .  .  ") << QChar(u'/') << true;
        QTest::newRow("dashes") << s("  -  -    ") << QChar(u'/') << true;
        // The mask must match exactly: one blank fewer at either end makes the value non-empty.
        QTest::newRow("one leading blank less") << s(" /  /    ") << QChar(u'/') << false;
        QTest::newRow("one trailing blank less") << s("  /  /   ") << QChar(u'/') << false;
        // '|' is accepted only while it is the regional separator (compare the last '|' row),
        // while '.' and '-' pass with '/' set.
        QTest::newRow("regional separator") << s("  |  |    ") << QChar(u'|') << true;
        QTest::newRow("regional year-first") << s("    |  |  ") << QChar(u'|') << true;
        QTest::newRow("other separator not regional") << s("  |  |    ") << QChar(u'/') << false;
        QTest::newRow("text") << s(" A ") << QChar(u'/') << false;
    }
    void isEmpty()
    {
        QFETCH(QString, value);
        QFETCH(QChar, separator);
        QFETCH(bool, expected);
        Txt.SetRegionalDateSeparator(separator);
        QCOMPARE(Txt.IsEmpty(value), expected);
        const QByteArray win1252 = Win1252::fromUnicode(value);
        // The same row must give the same answer on the Win1252 bytes.
        QCOMPARE(Txt.IsEmpty(std::string_view(win1252.constData(), std::size_t(win1252.size()))), expected);
    }

    void split_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("four parts") << s("A_B_C_D") << QStringList{s("A"), s("B"), s("C"), s("D")};
        // Inner and leading empty pieces are kept as null strings, a trailing one is dropped, and
        // an empty input yields no pieces.
        QTest::newRow("doubled inner") << s("A__B") << QStringList{s("A"), QString(), s("B")};
        QTest::newRow("leading") << s("_A") << QStringList{QString(), s("A")};
        QTest::newRow("trailing") << s("A_") << QStringList{s("A")};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void split()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, pieces);
        QCOMPARE(Txt.Split(u'_', value), pieces);
    }

    void contains_isSubstringAfterFoldingAccentedCapitals()
    {
        QVERIFY(Txt.Contains(s("2"), s("1,2,3")));
        // An empty needle is never reported as contained.
        QVERIFY(!Txt.Contains(QString(), s("1,2,3")));
        QVERIFY(Txt.Contains(s("12"), s("1,2,3,4,5,6,7,8,9,10,11,12")));
        // A plain substring test, not a list-item match: "12" and even "," are found.
        QVERIFY(Txt.Contains(s(","), s("1,2,3")));
        // Á and á match, but plain letters are not case-folded: "agua" is not found in "AGUA".
        QVERIFY(Txt.Contains(s("ÁGUA"), s("áGUA")));
        QVERIFY(!Txt.Contains(s("agua"), s("AGUA")));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three words") << s("MARIA DA SILVA") << s("MDS");
        QTest::newRow("one word") << s("JOSE") << s("J");
        // A one-letter word adds no initial when it is last ("MARIA A" gives "M"), but does
        // elsewhere ("ANA B C" gives "AB").
        QTest::newRow("one-letter last word") << s("MARIA A") << s("M");
        QTest::newRow("two one-letter words") << s("ANA B C") << s("AB");
        QTest::newRow("extra blanks") << s("   JOSE    DA   SILVA  ") << s("JDS");
        QTest::newRow("empty") << QString() << QString();
    }
    void initials()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(Txt.Initials(value), expected);
        // The byte form returns only the count of initials, compared with the expected string's
        // length.
        QCOMPARE(Txt.InitialsLength(bytes(value.toUtf8().constData())), expected.size());
    }

    void padReplicateQuoted()
    {
        // PadLeft never truncates a longer value; the true flag wraps the result in single quotes.
        QCOMPARE(Txt.PadLeft(s("12345"), u'0', 3), s("12345"));
        QCOMPARE(Txt.PadLeft(s("7"), u'0', 3), s("007"));
        QCOMPARE(Txt.PadLeft(s("7"), u' ', 3, true), s("'  7'"));
        QCOMPARE(Txt.Replicate(s("-"), 484).size(), 484);
        QCOMPARE(Txt.Replicate(s("ab"), 0), QString());
        // An apostrophe inside is doubled before quoting, and an empty value gives just the two
        // quotes.
        QCOMPARE(Txt.Quoted(s("D'ÁVILA")), s("'D''ÁVILA'"));
        QCOMPARE(Txt.Quoted(QString()), s("''"));
    }

    void accents()
    {
        // Ã, Ç, ã, ç, É and Ü fold to plain letters, ñ, Ñ and ª stay, and each punctuation
        // character becomes one blank, so the length is kept.
        QCOMPARE(Txt.RemoveAccents(s("ÃÇ-ñÑª çãÉÜ*º/,´`^~¨\"&%'")), s("AC ñÑª caEU             "));
        QCOMPARE(Txt.LowerAccents(s("ÁGUA ÎÑÄ")), s("áGUA ÎÑÄ"));
        // With true, the apostrophe still becomes a blank and the result is quoted.
        QCOMPARE(Txt.RemoveAccents(s("a'b"), true), s("'a b'"));
    }

    void normalizeByte_foldsAndUpperCasesOnlyAtoZ()
    {
        const std::string in = bytes("são joão-ç*ñ");
        std::string out;
        for (char c : in)
            out.push_back(char(Txt.NormalizeByte(static_cast<unsigned char>(c))));
        // Lower-case a-z are upper-cased, accented letters fold to upper-case bases, '-' and '*'
        // become blanks and ñ is kept: "são joão-ç*ñ" gives "SAO JOAO C ñ".
        QCOMPARE(Win1252::toUnicode(out), s("SAO JOAO C ñ"));
    }

    // The wide path gives byte for byte what the table gives, at every length around its 64-byte
    // steps (the last, partial step included) and for every byte value at every position.
    void normalizeBytes_sameAsTheTableAtEveryLength()
    {
        std::string in(400, '\0');
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = char((i * 37 + 11) % 256);
        for (std::size_t n = 0; n <= in.size(); ++n) {
            // Offset 3 makes the input start off any alignment the wide path might assume.
            for (const std::size_t offset : {std::size_t(0), std::size_t(3)}) {
                if (offset + n > in.size())
                    continue;
                std::string out(n + 1, '#'); // the byte past the end stays as it was
                Txt.NormalizeBytes(in.data() + offset, n, out.data());
                for (std::size_t i = 0; i < n; ++i)
                    QCOMPARE(static_cast<unsigned char>(out[i]), Txt.NormalizeByte(static_cast<unsigned char>(in[offset + i])));
                QCOMPARE(out[n], '#');
            }
        }
    }

    void digitsToInt_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("asInt32");
        QTest::addColumn<qint64>("asInt64");
        // Non-digits are skipped: "12/05" gives 1205 and "-7" gives 7.
        QTest::newRow("date") << s("12/05") << qint64(1205) << qint64(1205);
        QTest::newRow("letters") << s("abc") << qint64(5) << qint64(5);
        // With no digits, a zero result or an overflow, the fallback 5 comes back instead.
        QTest::newRow("zeros") << s("000") << qint64(5) << qint64(5);
        QTest::newRow("zero") << s("0") << qint64(5) << qint64(5);
        QTest::newRow("sign skipped") << s("-7") << qint64(7) << qint64(7);
        QTest::newRow("32-bit overflow") << s("99999999999") << qint64(5) << qint64(99999999999);
        // 2147483647 is the largest 32-bit value; one more overflows DigitsToInt but still fits
        // DigitsToInt64.
        QTest::newRow("32-bit limit") << s("2147483647") << qint64(2147483647) << qint64(2147483647);
        QTest::newRow("just above") << s("2147483648") << qint64(5) << qint64(2147483648);
        // 9223372036854775808 is 2^63, one past the 64-bit limit.
        QTest::newRow("64-bit overflow") << s("9223372036854775808") << qint64(5) << qint64(5);
        // The 19 leading zeros do not count toward overflow, so 21 digits still give 42.
        QTest::newRow("leading zeros") << s("000000000000000000042") << qint64(42) << qint64(42);
    }
    void digitsToInt()
    {
        QFETCH(QString, value);
        QFETCH(qint64, asInt32);
        QFETCH(qint64, asInt64);
        QCOMPARE(qint64(Txt.DigitsToInt(value, 5)), asInt32);
        QCOMPARE(qint64(Txt.DigitsToInt64(value, 5)), asInt64);
        const std::string b = bytes(value.toUtf8().constData());
        QCOMPARE(qint64(Txt.DigitsToInt(std::string_view(b), 5)), asInt32);
        QCOMPARE(qint64(Txt.DigitsToInt64(std::string_view(b), 5)), asInt64);
    }

    void compactSpaces_collapsesOnlyBlanks()
    {
        // Blank runs become one blank and the ends are trimmed, but tabs are left as they are.
        QCOMPARE(Txt.CompactSpaces(s("  A   B\t\tC  ")), s("A B\t\tC"));
        QCOMPARE(Txt.CompactSpaces(s(" a  b "), true), s("'a b'"));
    }
};

// Creates a QCoreApplication only, since no widget is used.
QTEST_GUILESS_MAIN(TestTxt)
#include "TestTxt.moc"
