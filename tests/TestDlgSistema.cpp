/*
 * Tests the system dialog TDlgSistema and the Dlg calls that open it. One group builds the dialog
 * directly and presses keys or right-clicks on it. Another goes through Dlg, where whenShown
 * queues a zero-delay timer that acts on the modal dialog once its loop is running. A third queues
 * answers with setNextAnswer so that dialogs are answered without showing, then reads what each
 * would have shown from takeRecorded. cleanup resets that queue and record and empties the
 * clipboard, so each test starts with nothing pending.
 */
#include "DlgSistema.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

// Lets QTest data columns hold the dialog kind and a callable.
Q_DECLARE_METATYPE(TTipoDialogo)

using DialogCall = std::function<bool()>;
Q_DECLARE_METATYPE(DialogCall)

class TestDlgSistema : public QObject
{
    Q_OBJECT

private:
    // Runs check on the dialog the next call opens, then presses key in it (none for Key_unknown).
    static void whenShown(std::function<void(TDlgSistema *)> check, Qt::Key key)
    {
        // Fires only once an event loop runs, which is the modal loop of the Dlg call made right
        // after; a failed QVERIFY here returns from the lambda only.
        QTimer::singleShot(0, qApp, [check, key] {
            auto *dialog = qobject_cast<TDlgSistema *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            check(dialog);
            // Key_unknown is for checks that close the dialog themselves, such as a mouse click.
            if (key != Qt::Key_unknown)
                QTest::keyClick(dialog, key);
        });
    }

private slots:
    void cleanup()
    {
        TDlgSistema::resetForTests();
        QGuiApplication::clipboard()->clear();
    }

    void keysAnswerAndClose_data()
    {
        QTest::addColumn<TTipoDialogo>("tipo");
        QTest::addColumn<bool>("naoPadrao");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closes");

        // An empty name sends the key to the dialog itself instead of a button.
        const QString none;
        QTest::newRow("Enter") << tdQuest << false << none << int(Qt::Key_Return) << true << true;
        QTest::newRow("keypad Enter") << tdQuest << false << none << int(Qt::Key_Enter) << true << true;
        QTest::newRow("Space") << tdQuest << false << none << int(Qt::Key_Space) << true << true;
        QTest::newRow("S") << tdQuest << false << none << int(Qt::Key_S) << true << true;
        QTest::newRow("Escape") << tdQuest << false << none << int(Qt::Key_Escape) << false << true;
        QTest::newRow("N") << tdQuest << false << none << int(Qt::Key_N) << false << true;
        // A key with no meaning gives no yes and leaves the dialog open.
        QTest::newRow("other key") << tdQuest << false << none << int(Qt::Key_X) << false << false;
        // The window takes the key before the focused button: Space on "Não" still answers yes.
        QTest::newRow("Space on Nao") << tdQuest << false << QStringLiteral("bt_Nao") << int(Qt::Key_Space) << true
                                      << true;
        QTest::newRow("N on Sim") << tdQuest << false << QStringLiteral("bt_Sim") << int(Qt::Key_N) << false << true;
        QTest::newRow("Enter on error") << tdErro << false << QStringLiteral("bt_Ciente") << int(Qt::Key_Return) << true
                                        << true;
        QTest::newRow("S on information") << tdInfo << false << none << int(Qt::Key_S) << true << true;
        // A question whose yes loses work: Enter, Space and Esc keep it, whatever has the focus.
        QTest::newRow("losing: Enter") << tdQuest << true << none << int(Qt::Key_Return) << false << true;
        QTest::newRow("losing: keypad Enter") << tdQuest << true << none << int(Qt::Key_Enter) << false << true;
        QTest::newRow("losing: Space") << tdQuest << true << none << int(Qt::Key_Space) << false << true;
        QTest::newRow("losing: Escape") << tdQuest << true << none << int(Qt::Key_Escape) << false << true;
        QTest::newRow("losing: Enter on Sim")
            << tdQuest << true << QStringLiteral("bt_Sim") << int(Qt::Key_Return) << false << true;
        QTest::newRow("losing: S") << tdQuest << true << none << int(Qt::Key_S) << true << true;
    }

