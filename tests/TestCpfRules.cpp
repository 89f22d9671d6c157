/*
 * Tests the CPF checks: Valida_CPF decides whether a string holds a correct CPF, Critica_CPF
 * writes a cell's text with a marker appended when the CPF is missing or wrong, and a file read
 * line by line shows how repeated CPFs are marked. Each record in the file test is cut from its
 * line, passed through verificaCpfDuplicado in file order and then rendered by textoCelula. The
 * marker in that rendered cell must agree with registroComErro for every record.
 */
#include "critique/CellText.h"
#include "critique/CpfRules.h"
#include "submission/LeitorRemessa.h"

#include <QTest>

namespace {

// A view over the array's own bytes, blanks and punctuation included, so the checks see the row
// exactly as written.
std::string_view sv(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}
// Copied back into a QByteArray so QCOMPARE can print both sides of a mismatch.
QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

constexpr Coluna kCpfColumn = Coluna::Cpf;

} // namespace

class TestCpfRules : public QObject
{
    Q_OBJECT

private slots:
    // The rows follow the usual CPF check-digit rule; for 12345678909 the weighted sum
    // 1·10+2·9+…+9·2 is 210, remainder 1, so the first check digit is 0, and the sum over the ten
    // digits with weights 11 down to 2 is 255, remainder 2, so the second is 11−2 = 9.
    void validaCpf_data()
    {
        QTest::addColumn<QByteArray>("cpf");
        QTest::addColumn<bool>("correct");
        QTest::newRow("1 to 9: check digits 0 and 9") << QByteArray("12345678909") << true;
        QTest::newRow("remainders 0 and 0") << QByteArray("94208093900") << true;
        QTest::newRow("remainders 1 and 1") << QByteArray("55458808100") << true;
        QTest::newRow("remainders 10 and 2") << QByteArray("98642798319") << true;
        QTest::newRow("remainders 2 and 10") << QByteArray("47958820291") << true;
        QTest::newRow("leading zero") << QByteArray("01234567890") << true;
        QTest::newRow("last digit changed") << QByteArray("12345678908") << false;
        QTest::newRow("first check digit changed") << QByteArray("12345678919") << false;
        QTest::newRow("a body digit changed") << QByteArray("12345678809") << false;
        QTest::newRow("check digits swapped") << QByteArray("12345678990") << false;
        // Repeated digits satisfy the sums (eleven ones give remainder 10, hence digit 1) yet must
        // be refused.
        QTest::newRow("zeros") << QByteArray("00000000000") << false;
        QTest::newRow("ones") << QByteArray("11111111111") << false;
        QTest::newRow("nines") << QByteArray("99999999999") << false;
        // Non-digits are dropped before the eleven digits are counted, so ten digits plus a blank
        // still fail.
        QTest::newRow("other characters dropped") << QByteArray("123.456.789-09") << true;
        QTest::newRow("blanks dropped") << QByteArray(" 12345678909 ") << true;
        QTest::newRow("ten digits and a blank") << QByteArray("1234567890 ") << false;
        QTest::newRow("twelve digits") << QByteArray("123456789090") << false;
        QTest::newRow("blank") << QByteArray("           ") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("letters") << QByteArray("ABCDEFGHIJK") << false;
    }
    void validaCpf()
    {
        QFETCH(QByteArray, cpf);
        QFETCH(bool, correct);
        QCOMPARE(Valida_CPF(sv(cpf)), correct);
    }

