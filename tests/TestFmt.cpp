/*
 * Checks the Fmt formatting helpers against fixed strings. It covers grouping thousands by the
 * default locale, splitting a text into groups joined by a dash, CPF layout, and numbers formatted
 * with given separators. Tests that change the default locale rely on cleanup to restore it.
 */
#include "support/Fmt.h"

#include <QLocale>
#include <QTest>

namespace {
// Builds QStrings from UTF-8 literals so the rows stay short.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

class TestFmt : public QObject
{
    Q_OBJECT

private slots:
    // QLocale::setDefault is process-wide, so the system locale is put back after each test;
    // otherwise the locale of the last thousands row would carry into later functions.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void thousands_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // The group separator comes from the locale: "." for pt-BR and "," for en-US. The int32
        // min row checks the one int whose negation does not fit in an int.
        QTest::newRow("zero") << br << 0 << s("0");
        QTest::newRow("999") << br << 999 << s("999");
        QTest::newRow("1000 pt-BR") << br << 1000 << s("1.000");
        QTest::newRow("1234567 pt-BR") << br << 1234567 << s("1.234.567");
        QTest::newRow("1234567 en-US") << us << 1234567 << s("1,234,567");
        QTest::newRow("negative") << br << -1234 << s("-1.234");
        QTest::newRow("int32 max") << br << 2147483647 << s("2.147.483.647");
        QTest::newRow("int32 min") << br << int(-2147483647 - 1) << s("-2.147.483.648");
    }
    void thousands()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, value);
        QFETCH(QString, expected);
        QLocale::setDefault(locale);
        QCOMPARE(Fmt.Thousands(value), expected);
    }

    void group_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("expected");
        // Groups are cut from the right, so a short first group holds the rest: ten letters in
        // groups of four give 2, 4 and 4. Blanks around the value are trimmed first, and a blank
        // value gives a null QString.
        QTest::newRow("A-J by 4") << s("ABCDEFGHIJ") << 4 << s("AB-CDEF-GHIJ");
        QTest::newRow("exactly one group") << s("ABCD") << 4 << s("ABCD");
        QTest::newRow("one extra") << s("ABCDE") << 4 << s("A-BCDE");
        QTest::newRow("trimmed first") << s("  ABCDE\t") << 4 << s("A-BCDE");
        QTest::newRow("blank") << s("   ") << 4 << QString();
        QTest::newRow("40 chars") << QString(40, u'a') << 4 << QStringList(10, QString(4, u'a')).join(u'-');
    }
    void group()
    {
        QFETCH(QString, value);
        QFETCH(int, size);
        QFETCH(QString, expected);
        QCOMPARE(Fmt.Group(value, std::int16_t(size), u'-'), expected);
    }

    void cpf_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("mask");
        QTest::addColumn<QString>("expected");
        // Only digits count. Formatted input gives the same result, twelve digits keep the last
        // eleven, and three digits go to the right of the mask with blanks before them. An empty
        // value gives the blank mask only when mask is true, and letters alone give an empty
        // string.
        QTest::newRow("eleven digits") << s("12345678909") << false << s("123.456.789-09");
        QTest::newRow("already formatted") << s("123.456.789-09") << false << s("123.456.789-09");
        QTest::newRow("short") << s("123") << false << s("   .   .  1-23");
        QTest::newRow("twelve digits") << s("912345678909") << false << s("123.456.789-09");
        QTest::newRow("empty no mask") << QString() << false << QString();
        QTest::newRow("empty mask") << QString() << true << s("   .   .   -  ");
        QTest::newRow("letters only") << s("ABC") << false << QString();
    }
    void cpf()
    {
        QFETCH(QString, value);
        QFETCH(bool, mask);
        QFETCH(QString, expected);
        QCOMPARE(Fmt.CPF(value, mask), expected);
    }

    void number_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // The separators are passed in, so these rows do not depend on the locale. 0.25 with one
        // decimal gives "0,3": the half is rounded upward.
        QTest::newRow("with decimals") << 1234.5 << 2 << s("1.234,50");
        QTest::newRow("zero") << 0.0 << 0 << s("0");
        QTest::newRow("report count") << 12345.0 << 0 << s("12.345");
        QTest::newRow("millions") << 1234567.0 << 0 << s("1.234.567");
        QTest::newRow("negative") << -12.0 << 0 << s("-12");
        QTest::newRow("small with decimals") << 0.25 << 1 << s("0,3");
    }
    void number()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(Fmt.Number(value, std::uint8_t(decimals), u',', u'.'), expected);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication without a GUI; none of these helpers is given a
// widget.
QTEST_GUILESS_MAIN(TestFmt)
#include "TestFmt.moc"
