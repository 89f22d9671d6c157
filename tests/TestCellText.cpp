/*
 * Tests the critique of one record's cells. Each record is built from a fixed-width line by
 * TLeitorRemessa::Monta_Registro, then criticaCelula or textoCelula judges one column at a time; a
 * failing cell's text gains a "(-NN-)" marker carrying its code, and the verdict's code must match
 * what primeiroMarcador reads back from that text. registroComErro says whether any cell fails,
 * and the last test checks it against a scan of every cell on the sample files. The clock is fixed
 * and the date separator set to '/' so that date rules give the same answers on every run.
 */
#include "critique/CellText.h"
#include "submission/LeitorRemessa.h"
#include "submission/RecordLayout.h"
#include "support/Clock.h"
#include "support/Txt.h"

#include <QTest>

namespace {

using RecordLayout::Field;

// Views the array's bytes without copying; the view is only good while the array lives.
std::string_view sv(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}
QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// A line that passes every rule; Windows-1252 bytes, as the reader hands them on.
QByteArray validLine()
{
    // Starts from kColumns blanks, the length the Cols column accepts (shown as 375), so a valid
    // line has no length marker.
    QByteArray line(int(RecordLayout::kColumns), ' ');
    const std::pair<Field, const char *> values[] = {{RecordLayout::escola, "0123"},
                                                     {RecordLayout::nome, "FULANO DE TAL"},
                                                     {RecordLayout::mae, "MARIA DA SILVA"},
                                                     {RecordLayout::pai, "JOSE DA SILVA"},
                                                     {RecordLayout::sexo, "M"},
                                                     {RecordLayout::curso, "ENGENHARIA CIVIL"},
                                                     {RecordLayout::grau, "3"},
                                                     {RecordLayout::serie, "5"},
                                                     {RecordLayout::turno, "N"},
                                                     {RecordLayout::turma, "A1"},
                                                     {RecordLayout::matricula, "2024001"},
                                                     {RecordLayout::nascimento, "01022005"},
                                                     {RecordLayout::endereco, "RUA DAS FLORES 100"},
                                                     {RecordLayout::bairro, "CENTRO"},
                                                     {RecordLayout::cidade, "QUILDOVAR"},
                                                     {RecordLayout::cep, "12345000"},
                                                     {RecordLayout::fone, "33334444"},
                                                     {RecordLayout::rg_num, "1234567"},
                                                     {RecordLayout::rg_orgao, "SSP"},
                                                     {RecordLayout::rg_data, "10102020"},
                                                     {RecordLayout::cpf, "12345678909"}};
    for (const auto &[field, value] : values)
        line.replace(qsizetype(field.first - 1), qstrlen(value), value);
    return line;
}

// The line with one field rewritten, padded with blanks to the field's width.
QByteArray with(QByteArray line, Field field, const char *value)
{
    // Padding to the width with truncation means a short or empty value blanks the rest of the
    // field and a long one cannot spill into the next field.
    const QByteArray padded = QByteArray(value).leftJustified(qsizetype(field.width), ' ', true);
    return line.replace(qsizetype(field.first - 1), padded.size(), padded);
}

TNodeEstudante record(const QByteArray &line)
{
    TNodeEstudante r;
    TLeitorRemessa::Monta_Registro(sv(line), r);
    return r;
}

} // namespace

class TestCellText : public QObject
{
    Q_OBJECT

private slots:
    // Fixes today at 2025-06-15 noon, so a birth date of 16062025 lies in the future.
    void initTestCase() { Clock::setNowForTests(QDateTime(QDate(2025, 6, 15), QTime(12, 0))); }
    // A null QDateTime gives the clock back to real time.
    void cleanupTestCase() { Clock::setNowForTests(QDateTime()); }
    // Runs before each test function, so every test sees '/' as the separator.
    void init() { Txt.SetRegionalDateSeparator(u'/'); }

