/*
 * Checks TCdsDados, the table of student records: Insere adds a record with the number shown in
 * num_remessa and, optionally, its line index, Ordena sorts rows by school, and Texto and Valor
 * read a cell by column name as display text or stored value. Reset must come before the first
 * Insere, and Close takes the current row back to -1. AlunosImpressosDe copies the display texts
 * and current row out of the table, so its output is compared cell by cell with Texto.
 */
#include "submission/AlunosImpressos.h"
#include "submission/CdsDados.h"

#include <QTest>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// Decodes the UTF-8 source literals, so accented expected text such as "CONCEIÇÃO" compares equal
// to the table's QString.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

class TestCdsDados : public QObject
{
    Q_OBJECT

private slots:
    // The two dates show through "!99/99/9999;0;_"; the stored value stays the digits.
    void dateDisplayText_data()
    {
        QTest::addColumn<QByteArray>("armazenado");
        QTest::addColumn<QString>("exibido");
        QTest::newRow("oito dígitos") << QByteArray("01022003") << s("01/02/2003");
        // The seven digits take the last seven slots and the first slot shows the mask's blank
        // character.
        QTest::newRow("sete") << QByteArray("1022003") << s("_1/02/2003");
        QTest::newRow("vazio") << QByteArray("") << s("__/__/____");
    }
    void dateDisplayText()
    {
        QFETCH(QByteArray, armazenado);
        QFETCH(QString, exibido);
        TNodeEstudante r;
        // The view borrows armazenado's bytes, which stay alive for the whole test body.
        r.str_nascimento = std::string_view(armazenado.constData(), std::size_t(armazenado.size()));
        r.str_rg_data = std::string_view(armazenado.constData(), std::size_t(armazenado.size()));
        r.str_nome = std::string_view("ANA");
        TCdsDados t;
        t.Reset();
        t.Insere(r, 7);
        QCOMPARE(t.Texto(0, s("str_nascimento")), exibido);
        QCOMPARE(t.Texto(0, s("str_rg_data")), exibido);
        // Valor returns the stored digits without the mask.
        QCOMPARE(t.Valor(0, s("str_nascimento")), QString::fromLatin1(armazenado));
        QCOMPARE(t.Texto(0, s("str_nome")), s("ANA"));
        QCOMPARE(t.Texto(0, s("num_remessa")), s("7"));
    }

    void unknownColumn_isAnError()
    {
        TNodeEstudante r;
        TCdsDados t;
        t.Reset();
        t.Insere(r, 1);
        // A column name the table does not have throws rather than yielding an empty text.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, t.Texto(0, s("str_escolas")));
    }

    // After a load the current row is the last one inserted, wherever the order puts it.
    void currentRow_lastInserted()
    {
        TNodeEstudante b, a;
        b.str_escola = std::string_view("0457");
        a.str_escola = std::string_view("0456");
        TCdsDados t;
        // A table that was never loaded has no current row.
        QCOMPARE(t.LinhaAtual(), std::ptrdiff_t(-1));
        t.Reset();
        t.Insere(b, 1);
        t.Insere(a, 1);
        t.Ordena();
        // a (0456) was inserted last and sorts first, so the current row is 0.
        QCOMPARE(t.LinhaAtual(), std::ptrdiff_t(0));
        t.SetLinhaAtual(1);
        QCOMPARE(t.Texto(std::size_t(t.LinhaAtual()), s("str_escola")), s("0457"));
        t.Close();
        QCOMPARE(t.LinhaAtual(), std::ptrdiff_t(-1));
    }

    // A sort long enough to run in parts tells how far it is, rising to the whole, and ends in
    // table order, equal keys in the order of their lines.
    void sortTellsThePartDone()
    {
        TNodeEstudante escolas[3];
        for (int i = 0; i < 3; ++i)
            escolas[i].str_escola = std::string_view(i == 0 ? "0458" : i == 1 ? "0456" : "0457");
        TCdsDados t;
        t.Reset();
        constexpr std::uint32_t kLinhas = 150000; // three runs, two passes of merges
        for (std::uint32_t linha = 0; linha < kLinhas; ++linha)
            t.Insere(escolas[linha % 3], 1, linha);
        QList<double> partes;
        t.Ordena([&partes](double parte) { partes << parte; });
        QVERIFY(partes.size() > 3);
        QVERIFY(std::is_sorted(partes.begin(), partes.end()));
        QVERIFY(partes.first() > 0);
        QCOMPARE(partes.last(), 1.0);
        QCOMPARE(t.Texto(0, s("str_escola")), s("0456"));
        // Rows 0 to 49999 hold 0456, so row 50000 is the first 0457 and the last row is 0458.
        QCOMPARE(t.Texto(kLinhas / 3, s("str_escola")), s("0457"));
        QCOMPARE(t.Texto(kLinhas - 1, s("str_escola")), s("0458"));
    }

    // What the PDF module receives: the display texts in table order (masked date, formatted CPF)
    // and the current row where the table has it; a closed table gives nothing.
    void printedTexts_sameAsTheTable()
    {
        TNodeEstudante b, a;
        b.str_escola = std::string_view("0457");
        b.str_nome = std::string_view("ZELIA");
        b.str_mae = std::string_view("MARIA DA CONCEI\xC7\xC3O"); // the record's single-byte text
        b.str_nascimento = std::string_view("01022003");
        b.str_cpf = std::string_view("12345678909");
        a.str_escola = std::string_view("0456");
        a.str_nome = std::string_view("BRUNO");
        a.str_nascimento = std::string_view("1022003");
        TCdsDados t;
        // Before any Reset the printed copy is empty, with no current row.
        QCOMPARE(AlunosImpressosDe(t).linhas(), std::size_t(0));
        QCOMPARE(AlunosImpressosDe(t).linhaAtual, -1);
        t.Reset();
        t.Insere(b, 1);
        t.Insere(a, 1);
        t.Ordena();
        const TAlunosImpressos alunos = AlunosImpressosDe(t);
        QCOMPARE(alunos.linhas(), std::size_t(2));
        QCOMPARE(alunos.linhaAtual, int(t.LinhaAtual()));
        const std::pair<TAlunosImpressos::Campo, const char *> campos[] = {
            {TAlunosImpressos::Escola, "str_escola"}, {TAlunosImpressos::Nome, "str_nome"},
            {TAlunosImpressos::Mae, "str_mae"},       {TAlunosImpressos::Nascimento, "str_nascimento"},
            {TAlunosImpressos::Cpf, "str_cpf"}};
        // After the sort, row 0 is BRUNO (0456) and row 1 is ZELIA (0457).
        for (std::size_t i = 0; i < 2; ++i) {
            for (const auto &[campo, coluna] : campos)
                QCOMPARE(alunos.texto(i, campo), t.Texto(i, s(coluna)));
        }
        QCOMPARE(alunos.texto(0, TAlunosImpressos::Nome), s("BRUNO"));
        // BRUNO's mother was never set, so the text is a null QString.
        QCOMPARE(alunos.texto(0, TAlunosImpressos::Mae), QString());
        QCOMPARE(alunos.texto(0, TAlunosImpressos::Nascimento), s("_1/02/2003"));
        QCOMPARE(alunos.texto(1, TAlunosImpressos::Cpf), s("123.456.789-09"));
        // The single-byte mother's name reaches the printed copy as Unicode text.
        QCOMPARE(alunos.texto(1, TAlunosImpressos::Mae), s("MARIA DA CONCEIÇÃO"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCdsDados)
#include "TestCdsDados.moc"
