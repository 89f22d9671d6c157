/*
 * Renders the report definitions onto an A4 image at 600 dpi and measures in millimetres where
 * horizontal lines fall, how wide a separator is and how tall heading capitals stand. The default
 * deployment resources and the footer texts are checked as well. desenha prepares a report from a
 * FonteFalsa at a fixed time, paints its first page at kPxPorMm, and hands the image to scanners
 * that turn dark pixel runs back into millimetres.
 */
#include "fixtures/FonteFalsa.h"

#include "reports/DefinicoesRelatorios.h"
#include "reports/PagePainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace report;

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// At 600 dpi a millimetre is about 23.6 pixels, so the 0.5 mm tolerances below span roughly 12
// pixels.
constexpr double kDpi = 600;
constexpr double kPxPorMm = kDpi / 25.4;

// Truncates toward zero, so positions round down to the pixel.
int px(double mm) { return int(mm * kPxPorMm); }

// One heading row of field names, then `linhas` rows that differ only in the name "ALUNO i".
FonteFalsa fonteListagem(int linhas)
{
    FonteFalsa f({s("str_escola"), s("str_nome"), s("str_cpf"), s("str_nascimento"), s("str_mae")});
    for (int i = 0; i < linhas; ++i)
        f.adiciona({s("0456"), s("ALUNO %1").arg(i), s("123.456.789-09"), s("15/03/2008"), s("MAE")});
    return f;
}

QImage desenha(const ReportDefinition &d, ReportDataSource &fonte)
{
    const PreparedReport r = PreparedReport::prepare(d, fonte, QDateTime(QDate(2026, 1, 2), QTime(3, 4))).valor();
    // A4 at this scale: px(210) is int(210 × 600 / 25.4) = 4960 pixels wide.
    QImage img(px(210), px(297), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PagePainter().paint(p, r.page(0), kPxPorMm);
    return img;
}

// The threshold picks what counts as dark: 200 catches grey lines, 90 only dark text.
bool escuro(const QImage &img, int x, int y, int limite) { return qGray(img.pixel(x, y)) < limite; }

// Millimetre positions of the horizontal lines crossed going down column x.
QList<double> linhasHorizontais(const QImage &img, double xMm)
{
    QList<double> linhas;
    const int x = px(xMm);
    // Starts at 1 so each pixel can be compared with the one above; a line is counted where a dark
    // run begins.
    for (int y = 1; y < img.height(); ++y) {
        if (escuro(img, x, y, 200) && !escuro(img, x, y - 1, 200)) {
            int fim = y;
            while (fim < img.height() && escuro(img, x, fim, 200))
                ++fim;
            // The midpoint of the run is recorded, and `y` skips past the run so a thick line
            // counts once.
            linhas.append((y + fim) / 2.0 / kPxPorMm);
            y = fim;
        }
    }
    return linhas;
}

} // namespace

class TestDefinicoesRelatorios : public QObject
{
    Q_OBJECT

    TRecursosImplantacao m_recursos = TRecursosImplantacao::carrega();

private slots:
    void defaultDeploymentItemsPresent()
    {
        QCOMPARE(m_recursos.logotipo.size(), QSize(394, 118));
        QCOMPARE(m_recursos.faixaTitulo.size(), QSize(608, 118));
        QVERIFY(!m_recursos.baseLegal.isEmpty());
        QVERIFY(!m_recursos.nomeLocal.isEmpty());
        // The failure message names the fonts that are missing.
        QVERIFY2(FontesAusentes().isEmpty(), qPrintable(FontesAusentes().join(u',')));
    }

    // Band edges down the middle of the page: page header, title, group header, column
    // headings, first row, page footer.
    void listing_bandPositions()
    {
        FonteFalsa fonte = fonteListagem(1);
        const QImage img = desenha(Definicao_fr_dados(m_recursos), fonte);
        const QList<double> linhas = linhasHorizontais(img, 10.35); // inside the frame, left of every text and picture
        // Seven edges, each allowed to be off by under half a millimetre.
        const QList<double> esperadas{10, 25, 32.5, 38.5, 43.5, 48.5, 279};
        QCOMPARE(linhas.size(), esperadas.size());
        for (qsizetype i = 0; i < linhas.size(); ++i)
            QVERIFY2(qAbs(linhas[i] - esperadas[i]) < 0.5, qPrintable(QString::number(linhas[i])));
    }

