/*
 * Tests the student grid: its model, its filtering proxy, the cell delegate and the table view,
 * all against a small submission written to a temporary folder. initTestCase loads a five-row
 * sample once into a shared TRemessaCarregada. Each test builds its own model or grid, hands it
 * that load through setRemessa, and must call publica before any row appears. The checks cover
 * model invariants through QAbstractItemModelTester, cell texts and fault flags, how the filter
 * maps rows and reacts to row changes, opening column widths, and the colours actually painted.
 * Style rules are also tested directly through the static TDelegadoEstudantes::estilo.
 */
#include "fixtures/LinhaRemessa.h"
#include "fixtures/Situacao.h"

#include "DelegadoEstudantes.h"
#include "FiltroGrade.h"
#include "GradeEstudantes.h"
#include "ModeloEstudantes.h"

#include "pipeline/RemessaCarregada.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

namespace {

// Turns a UTF-8 literal into a QString, so that accented expectations such as the "Mãe" header
// compare character by character.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Row 0 valid, row 1 no name, row 2 no school code, row 3 of 376 columns, row 4 repeats row 0's CPF.
QByteArray amostra()
{
    // The order is fixed because the tests address rows by position: row 4 reuses cpfValido(1),
    // and in the cell tests it is row 4 that carries the duplicate-CPF fault at column 20.
    return juntaLinhas({LinhaRemessa().cpfValido(1), LinhaRemessa().nome("").cpfValido(2),
                        LinhaRemessa().escola("").cpfValido(3), LinhaRemessa().cpfValido(4).colunas(376),
                        LinhaRemessa().cpfValido(1)});
}

// Scans every pixel of the rectangle, right and bottom edges included (QRect's right and bottom
// are inclusive), and stops at the first pixel the test accepts. An empty rectangle never enters
// the loop and yields false.
bool algumPixel(const QImage &imagem, const QRect &area, const std::function<bool(QColor)> &teste)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (teste(imagem.pixelColor(x, y)))
                return true;
        }
    }
    return false;
}

// Uses a band rather than one exact colour, so any strongly red pixel counts: (230, 40, 40) passes
// and (230, 100, 40) does not.
bool vermelho(QColor c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}
// Red must lie between 90 and 160 while green and blue stay under 40, so (128, 0, 0) passes and
// (255, 0, 0) does not. Because vermelho needs red above 200, no pixel can satisfy both tests.
bool grena(QColor c)
{
    return c.red() > 90 && c.red() < 160 && c.green() < 40 && c.blue() < 40;
}

} // namespace