    void validLineHasNoMarker()
    {
        const TNodeEstudante r = record(validLine());
        // One text per column; the last is the line length.
        const QStringList expected = {QStringLiteral("0123"),
                                      QStringLiteral("FULANO DE TAL"),
                                      QStringLiteral("MARIA DA SILVA"),
                                      QStringLiteral("JOSE DA SILVA"),
                                      QStringLiteral("M"),
                                      QStringLiteral("ENGENHARIA CIVIL"),
                                      QStringLiteral("3"),
                                      QStringLiteral("5"),
                                      QStringLiteral("N"),
                                      QStringLiteral("A1"),
                                      QStringLiteral("2024001"),
                                      QStringLiteral("01022005"),
                                      QStringLiteral("RUA DAS FLORES 100"),
                                      QStringLiteral("CENTRO"),
                                      QStringLiteral("QUILDOVAR"),
                                      QStringLiteral("12345000"),
                                      QStringLiteral("33334444"),
                                      QStringLiteral("1234567"),
                                      QStringLiteral("SSP"),
                                      QStringLiteral("10102020"),
                                      QStringLiteral("12345678909"),
                                      QStringLiteral("375")};
        QStringList shown;
        for (int column = 0; column < kQtdColunas; ++column)
            shown.append(textoCelula(r, column));
        QCOMPARE(shown, expected);
        QVERIFY(!registroComErro(r));
    }