    void keysAnswerAndClose()
    {
        QFETCH(TTipoDialogo, tipo);
        QFETCH(bool, naoPadrao);
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(bool, answer);
        QFETCH(bool, closes);

        TDlgSistema dialog;
        dialog.setTipo(tipo);
        dialog.setNaoPadrao(naoPadrao);
        dialog.show();
        // The answer Enter gives has the focus and the only frame.
        const QString padrao = tipo != tdQuest ? QStringLiteral("bt_Ciente")
                               : naoPadrao     ? QStringLiteral("bt_Nao")
                                               : QStringLiteral("bt_Sim");
        QCOMPARE(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), padrao);
        // Only the default button has autoRaise off, which is what draws its frame.
        for (const QToolButton *botao : dialog.findChildren<QToolButton *>())
            QCOMPARE(!botao->autoRaise(), botao->objectName() == padrao);
        QWidget *target = focused.isEmpty() ? &dialog : dialog.findChild<QWidget *>(focused);
        QVERIFY(target);
        // Stays at zero because the window answers the keys itself rather than by clicking Não.
        QSignalSpy clicks(dialog.findChild<QToolButton *>(QStringLiteral("bt_Nao")), &QToolButton::clicked);
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(dialog.resultado(), answer);
        QCOMPARE(dialog.isVisible(), !closes);
        QCOMPARE(clicks.count(), 0);
    }

    void buttonsAnswer_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Sim") << QStringLiteral("bt_Sim") << true;
        QTest::newRow("Nao") << QStringLiteral("bt_Nao") << false;
        // Clicking the close picture counts as no.
        QTest::newRow("close picture") << QStringLiteral("img_Fechar") << false;
    }

    void buttonsAnswer()
    {
        QFETCH(QString, control);
        QFETCH(bool, answer);
        whenShown(
            [control](TDlgSistema *dialog) {
                QTest::mouseClick(dialog->findChild<QWidget *>(control), Qt::LeftButton);
            },
            Qt::Key_unknown);
        // Blocks in the modal loop until whenShown's click closes it.
        QCOMPARE(Dlg.Confirmacao(QStringLiteral("Continuar?")), answer);
    }

    void pagesFollowKind_data()
    {
        QTest::addColumn<DialogCall>("call");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("title");
        // The comma operator makes void calls return true, so every row fits DialogCall.
        QTest::newRow("information") << DialogCall([] { return Dlg.Informacao(QStringLiteral("m")), true; })
                                     << QStringLiteral("INFO") << QStringLiteral("CIENTE")
                                     << QStringLiteral("Informação");
        QTest::newRow("question") << DialogCall([] { return Dlg.Confirmacao(QStringLiteral("m")); })
                                  << QStringLiteral("QUEST") << QStringLiteral("SIMNAO")
                                  << QStringLiteral("Confirmação");
        QTest::newRow("warning") << DialogCall([] { return Dlg.Aviso(QStringLiteral("m")), true; })
                                 << QStringLiteral("WARNING") << QStringLiteral("CIENTE") << QStringLiteral("Aviso");
        QTest::newRow("error") << DialogCall([] { return Dlg.Erro(QStringLiteral("m")), true; })
                               << QStringLiteral("ERRO") << QStringLiteral("CIENTE") << QStringLiteral("Erro");
    }

    void pagesFollowKind()
    {
        QFETCH(DialogCall, call);
        QFETCH(QString, picture);
        QFETCH(QString, buttons);
        QFETCH(QString, title);
        // Capturing by reference holds up because call() does not return until this lambda has
        // run.
        whenShown(
            [&](TDlgSistema *dialog) {
                QCOMPARE(dialog->findChild<QStackedWidget *>(QStringLiteral("nbImgs"))->currentWidget()->objectName(),
                         picture);
                QCOMPARE(dialog->findChild<QStackedWidget *>(QStringLiteral("nbBtns"))->currentWidget()->objectName(),
                         buttons);
                auto *label = dialog->findChild<QLabel *>(QStringLiteral("lb_FormTitulo"));
                QVERIFY(label->text().contains(QStringLiteral("<b>") + title));
                // The dialog has a fixed size whatever its kind.
                QCOMPARE(dialog->size(), QSize(604, 324));
                QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
            },
            Qt::Key_Escape);
        call();
    }

    void errorMessageShowsInRedAtTheGivenSize()
    {
        whenShown(
            [](TDlgSistema *dialog) {
                auto *viewer = dialog->findChild<QTextBrowser *>(QStringLiteral("hv_msg"));
                QCOMPARE(viewer->toPlainText().trimmed(), QStringLiteral("Arquivo inválido"));
                // The second word was bold in the caller's markup; its colour shows the error's
                // red reaches text inside that markup.
                QTextCursor cursor(viewer->document());
                cursor.movePosition(QTextCursor::NextWord);
                QCOMPARE(cursor.charFormat().foreground().color(), QColor(0xFF, 0x00, 0x00));
                QCOMPARE(viewer->document()->defaultFont().pointSize(), 12);
            },
            Qt::Key_Return);
        Dlg.Erro(QStringLiteral("Arquivo <b>inválido</b>"), 12);
    }

    void operationsUseTheirTitlesAndMarkup()
    {
        // Queues false, true, false, true; each dialog takes the next one in order, so Confirmacao
        // gets true.
        for (int i = 0; i < 4; ++i)
            TDlgSistema::setNextAnswer(i % 2 == 1);
        Dlg.Erro(QStringLiteral("e"));
        QCOMPARE(Dlg.Confirmacao(QStringLiteral("c")), true);
        Dlg.Aviso(QStringLiteral("a"), 10);
        Dlg.Informacao(QStringLiteral("<pre>i</pre>"));

        const QList<TDlgRegistro> shown = TDlgSistema::takeRecorded();
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].Tipo, tdErro);
        QCOMPARE(shown[0].Titulo, QStringLiteral("Erro"));
        // Erro wraps the message in a red font tag and uses size 16 when none is given.
        QCOMPARE(shown[0].Mensagem, QStringLiteral("<font color=\"#FF0000\">e</font>"));
        QCOMPARE(shown[0].Tamanho, 16);
        QCOMPARE(shown[1].Tipo, tdQuest);
        QCOMPARE(shown[1].Titulo, QStringLiteral("Confirmação"));
        QCOMPARE(shown[2].Tipo, tdWarning);
        QCOMPARE(shown[2].Titulo, QStringLiteral("Aviso"));
        // Aviso passes the message unchanged and keeps the size it was given.
        QCOMPARE(shown[2].Mensagem, QStringLiteral("a"));
        QCOMPARE(shown[2].Tamanho, 10);
        QCOMPARE(shown[3].Tipo, tdInfo);
        QCOMPARE(shown[3].Titulo, QStringLiteral("Informação"));
        QCOMPARE(shown[3].Mensagem, QStringLiteral("<pre>i</pre>"));
    }

    void operationAbortedIsNotShownForErrorsAndWarnings()
    {
        // Erro and Aviso with this text record nothing, while Informacao and Confirmacao still
        // show it.
        const QString aborted = QStringLiteral("Operation aborted");
        TDlgSistema::setNextAnswer(true);
        Dlg.Erro(aborted);
        Dlg.Aviso(aborted);
        QVERIFY(TDlgSistema::takeRecorded().isEmpty());

        // The answer queued above is still there: nothing was shown.
        Dlg.Informacao(aborted);
        TDlgSistema::setNextAnswer(true);
        QVERIFY(Dlg.Confirmacao(aborted));
        QCOMPARE(TDlgSistema::takeRecorded().size(), 2);
    }

    void rightClickCopiesTheMessageOnce()
    {
        const QString message = QStringLiteral("<font color=\"#FF0000\">Falhou</font>");
        TDlgSistema dialog;
        dialog.setMensagem(message);
        dialog.show();
        QWidget *area = dialog.findChild<QTextBrowser *>(QStringLiteral("hv_msg"))->viewport();

        // Two answers are queued so that a second notice, if there were one, would not block.
        TDlgSistema::setNextAnswer(true);
        TDlgSistema::setNextAnswer(true);
        for (int i = 0; i < 2; ++i) {
            // Sent straight to the viewport, since the browser's context menu is handled there.
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), area->mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(area, &click);
        }
        // The clipboard gets the message's markup as given, not its plain text.
        QCOMPARE(QGuiApplication::clipboard()->text(), message);
        const QList<TDlgRegistro> shown = TDlgSistema::takeRecorded();
        // Two right-clicks give one notice, so the second click shows nothing.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].Tipo, tdInfo);
        QCOMPARE(shown[0].Titulo, QStringLiteral("Informação"));
        QCOMPARE(shown[0].Mensagem, QStringLiteral("Valor copiado para a área de transferência."));
    }
};

// Creates a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestDlgSistema)
#include "TestDlgSistema.moc"
