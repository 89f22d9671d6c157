/*
 * Tests the loading indicator's two widgets. TRelogioCarga keeps a one-based position into
 * arr_relogio, moves it on with avanca, wraps after the twentieth face, and limpa resets it to
 * zero. The clock is painted in kCor. TIndicadorCarga starts hidden at a fixed 252 by 57,
 * centraliza places it in the middle of its parent's frame, and setTexto keeps the caption exactly
 * as given.
 */
#include "IndicadorCarga.h"

#include <QLabel>
#include <QtTest>

class TestIndicadorCarga : public QObject
{
    Q_OBJECT

private slots:
    void clockShowsTheFacesInOrderAndWraps()
    {
        // Twelve, then each hour twice, three o'clock left out.
        const QList<int> horas = {12, 1, 1, 2, 2, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11};
        QList<int> vistas;
        TRelogioCarga relogio;
        relogio.setPosicao(1);
        for (int passo = 0; passo < 21; ++passo) {
            // posicao is one-based, since setPosicao(1) shows the first face, so one is subtracted
            // to index arr_relogio. The 21 steps go one past the twenty faces to catch the wrap.
            vistas.append(horaDoRelogio(arr_relogio[std::size_t(relogio.posicao() - 1)]));
            relogio.avanca();
        }
        QCOMPARE(vistas.mid(0, 20), horas);
        QCOMPARE(vistas.at(20), 12); // after the twentieth face comes the first
        relogio.limpa();
        QCOMPARE(relogio.posicao(), 0);
    }

    void clockIsDrawnInBlue()
    {
        TRelogioCarga relogio;
        relogio.resize(50, 55);
        relogio.setPosicao(3);
        // grab renders the widget without showing it, so the test can run with no visible window.
        const QImage imagem = relogio.grab().toImage();
        bool azul = false;
        for (int y = 0; y < imagem.height() && !azul; ++y) {
            for (int x = 0; x < imagem.width() && !azul; ++x)
                azul = imagem.pixelColor(x, y) == TRelogioCarga::kCor;
        }
        QVERIFY(azul);
    }

    void indicatorIsCentredOnItsWindow_data()
    {
        QTest::addColumn<QSize>("janela");
        QTest::newRow("863 x 504") << QSize(863, 504);
        QTest::newRow("odd sizes") << QSize(1001, 601);
    }

    void indicatorIsCentredOnItsWindow()
    {
        QFETCH(QSize, janela);
        QWidget pai;
        pai.resize(janela);
        TIndicadorCarga indicador(&pai);
        QCOMPARE(indicador.size(), QSize(252, 57));
        QVERIFY(indicador.isHidden());
        indicador.centraliza();
        const QSize fora = pai.frameGeometry().size();
        // Half of 252 is 126 and half of 57 rounds down to 28. For example, with a frame equal to
        // the 863 x 504 size, the indicator lands at (431 - 126, 252 - 28) = (305, 224).
        QCOMPARE(indicador.pos(), QPoint(fora.width() / 2 - 126, fora.height() / 2 - 28));
    }

    void captionKeepsItsBlanks()
    {
        QWidget pai;
        TIndicadorCarga indicador(&pai);
        indicador.setTexto(QStringLiteral("  Carregando...  "));
        QCOMPARE(indicador.texto(), QStringLiteral("  Carregando...  "));
        QCOMPARE(indicador.findChild<QLabel *>()->font().pixelSize(), 24);
    }
};

QTEST_MAIN(TestIndicadorCarga)
#include "TestIndicadorCarga.moc"