    void cellText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray valid = validLine();
        auto row = [](const char *name, const QByteArray &line, int column, const QByteArray &expected) {
            QTest::newRow(name) << line << column << expected;
        };
        row("00 blank school", with(valid, RecordLayout::escola, ""), 0, "(-00-)");
        row("00 letters pass", with(valid, RecordLayout::escola, "AB12"), 0, "AB12");
        // The name field is 50 wide: a single word fails and keeps its trailing blanks ahead of
        // the marker.
        row("01 single word keeps inner blanks", with(valid, RecordLayout::nome, "FULANO"), 1,
            "FULANO" + QByteArray(44, ' ') + "(-01-)");
        // A one-letter second part does not count as a second word.
        row("01 MARIA A is one word", with(valid, RecordLayout::nome, "MARIA A"), 1,
            "MARIA A" + QByteArray(43, ' ') + "(-01-)");
        row("01 blank name", with(valid, RecordLayout::nome, ""), 1, "(-01-)");
        row("02 mother, single word", with(valid, RecordLayout::mae, "MARIA"), 2,
            "MARIA" + QByteArray(45, ' ') + "(-02-)");
        row("father never judged", with(valid, RecordLayout::pai, "JOSE"), 3, "JOSE");
        row("father blank", with(valid, RecordLayout::pai, ""), 3, "");
        row("03 sex X", with(valid, RecordLayout::sexo, "X"), 4, "X(-03-)");
        row("03 blank sex", with(valid, RecordLayout::sexo, ""), 4, "(-03-)");
        // A lower-case sex is upper-cased and then accepted.
        row("03 small f is upper-cased", with(valid, RecordLayout::sexo, "f"), 4, "F");
        row("03 comma becomes a blank", with(valid, RecordLayout::sexo, ","), 4, "(-03-)");
        row("04 blank course", with(valid, RecordLayout::curso, ""), 5, "(-04-)");
        row("05 grade 4", with(valid, RecordLayout::grau, "4"), 6, "4(-05-)");
        row("05 blank grade", with(valid, RecordLayout::grau, ""), 6, "(-05-)");
        // The series is judged against the grade: with grade 2, series 4 fails while 3 passes.
        row("06 grade 2, series 4", with(with(valid, RecordLayout::grau, "2"), RecordLayout::serie, "4"), 7, "4(-06-)");
        row("06 grade 2, series 3", with(with(valid, RecordLayout::grau, "2"), RecordLayout::serie, "3"), 7, "3");
        row("06 grade 1, series 0", with(with(valid, RecordLayout::grau, "1"), RecordLayout::serie, "0"), 7, "0(-06-)");
        row("06 grade 1, blank series", with(with(valid, RecordLayout::grau, "1"), RecordLayout::serie, ""), 7,
            "(-06-)");
        row("06 grade 3, series 9", with(valid, RecordLayout::serie, "9"), 7, "9");
        // Grade 4 fails on its own column, but the series beside it gets no marker.
        row("06 grade 4: series unchanged", with(with(valid, RecordLayout::grau, "4"), RecordLayout::serie, "7"), 7,
            "7");
        // With no grade there is nothing to judge the series against, so a blank series passes.
        row("06 blank grade, blank series", with(with(valid, RecordLayout::grau, ""), RecordLayout::serie, ""), 7, "");
        row("07 shift X", with(valid, RecordLayout::turno, "X"), 8, "X(-07-)");
        row("07 shift I", with(valid, RecordLayout::turno, "I"), 8, "I");
        row("class shown trimmed", with(valid, RecordLayout::turma, " B2"), 9, "B2");
        row("08 blank enrolment", with(valid, RecordLayout::matricula, ""), 10, "(-08-)");
        row("09 before 1910", with(valid, RecordLayout::nascimento, "31121909"), 11, "31121909(-09-)");
        row("09 blank", with(valid, RecordLayout::nascimento, ""), 11, "(-09-)");
        // Six digits in the 8-wide field show their two trailing blanks before the marker.
        row("09 six digits", with(valid, RecordLayout::nascimento, "010205"), 11, "010205  (-09-)");
        // Slashes in the file show as blanks and this date gets no marker.
        row("09 slashes in the file", with(valid, RecordLayout::nascimento, "01/02/05"), 11, "01 02 05");
        row("09 tomorrow", with(valid, RecordLayout::nascimento, "16062025"), 11, "16062025(-09-)");
        row("10 blank address", with(valid, RecordLayout::endereco, ""), 12, "(-10-)");
        row("11 blank neighbourhood", with(valid, RecordLayout::bairro, ""), 13, "(-11-)");
        row("12 blank city", with(valid, RecordLayout::cidade, ""), 14, "(-12-)");
        row("postal code", with(valid, RecordLayout::cep, " 123"), 15, "123");
        row("telephone", with(valid, RecordLayout::fone, "9 99"), 16, "9 99");
        row("identity number", with(valid, RecordLayout::rg_num, ""), 17, "");
        row("issuing body", with(valid, RecordLayout::rg_orgao, "SSP SP"), 18, "SSP SP");
        row("issue date, not judged", with(valid, RecordLayout::rg_data, "99999999"), 19, "99999999");
        row("14 blank CPF", with(valid, RecordLayout::cpf, ""), 20, "(-14-)");
        // Eleven equal digits get code 14, not the check-digit code 16.
        row("14 sevens", with(valid, RecordLayout::cpf, "77777777777"), 20, "77777777777(-14-)");
        row("16 last digit changed", with(valid, RecordLayout::cpf, "12345678908"), 20, "12345678908(-16-)");
        // Ten digits leave the eleventh position blank, shown before the marker.
        row("16 ten digits and a blank", with(valid, RecordLayout::cpf, "1234567890"), 20, "1234567890 (-16-)");
        // One character too many or too few, or none at all, gives code 17 on the Cols column.
        row("17 376 characters", valid + 'X', 21, "376(-17-)");
        row("17 374 characters", valid.left(374), 21, "374(-17-)");
        row("17 blank line", QByteArray(), 21, "0(-17-)");
        // A line cut at 154 characters leaves sex and grade blank; the series then passes as blank
        // without a grade.
        row("short line: sex is character 0", valid.left(154), 4, "(-03-)");
        row("short line: grade", valid.left(154), 6, "(-05-)");
        row("short line: series without grade", valid.left(154), 7, "");
        // Cut at 370, only the first six CPF digits remain, which fails the check digits.
        row("short line: CPF cut", valid.left(370), 20, "123456(-16-)");
        row("blank line: school", QByteArray(), 0, "(-00-)");
        row("blank line: name", QByteArray(), 1, "(-01-)");
    }
    void cellText()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, column);
        QFETCH(QByteArray, expected);
        CellText buffer;
        const TNodeEstudante r = record(line); // a passing cell's text points into the record
        const TCelulaCriticada cell = criticaCelula(r, Coluna(column), buffer);
        QCOMPARE(bytes(cell.text), expected);
        // The verdict carries the code the text shows; only the line-length marker is drawn plainly.
        QCOMPARE(cell.code, primeiroMarcador(sv(expected)));
        QCOMPARE(cell.mostradaComoFalha(), cell.code >= 0 && column != int(Coluna::QtdColunas));
    }

    void duplicateCorrectCpf()
    {
        TNodeEstudante r = record(validLine());
        r.boo_cpf_duplicado = true;
        // The duplicate flag alone adds code 15 to a CPF whose digits are correct and makes the
        // record faulty.
        QCOMPARE(textoCelula(r, 20), QStringLiteral("12345678909(-15-)"));
        QVERIFY(registroComErro(r));
    }

    void textIsUnicode()
    {
        const TNodeEstudante r = record(with(validLine(), RecordLayout::pai,
                                             "\xD1"
                                             "ANDU"));
        // The single-byte \xD1 comes out as Ñ in the cell's QString.
        QCOMPARE(textoCelula(r, 3), QString::fromUtf8("ÑANDU"));
    }

    void titles()
    {
        QStringList titles;
        for (int column = 0; column < kQtdColunas; ++column)
            titles.append(tituloColuna(column));
        QCOMPARE(titles.join(u'|'), QString::fromUtf8("Escola|Nome|Mãe|Pai|Sexo|Curso|Grau|Série|Turno|Turma|"
                                                      "Matrícula|Nascimento|Endereço|Bairro|Cidade|CEP|Fone|"
                                                      "Núm. RG|Orgão RG|Data Exp RG|CPF|Cols"));
    }

    void firstMarker_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        // Only two-digit codes 00 to 17 count, the lowest code wins over the first one written,
        // and after a failed match the scan resumes at the next parenthesis, so "(-(-07-)" still
        // yields 7.
        QTest::newRow("none") << QByteArray("FULANO DE TAL") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
        QTest::newRow("00 alone") << QByteArray("(-00-)") << 0;
        QTest::newRow("appended") << QByteArray("X(-03-)") << 3;
        QTest::newRow("17") << QByteArray("376(-17-)") << 17;
        QTest::newRow("18 is no code") << QByteArray("(-18-)") << -1;
        QTest::newRow("99 is no code") << QByteArray("(-99-)") << -1;
        QTest::newRow("one digit") << QByteArray("(-1-)") << -1;
        QTest::newRow("cut short") << QByteArray("ABC(-05-") << -1;
        QTest::newRow("blank inside") << QByteArray("( -05-)") << -1;
        QTest::newRow("lowest code first") << QByteArray("(-16-) (-04-) (-09-)") << 4;
        QTest::newRow("after a false start") << QByteArray("(-(-07-)") << 7;
        QTest::newRow("after a wider number") << QByteArray("(-123-)(-12-)") << 12;
    }
    void firstMarker()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        QCOMPARE(primeiroMarcador(sv(text)), code);
    }

    void faultyRecord_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("faulty");
        const QByteArray valid = validLine();
        QTest::newRow("valid") << valid << false;
        QTest::newRow("grade 4 and its series") << with(valid, RecordLayout::grau, "4") << true;
        QTest::newRow("wrong length only") << valid + ' ' << true;
        QTest::newRow("wrong CPF only") << with(valid, RecordLayout::cpf, "12345678900") << true;
        QTest::newRow("blank city") << with(valid, RecordLayout::cidade, "") << true;
        // Father and postal code are never judged, so blanking them keeps the record valid.
        QTest::newRow("unjudged fields blank")
            << with(with(valid, RecordLayout::pai, ""), RecordLayout::cep, "") << false;
        QTest::newRow("blank line") << QByteArray() << true;
    }
    void faultyRecord()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, faulty);
        QCOMPARE(registroComErro(record(line)), faulty);
    }

    // The quick test and the verdicts must agree with the scan of the 22 cell texts on every record of both samples.
    void faultyRecord_agreesWithTheMarkerScan()
    {
        int faulty = 0;
        for (const char *name : {"QLDO_REMESSA_2026_0456_FALHAS_8.txt", "QLDO_REMESSA_2026_0456_VALIDA_7.txt"}) {
            TLeitorRemessa reader;
            // Le_Arquivo_UTF8 reports success as a bool; the samples lie next to the test data
            // directory.
            QVERIFY(reader.Le_Arquivo_UTF8(QStringLiteral(CARTELIX_TEST_DATA "/../../samples/") + QString::fromLatin1(name)));
            for (qsizetype i = 0; i < reader.int_qtd_linhas; ++i) {
                TNodeEstudante r;
                TLeitorRemessa::Monta_Registro(reader.Le_Linha(i), r);
                // The duplicate check runs before the critique so that code 15 can show up in the
                // CPF cell.
                reader.verificaCpfDuplicado(r);
                bool scan = false;
                CellText buffer;
                for (const Coluna column : kTodasColunas) {
                    const TCelulaCriticada cell = criticaCelula(r, column, buffer);
                    // Each cell's code must be exactly the one its text shows, and codigoCelula
                    // under the current rules must agree.
                    QCOMPARE(cell.code, primeiroMarcador(cell.text));
                    QCOMPARE(codigoCelula(r, column, TContextoRegras::atual()), cell.code);
                    scan = scan || cell.marcada();
                }
                QCOMPARE(registroComErro(r), scan);
                faulty += scan;
            }
        }
        // Requires more than ten faulty records across the two samples, so the agreement is not
        // checked only on valid records.
        QVERIFY(faulty > 10);
    }
};

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(TestCellText)
#include "TestCellText.moc"