    // The separator between name and CPF: 80 mm into the band, one pixel (0.2646 mm) wide.
    void listing_columnSeparatorAndFrameWidth()
    {
        FonteFalsa fonte = fonteListagem(1);
        const QImage img = desenha(Definicao_fr_dados(m_recursos), fonte);
        // 44 mm lies in the first data row, between its edges at 43.5 and 48.5 mm.
        const int y = px(44.0);
        int inicio = -1, fim = -1;
        // Records the first dark column and the one just past the last, across a 10 mm window
        // around the separator.
        for (int x = px(85); x < px(95); ++x) {
            if (escuro(img, x, y, 200)) {
                inicio = inicio < 0 ? x : inicio;
                fim = x + 1;
            }
        }
        QVERIFY(inicio > 0);
        QVERIFY(qAbs((inicio + fim) / 2.0 / kPxPorMm - 90) < 0.5);
        // A 0.2646 mm line is about 6.25 pixels here; the 0.1 mm tolerance is about 2.4 pixels.
        QVERIFY(qAbs((fim - inicio) / kPxPorMm - 25.4 / 96) < 0.1);
    }

    // "LINHA" in bold 11 px Narrow: its capitals stand as high as the font says.
    void listing_headingFontHeight()
    {
        FonteFalsa fonte = fonteListagem(1);
        const QImage img = desenha(Definicao_fr_dados(m_recursos), fonte);
        int topo = -1, base = -1;
        // Stays inside the heading band (38.5–43.5 mm) and clear of its edge lines, so only
        // letters are found.
        for (int y = px(38.8); y < px(43.2); ++y) {
            for (int x = px(11); x < px(19.5); ++x) {
                if (escuro(img, x, y, 90)) {
                    topo = topo < 0 ? y : topo;
                    base = y + 1;
                }
            }
        }
        // Converts the font's cap height from painter units to millimetres.
        const double capMm = QFontMetricsF(PagePainter::font({s("Liberation Sans Narrow"), 11, true}, true)).capHeight() /
                             PagePainter::kUnitsPerMm;
        QVERIFY(topo > 0);
        QVERIFY2(qAbs((base - topo) / kPxPorMm - capMm) < 0.15, qPrintable(QString::number((base - topo) / kPxPorMm)));
        // 11 px at 96 dpi is about 2.91 mm, and 0.69 of that is about 2.01 mm.
        QVERIFY(qAbs(capMm - 11 * 25.4 / 96 * 0.69) < 0.1); // Liberation's capitals: 0.69 em
    }

    void listing_footerTexts()
    {
        FonteFalsa fonte = fonteListagem(3);
        ReportDefinition d = Definicao_fr_dados(m_recursos);
        // Overrides the total shown in the footer; the page count of 3 comes from the rows.
        d.variables[s("record_count")] = s("1.234");
        const QStringList textos = PreparedReport::prepare(d, fonte, QDateTime::currentDateTime())->pageTexts(0);
        QVERIFY(textos.contains(s("NA PÁGINA / TOTAL: 3 / 1.234")));
        QVERIFY(textos.contains(s("PÁGINA:  1 de 1")));
        QVERIFY(textos.contains(s("RELAÇÃO SIMPLIFICADA DE ESTUDANTES ")));
    }

    // Cover sheet: grey line under the 15.43 mm header, black line over the footer.
    void coverSheet_linePositions()
    {
        FonteFalsa fonte = fonteListagem(1);
        // The cover sheet reads from the source's current row, so one is chosen before painting.
        fonte.setCurrentRow(0);
        const QImage img = desenha(Definicao_fr_dados_rosto(m_recursos), fonte);
        const QList<double> linhas = linhasHorizontais(img, 10.35);
        QCOMPARE(linhas.size(), 2);
        QVERIFY(qAbs(linhas[0] - 25.43) < 0.5);
        QVERIFY(qAbs(linhas[1] - 280) < 0.5);
        // The lower line must be near-black, while the upper one is grey.
        QVERIFY(qGray(img.pixel(px(15), px(280))) < 40);
    }
};

QTEST_MAIN(TestDefinicoesRelatorios)
#include "TestDefinicoesRelatorios.moc"
