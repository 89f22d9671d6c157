/*
 * Exercises TForm with real widgets. It covers ID text and its number, a title bar found by child
 * object names, window buttons, mouse and wheel handling, modal runs, construction errors and
 * printing. TestWindow derives from TForm. Its static flags decide whether its constructor throws
 * and how its modal run ends, and it records the ID it was shown with. TDlgSistema records the
 * questions a window asks and answers them from setNextAnswer. cleanup resets that record and the
 * main form after every test, since both are shared.
 */
#include "DlgSistema.h"
#include "FromForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

namespace {

// A window that answers its own modal run as told and remembers what it was given.
class TestWindow : public TForm
{
public:
    // The flags are static, so every instance shares them. A test that changes one must set it
    // back, as the execute and ConstructInstance tests do.
    static inline bool s_accept = true;
    static inline QString s_seenID;
    static inline QString s_throw;
    static inline bool s_abort = false;

    explicit TestWindow(QWidget *parent) : TForm(parent)
    {
        // Throwing from the constructor shows how TForm::ConstructInstance passes EAbort and
        // ESisErro on. s_abort is checked first, so it wins when both are set.
        if (s_abort)
            throw EAbort();
        if (!s_throw.isEmpty())
            throw ESisErro(s_throw);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        TForm::showEvent(event);
        // The ID is read when the window is shown, after execute or continuar has set it, so the
        // tests can see which ID the window got.
        s_seenID = ID();
        // The answer is posted with a zero-delay timer, so it runs from the event loop after
        // showing is done and ends the modal run.
        QTimer::singleShot(0, this, [this] { s_accept ? accept() : reject(); });
    }
};

QLabel *labelNamed(QWidget *parent, const QString &name)
{
    // TForm looks for its title bar and buttons by object name, so a plain label with the right
    // name is enough.
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

void mouse(QWidget *widget, QEvent::Type type, QPoint at = QPoint(2, 2))
{
    // The button is Left for press, release and double click, and none for a move. The held
    // buttons are Left except after a release. The global position is mapped from the widget so a
    // drag can move the window by a known amount.
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event at once, so the result can be checked on the next line without
    // running the event loop.
    QApplication::sendEvent(widget, &event);
}

void click(QWidget *widget, QEvent::Type type = QEvent::MouseButtonRelease)
{
    // The default type is a release, the event on which these tests expect a click to act.
    mouse(widget, type);
}

} // namespace

class TestFromForm : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The recorded dialog questions and the main form are shared by all windows, so both are
        // reset after every test function.
        TDlgSistema::resetForTests();
        TForm::setMainForm(nullptr);
    }

    void idTextGivesItsDigits_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("number");
        // iID joins the digits of ID in order and skips the rest: "A12B" gives 12 and "1-2-3"
        // gives 123. No digits, or a number too large for an int, give 0.
        QTest::newRow("letter, 1, 2, letter") << QStringLiteral("A12B") << 12;
        QTest::newRow("digits apart") << QStringLiteral("1-2-3") << 123;
        QTest::newRow("no digits") << QStringLiteral("ABC") << 0;
        QTest::newRow("does not fit") << QStringLiteral("99999999999") << 0;
    }

    void idTextGivesItsDigits()
    {
        QFETCH(QString, id);
        QFETCH(int, number);
        TForm window;
        window.setID(id);
        QCOMPARE(window.ID(), id);
        QCOMPARE(window.iID(), number);
    }

    void idChangesAreAnnouncedOnlyWhenTheyChange()
    {
        TForm window;
        // A new window's ID is "0".
        QCOMPARE(window.ID(), QStringLiteral("0"));
        QSignalSpy before(&window, &TForm::OnBeforeChangeID);
        QSignalSpy after(&window, &TForm::OnAfterChangeID);

        window.setID(QStringLiteral("A12B"));
        window.setID(QStringLiteral("A12B"));
        QCOMPARE(before.count(), 1);
        // Argument 1 of OnBeforeChangeID holds the old ID, and argument 1 of OnAfterChangeID the
        // new one. Setting the same text twice sends each signal only once.
        QCOMPARE(before[0][1].toString(), QStringLiteral("0"));
        QCOMPARE(after.count(), 1);
        QCOMPARE(after[0][1].toString(), QStringLiteral("A12B"));

        // The number is compared, not the text: iID is already 12 from "A12B", so no signal is
        // sent.
        window.setiID(12); // already 12
        QCOMPARE(after.count(), 1);
        // A new number replaces the ID text with its digits, and both signals fire with "A12B" as
        // the old value.
        window.setiID(40);
        QCOMPARE(window.ID(), QStringLiteral("40"));
        QCOMPARE(before.count(), 2);
        QCOMPARE(before[1][1].toString(), QStringLiteral("A12B"));
        QCOMPARE(after[1][1].toString(), QStringLiteral("40"));
    }

    void titleBarIsAttachedByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QColor>("textColour");
        const QColor blue(0x00, 0x4E, 0x98);
        // Both panel names get a filled background with the colour held in blue; the label name
        // only takes the title text.
        QTest::newRow("panel pl_TituloForm") << QStringLiteral("pl_TituloForm") << true << blue;
        QTest::newRow("panel pl_FormTitle") << QStringLiteral("pl_FormTitle") << true << blue;
        QTest::newRow("label lb_FormTitulo") << QStringLiteral("lb_FormTitulo") << false << QColor();
    }

    void titleBarIsAttachedByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, filled);
        QFETCH(QColor, textColour);
        TForm window;
        window.setWindowTitle(QStringLiteral("Janela de teste"));
        QLabel *title = labelNamed(&window, name);
        // An override cursor is set before showing, and the test expects the shown window to have
        // cleared it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // No attachTitleBar call is made here; showing and activating the window is enough for it
        // to find its title.
        QVERIFY(window.WithTitle());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(title->text(), QStringLiteral("Janela de teste"));
        QCOMPARE(title->autoFillBackground(), filled);
        if (filled) {
            QCOMPARE(title->palette().color(QPalette::Window), QColor(0x00, 0x4E, 0x98));
            QCOMPARE(title->palette().color(QPalette::WindowText), textColour);
        }
    }

    void doubleClickOnTheTitleMaximisesAndRestores()
    {
        TForm window;
        QLabel *title = labelNamed(&window, QStringLiteral("pl_TituloForm"));
        window.show();
        window.attachTitleBar();
        // A double click on the title switches between maximised and normal state.
        click(title, QEvent::MouseButtonDblClick);
        QVERIFY(window.isMaximized());
        click(title, QEvent::MouseButtonDblClick);
        QVERIFY(!window.isMaximized());

        // With only the system menu among the border icons, the same double click leaves the
        // window normal. attachTitleBar is called again after the change.
        window.setBorderIcons(TForm::biSystemMenu);
        window.show();
        window.attachTitleBar();
        click(title, QEvent::MouseButtonDblClick);
        QVERIFY(!window.isMaximized());
    }

    // A dialog opened over the window carries the same names; they stay the dialog's.
    void titleBarIgnoresTheChildrenOfOtherWindows()
    {
        TForm window;
        window.setWindowTitle(QStringLiteral("Principal"));
        window.show();
        // The dialog has the window as parent and its own lb_FormTitulo label. Attaching
        // afterwards must not take that label, so the window gets no title and the dialog's label
        // keeps its text.
        TDlgSistema dialog(&window);
        window.attachTitleBar();
        QVERIFY(!window.WithTitle());
        auto *dialogTitle = dialog.findChild<QLabel *>(QStringLiteral("lb_FormTitulo"));
        QVERIFY(dialogTitle);
        QVERIFY(dialogTitle->text() != QStringLiteral("Principal"));
    }

    void titleDragMovesTheWindowInNormalStateOnly_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }

    void titleDragMovesTheWindowInNormalStateOnly()
    {
        QFETCH(bool, maximised);
        TForm window;
        window.setGeometry(100, 100, 300, 200);
        QLabel *title = labelNamed(&window, QStringLiteral("lb_FormTitle"));
        title->setGeometry(0, 0, 300, 30);
        maximised ? window.showMaximized() : window.show();
        window.attachTitleBar();
        const QPoint before = window.pos();

        // Pressing at (10, 10) and moving to (60, 40) is a shift of (50, 30). The window must
        // follow it in normal state and ignore it when maximised.
        mouse(title, QEvent::MouseButtonPress, QPoint(10, 10));
        mouse(title, QEvent::MouseMove, QPoint(60, 40)); // the offscreen platform refuses a system move
        mouse(title, QEvent::MouseButtonRelease, QPoint(60, 40));
        QCOMPARE(window.pos(), maximised ? before : before + QPoint(50, 30));
    }

    void windowButtonsFollowTheBorderIcons()
    {
        TForm window;
        QLabel *minimise = labelNamed(&window, QStringLiteral("img_Minimizar"));
        QLabel *maximise = labelNamed(&window, QStringLiteral("img_Maximizar"));
        auto *close = new QToolButton(&window);
        close->setObjectName(QStringLiteral("bt_Fechar"));
        // Without biMinimize the minimise picture is hidden. Buttons alone, without a title name,
        // do not make WithTitle true.
        window.setBorderIcons(TForm::biSystemMenu | TForm::biMaximize);
        window.attachTitleBar();

        QVERIFY(minimise->isHidden());
        QVERIFY(!maximise->isHidden());
        QVERIFY(!close->isHidden());
        QCOMPARE(minimise->toolTip(), QStringLiteral("Minimizar"));
        QCOMPARE(maximise->toolTip(), QStringLiteral("Restaurar"));
        QCOMPARE(close->toolTip(), QStringLiteral("Fechar"));
        QVERIFY(!window.WithTitle());
    }

    void closePictureAsksOnlyOnTheMainWindow_data()
    {
        QTest::addColumn<bool>("isMain");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("staysOpen");
        // On the main window one question is asked, and the answer decides whether it closes. Any
        // other window closes at once without asking.
        QTest::newRow("main window, answered no") << true << false << 1 << true;
        QTest::newRow("main window, answered yes") << true << true << 1 << false;
        QTest::newRow("other window") << false << false << 0 << false;
    }

    void closePictureAsksOnlyOnTheMainWindow()
    {
        QFETCH(bool, isMain);
        QFETCH(bool, answer);
        QFETCH(int, questions);
        QFETCH(bool, staysOpen);
        TForm window;
        TForm::setMainForm(isMain ? &window : nullptr);
        QLabel *close = labelNamed(&window, QStringLiteral("img_Fechar"));
        window.show();
        window.attachTitleBar();
        // The next question dialog takes this answer instead of waiting for a user, and
        // takeRecorded then returns what was asked.
        TDlgSistema::setNextAnswer(answer);

        click(close);
        QCOMPARE(window.isVisible(), staysOpen);
        const QList<TDlgRegistro> asked = TDlgSistema::takeRecorded();
        QCOMPARE(asked.size(), questions);
        if (questions) {
            QCOMPARE(asked[0].Tipo, tdQuest);
            QCOMPARE(asked[0].Mensagem, QStringLiteral("Voce deseja realmente sair do sistema?"));
            QCOMPARE(asked[0].Tamanho, 16);
        }
    }

    void wheelGoesToTheControlUnderThePointer_data()
    {
        QTest::addColumn<QString>("under");
        QTest::addColumn<bool>("focusedScrolls");
        QTest::addColumn<bool>("otherScrolls");
        // The wheel scrolls the list under the pointer even without focus. Over a label, which has
        // nothing to scroll, it reaches the focused list instead.
        QTest::newRow("unfocused list") << QStringLiteral("other") << false << true;
        QTest::newRow("focused list") << QStringLiteral("focused") << true << false;
        QTest::newRow("label, nothing to scroll") << QStringLiteral("label") << true << false;
    }

    void wheelGoesToTheControlUnderThePointer()
    {
        QFETCH(QString, under);
        QFETCH(bool, focusedScrolls);
        QFETCH(bool, otherScrolls);
        TForm window;
        auto *layout = new QHBoxLayout(&window);
        QListWidget *lists[2];
        for (QListWidget *&list : lists) {
            list = new QListWidget(&window);
            // Two hundred items in a list 100 pixels high leave room to scroll, so a moved scroll
            // bar shows which list took the wheel.
            for (int i = 0; i < 200; ++i)
                list->addItem(QString::number(i));
            list->setFixedSize(120, 100);
            layout->addWidget(list);
        }
        auto *label = new QLabel(QStringLiteral("rótulo"), &window);
        layout->addWidget(label);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        lists[0]->setFocus();

        QWidget *target = label;
        if (under != u"label")
            target = under == u"other" ? lists[1] : lists[0];
        const QPoint at = target->mapTo(&window, target->rect().center());
        // An angle delta of -120 on y is one wheel notch turned towards the user, which scrolls a
        // list down.
        QWheelEvent wheel(at, window.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);   // as from the platform: declined wheels go up to the parents
        qApp->notify(window.windowHandle(), &wheel); // sendEvent would drop the platform mark

        QCOMPARE(lists[0]->verticalScrollBar()->value() > 0, focusedScrolls);
        QCOMPARE(lists[1]->verticalScrollBar()->value() > 0, otherScrolls);
    }

    void escapeDoesNotCloseTheWindow()
    {
        TForm window;
        window.show();
        // Escape must leave the window open.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
    }

    void executeRunsTheWindowModally_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }

    void executeRunsTheWindowModally()
    {
        QFETCH(bool, accept);
        TestWindow::s_accept = accept;
        // execute creates the window, gives it the ID as text or number, runs it modally and
        // returns whether it was accepted. The number 31 shows as the text "31".
        QCOMPARE(TForm::execute<TestWindow>(QStringLiteral("R7")), accept);
        QCOMPARE(TestWindow::s_seenID, QStringLiteral("R7"));
        QCOMPARE(TForm::execute<TestWindow>(31), accept);
        QCOMPARE(TestWindow::s_seenID, QStringLiteral("31"));

        TestWindow *reference = nullptr;
        // Given a null reference, execute creates the window with the default ID "0", frees it
        // afterwards and sets the reference back to null.
        QCOMPARE(TForm::execute(reference), accept);
        QCOMPARE(TestWindow::s_seenID, QStringLiteral("0"));
        QVERIFY(!reference); // freed, and not left dangling
        // Restores the shared flag for later tests.
        TestWindow::s_accept = true;
    }

    void constructInstanceTurnsConstructorErrorsIntoGeneralErrors()
    {
        TestWindow *reference = nullptr;
        TestWindow::s_throw = QStringLiteral("Falhou ao criar");
        try {
            // The ESisErro from the constructor reaches the caller with its own message, not as an
            // EAbort, and the reference stays null.
            TForm::ConstructInstance(reference);
            QFAIL("no error");
        } catch (const EAbort &) {
            QFAIL("not a silent abort");
        } catch (const ESisErro &e) {
            QCOMPARE(e.mensagem(), QStringLiteral("Falhou ao criar"));
        }
        QVERIFY(!reference);
        TestWindow::s_throw.clear();

        TestWindow::s_abort = true;
        // An EAbort from the constructor also passes through unchanged, again leaving the
        // reference null.
        QVERIFY_THROWS_EXCEPTION(EAbort, TForm::ConstructInstance(reference));
        TestWindow::s_abort = false;
        QVERIFY(!reference);
    }

    void newThenContinuarRunsAndFreesTheWindow()
    {
        TForm owner;
        TForm::setMainForm(&owner);
        // New parents the window to the main form and leaves isGettingRecord true until continuar
        // is called.
        QPointer<TestWindow> window = TForm::New<TestWindow>();
        QVERIFY(window->isGettingRecord());
        QCOMPARE(window->parentWidget(), &owner);
        QSignalSpy changes(window.data(), &TForm::OnAfterChangeID);

        // continuar sets the ID without emitting OnAfterChangeID and runs the window. The QPointer
        // turns null once the posted deferred delete is processed, so the window was freed.
        QVERIFY(window->continuar(QStringLiteral("X7")));
        QCOMPARE(TestWindow::s_seenID, QStringLiteral("X7"));
        QCOMPARE(window->iID(), 7);
        QCOMPARE(changes.count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    void printAreaLeavesMarginsOfAFifthAndAQuarter_data()
    {
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addColumn<QRect>("area");
        // A4 at 600 dpi: w8 = 620 -> 124, h8 = 877 -> 219.25 -> 219.
        QTest::newRow("A4 portrait") << 4960 << 7016 << QRect(QPoint(124, 219), QPoint(4836 - 1, 6797 - 1));
        // h8 = 10 -> 2.5, a half goes to the even neighbour.
        QTest::newRow("half rounds to even") << 80 << 80 << QRect(QPoint(2, 2), QPoint(78 - 1, 78 - 1));
        // W = 112 gives w8 = 14, and a fifth is 2.8, so 3. H = 112 gives h8 = 14, and a quarter is
        // 3.5, so 4.
        QTest::newRow("h8 = 14 -> 3.5 -> 4") << 112 << 112 << QRect(QPoint(3, 4), QPoint(109 - 1, 108 - 1));
    }

    void printAreaLeavesMarginsOfAFifthAndAQuarter()
    {
        QFETCH(int, W);
        QFETCH(int, H);
        QFETCH(QRect, area);
        // The margin is a fifth of W/8 on left and right and a quarter of H/8 on top and bottom. A
        // QRect built from two points includes the bottom-right pixel, hence the - 1 in the rows.
        QCOMPARE(TForm::printArea(W, H), area);
    }

    void printingRestoresTheWindow_data()
    {
        QTest::addColumn<bool>("byOrientation");
        QTest::newRow("scaled to fit") << false;
        QTest::newRow("landscape") << true;
    }

    void printingRestoresTheWindow()
    {
        QFETCH(bool, byOrientation);
        QTemporaryDir dir;
        // Output goes to a PDF file in a temporary directory, so no real printer is needed.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("janela.pdf")));
        TForm window;
        auto *edit = new QLineEdit(&window);
        // A yellow window colour and focus on the edit let the test check afterwards that printing
        // restores both.
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::yellow);
        window.setPalette(palette);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();

        // One overload takes TForm::poPrintToFit, the other a page orientation, which the test
        // expects to end up on the printer.
        const bool printed = byOrientation ? window.ImprimirForm(QPageLayout::Landscape, &printer)
                                           : window.ImprimirForm(TForm::poPrintToFit, &printer);
        QVERIFY(printed);
        QFile pdf(printer.outputFileName());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file starts with "%PDF-", so reading those bytes shows the file was written.
        QVERIFY(pdf.read(5) == "%PDF-");
        if (byOrientation)
            QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::yellow));
        QCOMPARE(window.focusWidget(), edit);
        QVERIFY(!QApplication::overrideCursor());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestFromForm)
#include "TestFromForm.moc"