    // The expected text is the input unchanged, with at most one marker appended.
    void criticaCpf_data()
    {
        QTest::addColumn<QByteArray>("cpf");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("correct") << QByteArray("12345678909") << false << QByteArray("12345678909");
        QTest::newRow("correct, duplicate") << QByteArray("12345678909") << true << QByteArray("12345678909(-15-)");
        QTest::newRow("wrong") << QByteArray("12345678908") << false << QByteArray("12345678908(-16-)");
        // A wrong CPF keeps its own marker even when repeated; only a correct CPF shows the
        // repeat.
        QTest::newRow("wrong, duplicate") << QByteArray("12345678908") << true << QByteArray("12345678908(-16-)");
        QTest::newRow("blank") << QByteArray("           ") << false << QByteArray("           (-14-)");
        QTest::newRow("empty") << QByteArray() << false << QByteArray("(-14-)");
        QTest::newRow("zeros") << QByteArray("00000000000") << false << QByteArray("00000000000(-14-)");
        QTest::newRow("sevens") << QByteArray("77777777777") << false << QByteArray("77777777777(-14-)");
        QTest::newRow("ones, duplicate") << QByteArray("11111111111") << true << QByteArray("11111111111(-14-)");
        // Digits that are all zero count as no CPF whatever their number, while ten ones or a
        // single nonzero digit make a wrong CPF.
        QTest::newRow("ten zeros and a blank") << QByteArray("0000000000 ") << false << QByteArray("0000000000 (-14-)");
        QTest::newRow("zeros between blanks") << QByteArray(" 000 000 00") << false << QByteArray(" 000 000 00(-14-)");
        QTest::newRow("no digit") << QByteArray("ABCDEFGHIJK") << false << QByteArray("ABCDEFGHIJK(-14-)");
        QTest::newRow("ten digits and a blank")
            << QByteArray("1234567890 ") << false << QByteArray("1234567890 (-16-)");
        QTest::newRow("ten ones and a blank") << QByteArray("1111111111 ") << false << QByteArray("1111111111 (-16-)");
        QTest::newRow("blank and ten ones") << QByteArray(" 1111111111") << false << QByteArray(" 1111111111(-16-)");
        QTest::newRow("zeros and a one") << QByteArray("00000000001") << false << QByteArray("00000000001(-16-)");
        // Twenty digits do not fit a 64-bit number; they are still a number, not a missing CPF.
        QTest::newRow("beyond 64 bits") << QByteArray("98765432109876543210") << false
                                        << QByteArray("98765432109876543210(-16-)");
    }
    void criticaCpf()
    {
        QFETCH(QByteArray, cpf);
        QFETCH(bool, duplicate);
        QFETCH(QByteArray, expected);
        CellText text;
        Critica_CPF(sv(cpf), duplicate, text);
        QCOMPARE(bytes(text.view()), expected);
    }

    // Every later use of a CPF is flagged, but only a correct CPF shows it as (-15-).
    void duplicatesInAFile()
    {
        TLeitorRemessa reader;
        QVERIFY(reader.Le_Arquivo_UTF8(QStringLiteral(CARTELIX_TEST_DATA "/cpf_duplicados.txt")));
        reader.Reinicia();
        // The wrong 12345678900 is marked the same both times, blank rows are always missing, and
        // 12345678909 is plain only on its first use.
        const QList<QByteArray> expected = {
            "12345678900(-16-)", "52998224725",      "12345678909",       "(-14-)",
            "12345678900(-16-)", "(-14-)",           "12345678909(-15-)", "12345678909(-15-)",
            "00000000000(-14-)", "00000000000(-14-)"};
        QCOMPARE(reader.int_qtd_linhas, expected.size());
        QList<QByteArray> shown;
        CellText buffer;
        for (qsizetype i = 0; i < reader.int_qtd_linhas; ++i) {
            TNodeEstudante record;
            TLeitorRemessa::Monta_Registro(reader.Le_Linha(i), record);
            // Run in file order, so only uses after the first of a CPF can be flagged.
            reader.verificaCpfDuplicado(record);
            shown.append(bytes(textoCelula(record, kCpfColumn, buffer)));
            // A negative position from primeiroMarcador means no marker, which must match a record
            // without error.
            QCOMPARE(registroComErro(record), primeiroMarcador(textoCelula(record, kCpfColumn, buffer)) >= 0);
        }
        QCOMPARE(shown, expected);
    }
};

QTEST_APPLESS_MAIN(TestCpfRules)
#include "TestCpfRules.moc"