class TestModeloEstudantes : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the files written in initTestCase and in the width test
    // stay on disk for every test.
    QTemporaryDir m_dir;
    // The single load shared by the tests that do not build their own. Models receive only its
    // address through setRemessa, so it must outlive them, which holding it as a member ensures.
    TRemessaCarregada m_remessa;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString caminho = escreveArquivo(m_dir, QStringLiteral("QLDO_REMESSA_2026_0456_GRADE_1.txt"), amostra());
        // Fails the whole test case if the sample does not reach kFeito, since every other test
        // reads m_remessa.
        QCOMPARE(situacao(m_remessa.carrega(caminho)), kFeito);
    }

    void passesTheModelTester()
    {
        TModeloEstudantes modelo;
        // The tester is attached before setRemessa, so it watches the changes made by setRemessa,
        // publica and limpa, not only the final state.
        QAbstractItemModelTester tester(&modelo, QAbstractItemModelTester::FailureReportingMode::QtTest);
        modelo.setRemessa(&m_remessa);
        QCOMPARE(modelo.rowCount(), 0); // the batch state: nothing shown until the end
        modelo.publica();
        QCOMPARE(modelo.rowCount(), 5);
        // There are 22 columns: the tests use index 20 for the CPF and 21 for the column count
        // titled "Cols".
        QCOMPARE(modelo.columnCount(), 22);
        modelo.limpa();
        QCOMPARE(modelo.rowCount(), 0);
    }

    // The filter is a hand-written proxy: every index it makes must map back and forth, through the
    // model's resets and its own, and through rows that change: a row of the model that changes is
    // painted anew through it at once; under a filter it is tested again, and leaves or enters the
    // rows shown in its place in file order.
    void filterPassesTheModelTester()
    {
        TModeloEstudantes modelo;
        TFiltroGrade filtro;
        // The tester watches the proxy, not the model. It is attached before setSourceModel, so
        // the change of source is itself checked.
        QAbstractItemModelTester tester(&filtro, QAbstractItemModelTester::FailureReportingMode::QtTest);
        filtro.setSourceModel(&modelo);
        modelo.setRemessa(&m_remessa);
        modelo.publica();
        QCOMPARE(filtro.rowCount(), 5);

        QSignalSpy mudou(&filtro, &QAbstractItemModel::dataChanged);
        // Takes the oldest recorded dataChanged and returns its row only when the signal spans one
        // whole row, columns 0 to 21. It returns -1 when there was no signal and -2 for a signal
        // of another shape, so both fail any comparison with a row number.
        const auto linhaRepintada = [&] {
            const QList<QVariant> sinal = mudou.isEmpty() ? QList<QVariant>() : mudou.takeFirst();
            if (sinal.size() < 2)
                return -1;
            const auto de = sinal.at(0).value<QModelIndex>();
            const auto ate = sinal.at(1).value<QModelIndex>();
            return de.row() == ate.row() && de.column() == 0 && ate.column() == 21 ? de.row() : -2;
        };
        // With no filter, a change on model row 3 repaints proxy row 3.
        modelo.linhaMudou(3);
        QCOMPARE(linhaRepintada(), 3);

        // Only odd rows 1 and 3 stay, so proxy row 1 is model row 3. Its vertical header shows
        // "4", the one-based line of the file.
        filtro.filtra([](int linha) { return linha % 2 == 1; });
        QCOMPARE(filtro.rowCount(), 2);
        QCOMPARE(filtro.linhaDoModelo(1), 3);
        QCOMPARE(filtro.headerData(1, Qt::Vertical).toString(), QStringLiteral("4"));
        // Model row 2 is filtered out, so it maps to an invalid index.
        QCOMPARE(filtro.mapFromSource(modelo.index(2, 0)), QModelIndex());
        QCOMPARE(filtro.mapToSource(filtro.index(1, 20)), modelo.index(3, 20));
        QCOMPARE(filtro.index(1, 1).data().toString(), modelo.index(3, 1).data().toString());

        std::set<int> aceitas{1, 3};
        // The predicate reads the set by reference, so later edits to aceitas change what it
        // accepts without calling filtra again. Only linhaMudou makes the filter test a row anew.
        filtro.filtra([&aceitas](int linha) { return aceitas.count(linha) > 0; });
        QSignalSpy entrou(&filtro, &QAbstractItemModel::rowsInserted);
        QSignalSpy saiu(&filtro, &QAbstractItemModel::rowsRemoved);
        // Row 3 is still shown, at proxy row 1, so its repaint arrives there rather than at 3.
        modelo.linhaMudou(3);
        QCOMPARE(linhaRepintada(), 1);
        aceitas.insert(2);
        // Row 2 now passes. It enters at proxy row 1, between rows 1 and 3, which keeps file
        // order; the second argument of rowsInserted is the first inserted row.
        modelo.linhaMudou(2);
        QCOMPARE(entrou.count(), 1);
        QCOMPARE(entrou.first().at(1).toInt(), 1);
        QCOMPARE(filtro.linhaDoModelo(1), 2);
        aceitas.erase(1);
        // Row 1 now fails and leaves from proxy row 0. Rows 2 and 3 remain, so the first header
        // reads "3".
        modelo.linhaMudou(1);
        QCOMPARE(saiu.count(), 1);
        QCOMPARE(saiu.first().at(1).toInt(), 0);
        QCOMPARE(filtro.rowCount(), 2);
        QCOMPARE(filtro.headerData(0, Qt::Vertical).toString(), QStringLiteral("3"));
        modelo.linhaMudou(4); // neither shown nor accepted
        // Neither the insertion nor the removal emitted dataChanged, and row 4 produced no signal
        // at all.
        QCOMPARE(mudou.count(), 0);
        // Row 4 also caused no insertion or removal: the counts stay at one each.
        QCOMPARE(entrou.count() + saiu.count(), 2);

        // A filter that accepts nothing leaves zero rows and no valid index.
        filtro.filtra([](int) { return false; });
        QCOMPARE(filtro.rowCount(), 0);
        QVERIFY(!filtro.index(0, 0).isValid());

        filtro.filtra([](int linha) { return linha == 4; });
        modelo.publica(); // a new load drops the filter, and its test
        QVERIFY(!filtro.filtrada());
        QCOMPARE(filtro.rowCount(), 5);
        modelo.linhaMudou(1);
        // With the filter dropped, a proxy row again equals its model row.
        QCOMPARE(linhaRepintada(), 1);
        filtro.mostraTodas();
        modelo.limpa();
        QCOMPARE(filtro.rowCount(), 0);
        // With no source, the proxy reports no columns instead of reading a null model.
        filtro.setSourceModel(nullptr);
        QCOMPARE(filtro.columnCount(), 0);
    }

    // A grid opens with every title whole and a short field's value whole with the marker its rule
    // writes beside it ("198(-17-)", a date with "(-09-)"), in its own fonts; long fields keep their
    // width.
    void columnsOpenWideEnoughForTitlesAndShortValues()
    {
        // The rows stress widths: 198 columns, a date that draws the (-09-) marker, sex "X" with
        // grade "9", a four-digit count of 1000 columns, and a CPF repeated from row 2.
        const QString caminho = escreveArquivo(
            m_dir, QStringLiteral("QLDO_REMESSA_2026_0456_LARGURAS.txt"),
            juntaLinhas({LinhaRemessa().cpfValido(1).colunas(198), LinhaRemessa().nascimento("31022008").cpfValido(2),
                         LinhaRemessa().sexo("X").grau("9").cpfValido(3), LinhaRemessa().cpfValido(4).colunas(1000),
                         LinhaRemessa().cpfValido(3)}));
        TRemessaCarregada remessa;
        QCOMPARE(situacao(remessa.carrega(caminho)), kFeito);
        TGradeEstudantes grade;
        grade.modelo()->setRemessa(&remessa);
        grade.modelo()->publica();
        grade.show();
        // Section sizes are read only after the window is exposed, once the grid has laid itself
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        QHeaderView *cabecalho = grade.horizontalHeader();
        // At 1000 columns the count column holds its widest text, "1000(-17-)", and that text must
        // still fit.
        QCOMPARE(grade.model()->index(0, 21).data().toString(), QStringLiteral("198(-17-)"));
        QCOMPARE(grade.model()->index(3, 21).data().toString(), QStringLiteral("1000(-17-)"));
        QCOMPARE(grade.model()->index(1, 11).data().toString(), QStringLiteral("31022008(-09-)"));
        for (int coluna = 0; coluna < 22; ++coluna) {
            const int largura = cabecalho->sectionSize(coluna);
            // Each section is at least the width its definicao gives and never narrower than its
            // header's hint, so no title is cut.
            QVERIFY(largura >= definicao(Coluna(coluna)).largura);
            QVERIFY2(cabecalho->sectionSizeHint(coluna) <= largura,
                     qPrintable(grade.model()->headerData(coluna, Qt::Horizontal).toString()));
            // Only short fields (a posicao width of at most 12, plus the count column) must show
            // every value whole; longer fields may cut their values.
            const bool curta = coluna == 21 || definicao(Coluna(coluna)).posicao.width <= 12;
            for (int linha = 0; curta && linha < grade.model()->rowCount(); ++linha) {
                const QModelIndex celula = grade.model()->index(linha, coluna);
                // The delegate's hint for each cell, marker text included, is compared with the
                // section width.
                QVERIFY2(grade.itemDelegate()->sizeHint(QStyleOptionViewItem(), celula).width() <= largura,
                         qPrintable(celula.data().toString()));
            }
        }
        QCOMPARE(cabecalho->sectionSize(int(Coluna::Nome)), 250);
    }

    void headersAndFlags()
    {
        TModeloEstudantes modelo;
        modelo.setRemessa(&m_remessa);
        modelo.publica();
        QCOMPARE(modelo.headerData(2, Qt::Horizontal).toString(), s("Mãe"));
        QCOMPARE(modelo.headerData(21, Qt::Horizontal).toString(), QStringLiteral("Cols"));
        QVERIFY(Qt::Alignment(modelo.headerData(21, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
        // The model gives no vertical header text; line numbers come only from the filter, as the
        // proxy test shows.
        QVERIFY(!modelo.headerData(0, Qt::Vertical).isValid());
        // Cells are read-only: no index reports ItemIsEditable.
        QVERIFY(!(modelo.flags(modelo.index(0, 1)) & Qt::ItemIsEditable));
    }

    void cellTextsAndFaultMark_data()
    {
        QTest::addColumn<int>("linha");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("comFalha");
        QTest::newRow("valid name") << 0 << 1 << QStringLiteral("JOAO DA SILVA") << false;
        QTest::newRow("empty name") << 1 << 1 << QStringLiteral("(-01-)") << true;
        QTest::newRow("empty school code") << 2 << 0 << QStringLiteral("(-00-)") << true;
        // At 376 columns the count carries marker 17 but is not a fault, so it is drawn in the
        // plain style. At 375, as in row 0, no marker appears.
        QTest::newRow("376 columns, plain style") << 3 << 21 << QStringLiteral("376(-17-)") << false;
        QTest::newRow("375 columns") << 0 << 21 << QStringLiteral("375") << false;
        QTest::newRow("duplicate CPF") << 4 << 20 << LinhaRemessa::cpfComDigitos(1) + QStringLiteral("(-15-)") << true;
        // The father's name is not judged, so it shows as read and without the fault flag.
        QTest::newRow("father unjudged") << 0 << 3 << QStringLiteral("JOSE DA SILVA") << false;
    }

    void cellTextsAndFaultMark()
    {
        QFETCH(int, linha);
        QFETCH(int, coluna);
        QFETCH(QString, texto);
        QFETCH(bool, comFalha);
        TModeloEstudantes modelo;
        modelo.setRemessa(&m_remessa);
        modelo.publica();
        const QModelIndex index = modelo.index(linha, coluna);
        QCOMPARE(index.data().toString(), texto);
        // PapelComFalha is the role that tells whether a cell is a fault, separate from the marker
        // in its text.
        QCOMPARE(index.data(TModeloEstudantes::PapelComFalha).toBool(), comFalha);
    }

    void gridPaintsTintFaultsAndTheSelectedRow()
    {
        TGradeEstudantes grade;
        // The window is 2700 pixels wide so that every sampled cell, column 21 included, lies
        // inside the grabbed viewport.
        grade.resize(2700, 200); // every column in view
        grade.modelo()->setRemessa(&m_remessa);
        grade.modelo()->publica();
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        // Row 2 is the row with the empty school code, so the selection covers a faulty cell at
        // column 0.
        grade.selectRow(2);
        const QImage imagem = grade.viewport()->grab().toImage();
        const auto celula = [&](int linha, int coluna) {
            return grade.visualRect(grade.model()->index(linha, coluna));
        };

        // Rows from 0: the odd ones are tinted, the first is not.
        QCOMPARE(imagem.pixelColor(celula(0, 1).topLeft() + QPoint(2, 1)), QColor(Qt::white));
        // Row 1 is odd, so it carries the kTinta background. The sample point at (2, 1) sits
        // inside the cell, clear of its border.
        QCOMPARE(imagem.pixelColor(celula(1, 1).topLeft() + QPoint(2, 1)), TDelegadoEstudantes::kTinta);
        // A faulty cell in red; the line-length marker in the normal colour.
        QVERIFY(algumPixel(imagem, celula(1, 1), vermelho));
        // The "376(-17-)" marker in row 3 is not a fault, so no red pixel appears in it.
        QVERIFY(!algumPixel(imagem, celula(3, 21), vermelho));
        // The selected row: maroon texts, faulty cell included, and no selection band.
        QVERIFY(algumPixel(imagem, celula(2, 0), grena));
        QVERIFY(algumPixel(imagem, celula(2, 1), grena));
        // Selection overrides the fault colour: the faulty cell of row 2 is painted maroon, not
        // red.
        QVERIFY(!algumPixel(imagem, celula(2, 0), vermelho));
        // Row 2 is even and selection draws no band, so its background stays white.
        QCOMPARE(imagem.pixelColor(celula(2, 1).topLeft() + QPoint(2, 1)), QColor(Qt::white));
        // Vertical grid lines below the last row too.
        const int x =
            grade.horizontalHeader()->sectionViewportPosition(0) + grade.horizontalHeader()->sectionSize(0) - 1;
        // x is the last pixel of section 0, where its right border falls; it is sampled two pixels
        // above the bottom of the viewport.
        QCOMPARE(imagem.pixelColor(x, imagem.height() - 2), TGradeEstudantes::kCorLinhas);
    }

    void styleOfACell_data()
    {
        QTest::addColumn<int>("linha");
        QTest::addColumn<bool>("comFalha");
        QTest::addColumn<bool>("selecionada");
        QTest::addColumn<QColor>("texto");
        QTest::addColumn<bool>("negrito");
        QTest::newRow("plain") << 0 << false << false << QColor(Qt::black) << false;
        QTest::newRow("faulty") << 1 << true << false << TDelegadoEstudantes::kFalha << true;
        QTest::newRow("faulty and selected keeps bold")
            << 2 << true << true << TDelegadoEstudantes::kSelecionada << true;
        QTest::newRow("selected") << 3 << false << true << TDelegadoEstudantes::kSelecionada << false;
    }

    void styleOfACell()
    {
        QFETCH(int, linha);
        QFETCH(bool, comFalha);
        QFETCH(bool, selecionada);
        QFETCH(QColor, texto);
        QFETCH(bool, negrito);
        // Style is a pure function of row, fault and selection, so it can be tested here without
        // painting.
        const TDelegadoEstudantes::Estilo estilo = TDelegadoEstudantes::estilo(linha, comFalha, selecionada);
        QCOMPARE(estilo.texto, texto);
        QCOMPARE(estilo.negrito, negrito);
        // Only odd rows get a background, whatever the fault and selection.
        QCOMPARE(estilo.fundo.isValid(), linha % 2 == 1);
    }

    void rowsHaveOneFixedHeight()
    {
        TGradeEstudantes grade;
        // Fixed rows have one height, whatever the cell contents.
        QCOMPARE(grade.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(grade.horizontalHeader()->height(), TGradeEstudantes::kAlturaCabecalho);
        QVERIFY(!grade.horizontalHeader()->sectionsMovable());
        QVERIFY(!grade.isSortingEnabled());
        // Column 1 is the name column at 250 pixels; column 15 opens at 77.
        QCOMPARE(grade.horizontalHeader()->sectionSize(1), 250);
        QCOMPARE(grade.horizontalHeader()->sectionSize(15), 77);
    }
};

// QTEST_MAIN creates a QApplication, which the widget tests need.
QTEST_MAIN(TestModeloEstudantes)
#include "TestModeloEstudantes.moc"
