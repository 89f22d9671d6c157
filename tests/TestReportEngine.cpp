/*
 * Tests the report engine, which lays out a report definition against a data source into pages of
 * text and exports them to PDF. Each test builds a definition in code, with bands of text objects
 * holding bracketed placeholders, and a FonteFalsa table. PreparedReport::prepare then yields
 * pages whose texts are checked. The tests cover page and group breaks, line numbering and counts,
 * literal printing of values, date and time, rejection of unknown placeholders, and how a throwing
 * part fails a PDF export.
 */
#include "fixtures/FonteFalsa.h"

#include "reports/PdfWriter.h"
#include "reports/PreparedReport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace report;

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

ReportObject objetoTexto(const QString &conteudo, bool html = false)
{
    ReportObject o;
    // Every test object has the same small box at the band's origin. Only its text matters to
    // these tests.
    o.rect = QRectF(0, 0, 50, 5);
    o.text = conteudo;
    o.html = html;
    return o;
}

Band faixa(Band::Type tipo, double altura, std::vector<ReportObject> objetos)
{
    Band b;
    b.type = tipo;
    b.heightMm = altura;
    b.objects = std::move(objetos);
    return b;
}

// A 100 mm page: header 10 mm, footer 10 mm, so 80 mm for groups (5 mm) and rows (5 mm).
ReportDefinition definicaoPequena()
{
    ReportDefinition d;
    d.pageMm = QSizeF(100, 100);
    d.dataSourceName = s("dados");
    d.variables = {{s("total"), s("0")}};
    d.pageHeaders.push_back(faixa(Band::Type::PageHeader, 10, {objetoTexto(s("CABEÇALHO"))}));
    // The group header repeats with the escola field, so its text changes per group.
    Band grupo = faixa(Band::Type::GroupHeader, 5, {objetoTexto(s("GRUPO [dados.\"escola\"]"))});
    grupo.groupField = s("escola");
    // Each new group starts a page. The tests expect group B on a page of its own, while group A
    // shares the first page with the page header.
    grupo.startNewPage = true;
    d.groupHeaders.push_back(grupo);
    // [Line] numbers the data rows within a group. The band's name lets the footer's COUNT refer
    // to it.
    Band dados = faixa(Band::Type::MasterData, 5, {objetoTexto(s("[Line]|[dados.\"nome\"]"))});
    dados.name = s("MasterData1");
    d.masterData.push_back(dados);
    d.pageFooters.push_back(faixa(Band::Type::PageFooter, 10,
                                  {objetoTexto(s("<b>NA PÁGINA:</b> [COUNT(MasterData1)] / [total]"), true),
                                   objetoTexto(s("[Page#] de [TotalPages#]"))}));
    return d;
}

