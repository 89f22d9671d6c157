/*
 * Table-driven Qt tests of the date rules. Data_Invalida says whether a text is not a date on a
 * given day. Critica_Data appends a code marker to a value that fails. The rows cover four things:
 * an eight-digit DDMMYYYY form bounded by 1910 and today; a second form of day, month and a
 * two-digit year placed by a window around today; a seven-character DMMYYYY form; and texts that
 * fit none of them. The one-argument overload reads today from Clock, which cleanup clears after
 * each function.
 */
#include "critique/DateRules.h"
#include "support/Clock.h"

#include <QTest>

namespace {

// Views the array's bytes in place, so the view is valid only while the QByteArray lives.
std::string_view sv(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}
// Copies the CellText's bytes into a QByteArray so QCOMPARE can print both sides on failure.
QByteArray bytes(const CellText &text)
{
    return QByteArray(text.view().data(), qsizetype(text.view().size()));
}

// Passed explicitly in most rows so results do not depend on the real date.
const QDate kToday(2025, 6, 15);

} // namespace

class TestDateRules : public QObject
{
    Q_OBJECT

private slots:
    // Clears any time fixed by todayComesFromTheClock or criticaData so it cannot leak into the
    // next test function.
    void cleanup() { Clock::setNowForTests(QDateTime()); }

    void dataInvalida_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("invalid");
        // Eight digits, DDMMYYYY.
        QTest::newRow("lower bound") << QByteArray("01011910") << kToday << false;
        QTest::newRow("day before the lower bound") << QByteArray("31121909") << kToday << true;
        QTest::newRow("today") << QByteArray("15062025") << kToday << false;
        QTest::newRow("tomorrow") << QByteArray("16062025") << kToday << true;
        QTest::newRow("leap day 2000") << QByteArray("29022000") << kToday << false;
        QTest::newRow("no leap day 2001") << QByteArray("29022001") << kToday << true;
        QTest::newRow("no leap day 1900") << QByteArray("29021900") << kToday << true;
        // When the first form fails, the second reads characters 1–2, 4–5 and 7–8 as day, month
        // and year, skipping the third and sixth: 31112012 gives 31, 12 and 12, that is
        // 31/12/2012.
        QTest::newRow("31 November read as 31/12/12") << QByteArray("31112012") << kToday << false;
        QTest::newRow("month 13, second form month 32") << QByteArray("01132000") << kToday << true;
        QTest::newRow("one-digit day and a blank") << QByteArray("1 022005") << kToday << false;
        QTest::newRow("blank in the year, second form 01/12/05") << QByteArray("01012 05") << kToday << false;
        QTest::newRow("year 195") << QByteArray("0101 195") << kToday << true;
        QTest::newRow("year 0005 is not windowed") << QByteArray("01010005") << kToday << true;
        // Year 0 is no date: the second form reads 01, 10 and 00.
        QTest::newRow("year 0000, second form 01/10/2000") << QByteArray("01010000") << kToday << false;
        QTest::newRow("two-digit year in the first form") << QByteArray("0101  75") << kToday << false;
        // Separators, which the reader has made blanks.
        QTest::newRow("01 02 05") << QByteArray("01 02 05") << kToday << false;
        QTest::newRow("slashes") << QByteArray("01/02/05") << kToday << false;
        QTest::newRow("points") << QByteArray("01.02.05") << kToday << false;
        QTest::newRow("one-digit year") << QByteArray("01 02  5") << kToday << false;
        // A two-digit year lands in the hundred years starting at today's year minus 50. With
        // 2025, 75 is 1975 and 74 is 2074, which is in the future; with 2000, 50 is 1950 and 49 is
        // 2049.
        QTest::newRow("window: Y-50") << QByteArray("01 01 75") << kToday << false;
        QTest::newRow("window: Y-51 is 2074") << QByteArray("31 12 74") << kToday << true;
        QTest::newRow("window: last year") << QByteArray("31 12 24") << kToday << false;
        QTest::newRow("window: tomorrow") << QByteArray("16 06 25") << kToday << true;
        QTest::newRow("window moves with today") << QByteArray("01 01 74") << QDate(2024, 1, 1) << false;
        QTest::newRow("window at year 2000") << QByteArray("01 01 49") << QDate(2000, 1, 1) << true;
        QTest::newRow("window at year 2000, 1950") << QByteArray("01 01 50") << QDate(2000, 1, 1) << false;
        // Seven characters: DMMYYYY.
        QTest::newRow("seven characters") << QByteArray("1022005 ") << kToday << false;
        QTest::newRow("seven characters, leading blank") << QByteArray(" 1022005") << kToday << false;
        QTest::newRow("seven characters, bad month") << QByteArray("1132005") << kToday << true;
        QTest::newRow("seven characters, windowed year") << QByteArray("102  75") << kToday << false;
        // Neither.
        QTest::newRow("eight blanks") << QByteArray("        ") << kToday << true;
        QTest::newRow("empty") << QByteArray() << kToday << true;
        QTest::newRow("zeros") << QByteArray("00000000") << kToday << true;
        QTest::newRow("six digits") << QByteArray("010205  ") << kToday << true;
        QTest::newRow("nine digits") << QByteArray("010120050") << kToday << true;
        QTest::newRow("sign is not a digit") << QByteArray("+1022005") << kToday << true;
        QTest::newRow("letter") << QByteArray("0I022005") << kToday << true;
        QTest::newRow("year first") << QByteArray("20050201") << kToday << true;
    }
    void dataInvalida()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDate, today);
        QFETCH(bool, invalid);
        QCOMPARE(Data_Invalida(sv(text), today), invalid);
    }

    // Without a today argument the date comes from Clock: at 23:59:59 on 15 June the 16th is still
    // in the future, and at midnight it is not.
    void todayComesFromTheClock()
    {
        Clock::setNowForTests(QDateTime(kToday, QTime(23, 59, 59)));
        QVERIFY(!Data_Invalida("15062025"));
        QVERIFY(Data_Invalida("16062025"));
        Clock::setNowForTests(QDateTime(kToday.addDays(1), QTime(0, 0)));
        QVERIFY(!Data_Invalida("16062025"));
    }

    void criticaData_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("valid") << QByteArray("01022005") << QByteArray("01022005");
        QTest::newRow("second form") << QByteArray("01 02 05") << QByteArray("01 02 05");
        // The code passed to Critica_Data, 9 here, is appended as "(-09-)" after the value, and
        // any trailing blanks are kept.
        QTest::newRow("invalid") << QByteArray("31121909") << QByteArray("31121909(-09-)");
        QTest::newRow("blanks kept before the marker") << QByteArray("010205  ") << QByteArray("010205  (-09-)");
        QTest::newRow("blank") << QByteArray("        ") << QByteArray("        (-09-)");
    }
    void criticaData()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, expected);
        // Critica_Data takes no date, so the clock is fixed at noon on kToday for every row.
        Clock::setNowForTests(QDateTime(kToday, QTime(12, 0)));
        CellText text;
        Critica_Data(sv(value), 9, text);
        QCOMPARE(bytes(text), expected);
    }
};

// No QApplication is created; these tests touch no widgets.
QTEST_APPLESS_MAIN(TestDateRules)
#include "TestDateRules.moc"
