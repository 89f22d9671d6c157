/*
 * Runs the Critica_ field rules as table-driven Qt tests. Each data function lists a value, the
 * rule's arguments and the exact bytes the rule must leave in a fresh CellText. A passing value is
 * written back unchanged. A failing one gets a marker after it, made of the code in two digits
 * between "(-" and "-)"; Critica_Obrigatorio writes only the marker. The helpers turn QByteArray
 * into string_view for the calls, and turn the CellText back into QByteArray so QCOMPARE can show
 * both sides.
 */
#include "critique/FieldRules.h"
#include "support/Txt.h"

#include <QTest>

namespace {

// The view points into the QByteArray's own storage, so the array must outlive every use of the
// view. The explicit size keeps embedded NUL bytes that a C string would cut off.
std::string_view sv(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}
// Copies the text's view into a QByteArray, so the comparison covers every byte, NUL included, and
// a failure prints both values.
QByteArray bytes(const CellText &text)
{
    return QByteArray(text.view().data(), qsizetype(text.view().size()));
}
// Gives an empty field of the given width, for example blanks(4) for a blank school code.
QByteArray blanks(int count)
{
    return QByteArray(count, ' ');
}
// A value padded with blanks to the width of its field, as the record keeps it.
QByteArray field(const char *value, int width)
{
    // leftJustified pads up to width and does not truncate by default, so a value longer than
    // width is kept whole.
    return QByteArray(value).leftJustified(width, ' ');
}

} // namespace

class TestFieldRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs init before each test function. The regional date separator is global state, so it
    // is set to '/' here and the date-mask rows do not depend on what was set before.
    void init() { Txt.SetRegionalDateSeparator(u'/'); }

    void appendsAfterWhatIsThere()
    {
        // The text already holds "ABC", and each rule call adds after its end instead of replacing
        // it, so one CellText can collect the results of several fields.
        CellText text;
        text.append("ABC");
        // An empty value gives only the marker "(-04-)". The single-word name that follows keeps
        // its value and then gets "(-01-)".
        Critica_Obrigatorio("", 4, text);
        Critica_Nome("FULANO", 1, text);
        QCOMPARE(bytes(text), QByteArray("ABC(-04-)FULANO(-01-)"));
    }

    void obrigatorio_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("expected");
        // These rows show that any non-blank value is written as it came, padding included. Empty,
        // blank, control-only and full date-mask values are replaced by the marker alone.
        QTest::newRow("school code") << QByteArray("0123") << 0 << QByteArray("0123");
        QTest::newRow("letters pass, only empty is marked") << QByteArray("AB12") << 0 << QByteArray("AB12");
        QTest::newRow("value kept untrimmed") << field("MEDICINA", 25) << 4 << field("MEDICINA", 25);
        QTest::newRow("blank school code") << blanks(4) << 0 << QByteArray("(-00-)");
        QTest::newRow("blank course") << blanks(25) << 4 << QByteArray("(-04-)");
        // An empty view, as for a field past the end of a short line, is marked the same as a
        // blank one.
        QTest::newRow("field past a short line") << QByteArray() << 8 << QByteArray("(-08-)");
        // The length 3 is given so the array keeps the NUL byte; built from the C string alone it
        // would stop after the tab.
        QTest::newRow("control characters only") << QByteArray("\t\0 ", 3) << 10 << QByteArray("(-10-)");
        QTest::newRow("empty date mask with dots") << QByteArray("  .  .    ") << 11 << QByteArray("(-11-)");
        QTest::newRow("empty date mask with slashes") << QByteArray("  /  /    ") << 12 << QByteArray("(-12-)");
        // Only the full mask counts as empty. These nine characters, one short of the ten in the
        // rows above, and a lone dot are written back unmarked.
        QTest::newRow("mask one blank short") << QByteArray("  /  /   ") << 12 << QByteArray("  /  /   ");
        QTest::newRow("single dot") << QByteArray(" . ") << 12 << QByteArray(" . ");
    }
    void obrigatorio()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, code);
        QFETCH(QByteArray, expected);
        CellText text;
        Critica_Obrigatorio(sv(value), code, text);
        QCOMPARE(bytes(text), expected);
    }

    void nome_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray marker("(-01-)");
        // In every row the value is written back unchanged, outer and inner blanks included; only
        // the marker "(-01-)" depends on the words.
        QTest::newRow("full name") << field("FULANO DE TAL", 50) << field("FULANO DE TAL", 50);
        // These rows mark one word, a word with a single letter, or two single letters. Two words
        // of two letters, or three words, pass.
        QTest::newRow("single word, inner blanks kept") << field("FULANO", 50) << field("FULANO", 50) + marker;
        QTest::newRow("blank") << blanks(50) << blanks(50) + marker;
        QTest::newRow("empty") << QByteArray() << marker;
        QTest::newRow("word and one letter") << field("MARIA A", 50) << field("MARIA A", 50) + marker;
        QTest::newRow("word and one letter, extra blanks")
            << QByteArray("  MARIA    A  ") << QByteArray("  MARIA    A  ") + marker;
        QTest::newRow("two letters") << QByteArray("A B") << QByteArray("A B") + marker;
        QTest::newRow("two short words") << QByteArray("AB CD") << QByteArray("AB CD");
        QTest::newRow("word and two letters") << QByteArray("ANA B C") << QByteArray("ANA B C");
        QTest::newRow("extra blanks between words")
            << QByteArray(" JOSE   DA  SILVA ") << QByteArray(" JOSE   DA  SILVA ");
        // Only the blank splits words, so "JOSE\tSILVA" counts as one word and is marked.
        QTest::newRow("tab is not a word break") << QByteArray("JOSE\tSILVA") << QByteArray("JOSE\tSILVA") + marker;
        QTest::newRow("one letter") << QByteArray("X") << QByteArray("X") + marker;
    }
    void nome()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, expected);
        CellText text;
        Critica_Nome(sv(value), 1, text);
        QCOMPARE(bytes(text), expected);
    }

    void lista_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("expected");
        // Each list is a set of items split by commas. The value must equal one item exactly, case
        // included.
        const QByteArray sex("M,F"), grade("1,2,3"), shift("M,V,N,I");
        QTest::newRow("sex F") << QByteArray("F") << sex << 3 << QByteArray("F");
        QTest::newRow("sex M") << QByteArray("M") << sex << 3 << QByteArray("M");
        QTest::newRow("sex X") << QByteArray("X") << sex << 3 << QByteArray("X(-03-)");
        QTest::newRow("sex small f") << QByteArray("f") << sex << 3 << QByteArray("f(-03-)");
        // Unlike Critica_Obrigatorio, a failing value is written before the marker, so the blank
        // stays in front of "(-03-)".
        QTest::newRow("sex blank") << QByteArray(" ") << sex << 3 << QByteArray(" (-03-)");
        // The length 7 keeps the leading NUL byte in the expected bytes.
        QTest::newRow("sex character 0") << QByteArray(1, '\0') << sex << 3 << QByteArray("\0(-03-)", 7);
        QTest::newRow("sex empty") << QByteArray() << sex << 3 << QByteArray("(-03-)");
        // The comma only separates items, so neither "," nor "M,F" matches an item and both are
        // marked.
        QTest::newRow("comma only separates") << QByteArray(",") << sex << 3 << QByteArray(",(-03-)");
        QTest::newRow("two items together") << QByteArray("M,F") << sex << 3 << QByteArray("M,F(-03-)");
        QTest::newRow("grade 1") << QByteArray("1") << grade << 5 << QByteArray("1");
        QTest::newRow("grade 3") << QByteArray("3") << grade << 5 << QByteArray("3");
        QTest::newRow("grade 4") << QByteArray("4") << grade << 5 << QByteArray("4(-05-)");
        QTest::newRow("grade 0") << QByteArray("0") << grade << 5 << QByteArray("0(-05-)");
        QTest::newRow("shift I") << QByteArray("I") << shift << 7 << QByteArray("I");
        QTest::newRow("shift V") << QByteArray("V") << shift << 7 << QByteArray("V");
        QTest::newRow("shift F") << QByteArray("F") << shift << 7 << QByteArray("F(-07-)");
    }
    void lista()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, list);
        QFETCH(int, code);
        QFETCH(QByteArray, expected);
        CellText text;
        Critica_Lista(sv(value), sv(list), code, text);
        QCOMPARE(bytes(text), expected);
    }

    void serie_data()
    {
        QTest::addColumn<QByteArray>("grade");
        QTest::addColumn<QByteArray>("series");
        QTest::addColumn<QByteArray>("expected");
        // Series per grade as these rows fix them: grade 2 takes 1 and 3 but not 4, grade 1 takes
        // 9 but not 0, and grade 3 takes 9 and 12 but not 13. Blank, empty, letter, sign and NUL
        // series get "(-06-)" after the value.
        QTest::newRow("grade 2, series 3") << QByteArray("2") << QByteArray("3") << QByteArray("3");
        QTest::newRow("grade 2, series 4") << QByteArray("2") << QByteArray("4") << QByteArray("4(-06-)");
        QTest::newRow("grade 2, series 1") << QByteArray("2") << QByteArray("1") << QByteArray("1");
        QTest::newRow("grade 1, series 9") << QByteArray("1") << QByteArray("9") << QByteArray("9");
        QTest::newRow("grade 1, series 0") << QByteArray("1") << QByteArray("0") << QByteArray("0(-06-)");
        QTest::newRow("grade 1, blank series") << QByteArray("1") << QByteArray(" ") << QByteArray(" (-06-)");
        QTest::newRow("grade 1, empty series") << QByteArray("1") << QByteArray() << QByteArray("(-06-)");
        QTest::newRow("grade 1, letter") << QByteArray("1") << QByteArray("A") << QByteArray("A(-06-)");
        QTest::newRow("grade 1, sign") << QByteArray("1") << QByteArray("+") << QByteArray("+(-06-)");
        QTest::newRow("grade 3, series 9") << QByteArray("3") << QByteArray("9") << QByteArray("9");
        QTest::newRow("grade 3, series 12") << QByteArray("3") << QByteArray("12") << QByteArray("12");
        QTest::newRow("grade 3, series 13") << QByteArray("3") << QByteArray("13") << QByteArray("13(-06-)");
        QTest::newRow("grade 3, character 0") << QByteArray("3") << QByteArray(1, '\0') << QByteArray("\0(-06-)", 7);
        // No list for the grade: the grade cell carries the marker, the series shows as it is.
        QTest::newRow("grade 4, series 7") << QByteArray("4") << QByteArray("7") << QByteArray("7");
        // A grade of 0, blank, NUL or a letter leaves the series unchecked, so it is written as it
        // is.
        QTest::newRow("grade 0, series 0") << QByteArray("0") << QByteArray("0") << QByteArray("0");
        QTest::newRow("blank grade, blank series") << QByteArray(" ") << QByteArray(" ") << QByteArray(" ");
        QTest::newRow("grade character 0, series 5") << QByteArray(1, '\0') << QByteArray("5") << QByteArray("5");
        QTest::newRow("grade letter, series letter") << QByteArray("A") << QByteArray("X") << QByteArray("X");
    }
    void serie()
    {
        QFETCH(QByteArray, grade);
        QFETCH(QByteArray, series);
        QFETCH(QByteArray, expected);
        CellText text;
        // The series is passed first and the grade second, the reverse of the data columns. Code 6
        // is the one every expected marker shows.
        Critica_Serie(sv(series), sv(grade), 6, text);
        QCOMPARE(bytes(text), expected);
    }
};

// QTEST_APPLESS_MAIN creates no application object; these rules only work on bytes and need no
// event loop.
QTEST_APPLESS_MAIN(TestFieldRules)
#include "TestFieldRules.moc"