FonteFalsa fonte(int linhasA, int linhasB)
{
    FonteFalsa f({s("escola"), s("nome")});
    for (int i = 0; i < linhasA; ++i)
        f.adiciona({s("A"), s("NOME A%1").arg(i + 1)});
    for (int i = 0; i < linhasB; ++i)
        f.adiciona({s("B"), s("NOME B%1").arg(i + 1)});
    return f;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    // A part that throws while its pages are drawn fails that export with its reason: nothing
    // escapes the writer, nothing is written.
    void pdf_partThatThrowsIsTheExportsFailure()
    {
        const ReportDefinition d = definicaoPequena();
        FonteFalsa f = fonte(15, 2);
        const PreparedReport r = PreparedReport::prepare(d, f, QDateTime::currentDateTime()).valor();
        // The hook runs before each part is drawn and always throws, so the export cannot
        // complete.
        setBeforePartHookForTests([](int) { throw std::runtime_error("pane ao desenhar"); });
        // The guard clears the hook even when a check below fails, so later tests draw without it.
        const auto volta = qScopeGuard([] { setBeforePartHookForTests({}); });
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("falha.pdf"));
        const Feito gravado = writePdf(r, pdf, PdfInfo{});
        QVERIFY(!gravado);
        QVERIFY2(gravado.falha().mensagem.contains(s("pane ao desenhar")), qPrintable(gravado.falha().mensagem));
        QVERIFY(gravado.falha().mensagem.contains(s("Não foi possível gravar o arquivo PDF")));
        // The folder stays empty: a failed export leaves no partial PDF behind.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // 11 rows fit under the header and the first group header; a continued group repeats no
    // header, [Line] goes on, and the next group starts a page and counts from 1 again.
    void layout_groupsBreakPagesAndRestartLines()
    {
        const ReportDefinition d = definicaoPequena();
        FonteFalsa f = fonte(15, 2);
        const PreparedReport r = PreparedReport::prepare(d, f, QDateTime::currentDateTime()).valor();
        // The 15 A rows split 11 then 4, and the 2 B rows start a third page because their group
        // starts a new page.
        QCOMPARE(r.pageCount(), 3);
        const QStringList p1 = r.pageTexts(0), p2 = r.pageTexts(1), p3 = r.pageTexts(2);
        QCOMPARE(p1.mid(0, 3), (QStringList{s("CABEÇALHO"), s("GRUPO A"), s("1|NOME A1")}));
        QVERIFY(p1.contains(s("11|NOME A11")));
        QVERIFY(p1.contains(s("NA PÁGINA: 11 / 0")));
        QVERIFY(p1.contains(s("1 de 3")));
        // Page 2 continues group A. No group header is repeated, and the line number goes on from
        // 12.
        QCOMPARE(p2.mid(0, 2), (QStringList{s("CABEÇALHO"), s("12|NOME A12")}));
        QVERIFY(p2.contains(s("NA PÁGINA: 4 / 0")));
        QCOMPARE(p3.mid(0, 4), (QStringList{s("CABEÇALHO"), s("GRUPO B"), s("1|NOME B1"), s("2|NOME B2")}));
        QVERIFY(p3.contains(s("3 de 3")));
        // Rows 0 to 16 are the 17 rows from fonte(15, 2), so the table is left on row 16.
        QCOMPARE(f.currentRow(), 16); // a data band leaves the table on its last row
    }

    void layout_emptyTableGivesOnePage()
    {
        const ReportDefinition d = definicaoPequena();
        FonteFalsa f = fonte(0, 0);
        const PreparedReport r = PreparedReport::prepare(d, f, QDateTime::currentDateTime()).valor();
        QCOMPARE(r.pageCount(), 1);
        // An empty table still gives one page, with the page count at 0.
        QVERIFY(r.pageTexts(0).contains(s("NA PÁGINA: 0 / 0")));
    }

    // Values are printed as they are: never evaluated again, escaped in HTML texts.
    void values_printedLiterally()
    {
        ReportDefinition d = definicaoPequena();
        // The variable holds markup and a placeholder. It must come out as its own characters,
        // neither evaluated nor turned into formatting.
        d.variables[s("total")] = s("O'Brien & <b>[Page#]</b>");
        FonteFalsa f({s("escola"), s("nome")});
        // Field values that look like placeholders are printed as read, not expanded.
        f.adiciona({s("[TotalPages#]"), s("'[dados.\"nome\"]'")});
        const PreparedReport r = PreparedReport::prepare(d, f, QDateTime::currentDateTime()).valor();
        const QStringList textos = r.pageTexts(0);
        QVERIFY(textos.contains(s("GRUPO [TotalPages#]")));
        QVERIFY(textos.contains(s("1|'[dados.\"nome\"]'")));
        QVERIFY(textos.contains(s("NA PÁGINA: 1 / O'Brien & <b>[Page#]</b>")));
    }

    void dateAndTime_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("data") << s("DATA: [DATE]") << s("DATA: 05/03/2019");
        // The time 07:04:59 prints as 07:04: seconds are dropped.
        QTest::newRow("hora") << s("HORA: [TIME]") << s("HORA: 07:04");
        // A bracket with no closing bracket is left as ordinary text and does not make the
        // definition fail.
        QTest::newRow("colchete sem fim") << s("A [B") << s("A [B");
    }
    void dateAndTime()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        ReportDefinition d;
        d.pageHeaders.push_back(faixa(Band::Type::PageHeader, 10, {objetoTexto(texto)}));
        // A source with no fields is enough, since the page header reads none.
        FonteFalsa f({});
        const PreparedReport r = PreparedReport::prepare(d, f, QDateTime(QDate(2019, 3, 5), QTime(7, 4, 59))).valor();
        QCOMPARE(r.pageTexts(0), QStringList{esperado});
    }

    void faultyDefinition_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("campo desconhecido") << s("[dados.\"cidade\"]");
        QTest::newRow("outro conjunto") << s("[outros.\"nome\"]");
        QTest::newRow("variável desconhecida") << s("[nada]");
        // Any bracketed text that is not a known field of this source, a known variable or a
        // supported function fails preparation with a content failure.
        QTest::newRow("expressão") << s("[1 + 2]");
    }
    void faultyDefinition()
    {
        QFETCH(QString, texto);
        ReportDefinition d = definicaoPequena();
        d.pageHeaders.front().objects.push_back(objetoTexto(texto));
        FonteFalsa f = fonte(1, 0);
        const Resultado<PreparedReport> r = PreparedReport::prepare(d, f, QDateTime::currentDateTime());
        QVERIFY(!r);
        QCOMPARE(r.falha().codigo, Falha::Codigo::Conteudo);
        QVERIFY(!r.falha().mensagem.isEmpty());
    }

    // Without a data band the fields read the table's current row, which preparing leaves alone.
    void noDataBand_readsCurrentRow()
    {
        ReportDefinition d;
        d.dataSourceName = s("dados");
        d.pageHeaders.push_back(faixa(Band::Type::PageHeader, 10, {objetoTexto(s("[dados.\"nome\"]"))}));
        FonteFalsa f = fonte(3, 0);
        // With no data band, the header reads row 1, the second row, whose name is NOME A2.
        f.setCurrentRow(1);
        const PreparedReport r = PreparedReport::prepare(d, f, QDateTime::currentDateTime()).valor();
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(r.pageTexts(0), QStringList{s("NOME A2")});
        // Preparing leaves the current row where it was.
        QCOMPARE(f.currentRow(), 1);
    }
};

QTEST_MAIN(TestReportEngine)
#include "TestReportEngine.moc"
