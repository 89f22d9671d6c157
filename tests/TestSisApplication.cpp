/*
 * Tests how TSisApplication intercepts exceptions thrown from event handlers and commands: what it
 * logs to the daily log, what message box it shows, when it restarts the program, and how its
 * helpers behave (opening files through the desktop, stacking and clearing the wait cursor). A
 * single button is wired once through connectCommand to a lambda that counts the click and then
 * runs m_action, so each test only swaps m_action and clicks. Message boxes never block: answers
 * are queued with SisMessageBox::setNextAnswer and the boxes shown are read back with
 * takeRecorded. cleanup resets the recorded boxes, the restart hook and the run counter after each
 * test. QtTest runs the slots in declaration order, so the first test sees interception before
 * Sis.Intercept has been called.
 */
#include "Command.h"
#include "SisApplication.h"

#include "SisException.h"
#include "support/AppPaths.h"
#include "support/Log.h"
#include "support/Sis.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Returns an empty string when the file cannot be opened, so a missing log makes contains checks
// fail and !contains checks pass.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Receives the file URLs the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // URLs in the order the desktop was asked to open them.
    QList<QUrl> opened;

public slots:
    // The slot's name must match the "open" method name given to QDesktopServices::setUrlHandler.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestSisApplication : public QObject
{
    Q_OBJECT

private:
    // Holds the fake executable path for the whole run and the files created by
    // xOpenAsksTheDesktop.
    QTemporaryDir m_dir;
    // Counted before m_action runs, so a click whose action throws still counts; zeroed in
    // cleanup.
    int m_runs = 0;
    // Each test sets this before clicking; it is what the wrapped handler actually does.
    std::function<void()> m_action;
    QPushButton m_button;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppPaths::setExecutablePathForTests(m_dir.filePath(QStringLiteral("cartelix-critica")));
        // The counting lambda goes through connectCommand, so any exception from m_action reaches
        // the program's interception path and not the test.
        connectCommand(&m_button, &QPushButton::clicked, this, [this] {
            ++m_runs;
            m_action();
        });
        m_button.show();
    }

    // Runs after every test, so no queued answer, recorded box or restart hook carries over into
    // the next test.
    void cleanup()
    {
        SisMessageBox::resetForTests();
        TSisApplication::setRestartForTests(nullptr);
        m_runs = 0;
    }

    void beforeInterceptErrorsShowAPlainBox()
    {
        // Interception is switched off explicitly: the exception still produces exactly one
        // Critical box, but nothing is written to the log.
        TSisApplication::setIntercepting(false);
        m_action = [] { throw ESisErro(QStringLiteral("Sem interceptação")); };
        // Queued before the click so the box returns Ok on its own instead of waiting for a user.
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(&m_button, Qt::LeftButton);
        const QList<TCaixaRegistro> shown = SisMessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].Icone, QMessageBox::Critical);
        QCOMPARE(shown[0].Texto, QStringLiteral("Sem interceptação"));
        QVERIFY(!readAll(ArquivoLogDiario()).contains(QStringLiteral("Sem interceptação")));
    }

    void errorInAHandlerIsLoggedShownAndTheProgramGoesOn_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("situation"); // an expected situation's title; empty: a real error
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Falha ao gravar o relatório") << QString()
                               << QStringLiteral("Falha ao gravar o relatório");
        // The raw socket message is replaced by a fixed text telling the user to restart; the log
        // still keeps the raw message.
        QTest::newRow("network loss, any case")
            << QStringLiteral("socket error # 10054 connection reset by peer") << QString()
            << QStringLiteral("A conexão de Rede foi perdida. Reinicie a aplicação para continuar.");
        // Logged as ever, but not shown as an error of the program.
        QTest::newRow("file changed on disk")
            << QStringLiteral("O arquivo mudou no disco") << QStringLiteral("Arquivo alterado no disco")
            << QStringLiteral("O arquivo mudou no disco");
    }

    void errorInAHandlerIsLoggedShownAndTheProgramGoesOn()
    {
        QFETCH(QString, message);
        QFETCH(QString, situation);
        QFETCH(QString, shown);
        // Turns interception on; the next line confirms it through the static isIntercepting.
        Sis.Intercept();
        QVERIFY(TSisApplication::isIntercepting());
        // The third ESisErro argument is the situation title; an empty one means a real program
        // error.
        m_action = [message, situation] { throw ESisErro(message, {}, situation); };
        SisMessageBox::setNextAnswer(QMessageBox::Ok);

        QTest::mouseClick(&m_button, Qt::LeftButton);
        QCOMPARE(m_runs, 1);
        const QList<TCaixaRegistro> boxes = SisMessageBox::takeRecorded();
        QCOMPARE(boxes.size(), 1);
        // A real error shows a Critical box titled "Exceção: ", an expected situation a Warning
        // titled with the situation.
        QCOMPARE(boxes[0].Icone, situation.isEmpty() ? QMessageBox::Critical : QMessageBox::Warning);
        QCOMPARE(boxes[0].Titulo, situation.isEmpty() ? QStringLiteral("Exceção: ") : situation);
        QCOMPARE(boxes[0].Texto, shown);
        const QString log = readAll(ArquivoLogDiario());
        // The log gets two lines: the raw message under the OnException prefix, and the shown text
        // under the sender's class name.
        QVERIFY(log.contains(QStringLiteral("Sis.OnException(Sender: TObject; E: Exception): ") + message));
        QVERIFY(log.contains(QStringLiteral("Exceção QPushButton): ") + shown));

        // The next click runs its handler again: the loop survived.
        m_action = [] {};
        QTest::mouseClick(&m_button, Qt::LeftButton);
        QCOMPARE(m_runs, 2);
    }

    // The command wrapper reports on its own, with no Qt frame between the throw and the catch.
    void runCommandReportsWithoutTheEventLoop()
    {
        Sis.Intercept();
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        // With no Qt frame involved, the name passed to runCommand stands in for the class name in
        // the log line.
        runCommand("TComando", [] { throw ESisErro(QStringLiteral("Falha direta")); });
        const QList<TCaixaRegistro> boxes = SisMessageBox::takeRecorded();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Texto, QStringLiteral("Falha direta"));
        QVERIFY(readAll(ArquivoLogDiario()).contains(QStringLiteral("Exceção TComando): Falha direta")));
        // EAbort is caught silently: no box is recorded.
        runCommand("TComando", [] { throw EAbort(); });
        QVERIFY(SisMessageBox::takeRecorded().isEmpty());
    }

    void standardExceptionsAreInterceptedToo()
    {
        Sis.Intercept();
        // A std::exception's what() text becomes the box's text.
        m_action = [] { throw std::runtime_error("disco cheio"); };
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(&m_button, Qt::LeftButton);
        const QList<TCaixaRegistro> boxes = SisMessageBox::takeRecorded();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Texto, QStringLiteral("disco cheio"));
    }

    void dieStopsTheHandlerSilently()
    {
        Sis.Intercept();
        bool after = false;
        m_action = [&after] {
            // The text holds an embedded NUL; the box shows only what comes before it, and nothing
            // is logged.
            Sis.Die(QStringLiteral("Escolha um arquivo primeiro.") + QChar(u'\0') + QStringLiteral("resto"));
            after = true;
        };
        // Two answers are queued, so a second box would not block; the size check below then
        // proves the interceptor showed none.
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(&m_button, Qt::LeftButton);

        // Die leaves the handler by throwing, so the line after it never runs.
        QVERIFY(!after);
        const QList<TCaixaRegistro> boxes = SisMessageBox::takeRecorded();
        QCOMPARE(boxes.size(), 1); // Die's own box; the interceptor says nothing
        QCOMPARE(boxes[0].Icone, QMessageBox::Critical);
        QCOMPARE(boxes[0].Texto, QStringLiteral("Escolha um arquivo primeiro."));
        QVERIFY(!readAll(ArquivoLogDiario()).contains(QStringLiteral("Escolha um arquivo")));
    }

    void catastrophicFailureRestarts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("restarts");
        // The message containing the catastrophic-failure phrase restarts once; an ordinary
        // message restarts zero times.
        QTest::newRow("catastrophic") << QStringLiteral("Erro: FALHA CATASTRÓFICA no provedor") << 1;
        QTest::newRow("ordinary") << QStringLiteral("Falha comum") << 0;
    }

    void catastrophicFailureRestarts()
    {
        QFETCH(QString, message);
        QFETCH(int, restarts);
        Sis.Intercept();
        int count = 0;
        // Replaces the real restart; inside it, it checks that the box was already shown before
        // the restart was asked for.
        TSisApplication::setRestartForTests([&count] {
            // The error is shown before the program restarts.
            QCOMPARE(SisMessageBox::takeRecorded().size(), 1);
            ++count;
        });
        m_action = [message] { throw ESisErro(message); };
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(&m_button, Qt::LeftButton);
        QCOMPARE(count, restarts);
    }

    void xOpenAsksTheDesktop_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("opened");
        QTest::newRow("existing file") << true << true;
        QTest::newRow("missing file") << false << false;
    }

    void xOpenAsksTheDesktop()
    {
        QFETCH(bool, exists);
        QFETCH(bool, opened);
        const QString path = m_dir.filePath(QStringLiteral("relatorio.txt"));
        // Both rows use the same path in the shared directory, so the file is removed first to
        // keep the existing row's file out of the missing row.
        QFile::remove(path);
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        UrlCatcher catcher;
        // The catcher takes file URLs, so no real program is launched; the handler is removed
        // right after xOpen.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const std::uint32_t result = Sis.xOpen(path, 3);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        // The test counts a result above 32 as opened; for a missing file no URL reaches the
        // desktop at all.
        QCOMPARE(result > 32, opened);
        QCOMPARE(catcher.opened, opened ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>{});
    }

    void mouseDefaultUndoesAnyNumberOfHourGlasses()
    {
        // Override cursors stack, so two calls push two wait cursors and a single MouseDefault
        // must clear them all.
        Sis.MouseHourGlass();
        Sis.MouseHourGlass();
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        Sis.MouseDefault();
        QVERIFY(!QApplication::overrideCursor());
    }

    // The pointer comes back from a destructor as a failed load unwinds: the pending events (a
    // key, a drop) must wait until the error has been caught, or they run inside the failure.
    void mouseDefaultRunsNoEventsWhileAnExceptionUnwinds_data()
    {
        QTest::addColumn<bool>("unwinding");
        QTest::newRow("normal return") << false;
        QTest::newRow("exception unwinding") << true;
    }

    void mouseDefaultRunsNoEventsWhileAnExceptionUnwinds()
    {
        QFETCH(bool, unwinding);
        bool ran = false;
        // Posted before the cursor is restored, so it shows whether MouseDefault processed pending
        // events.
        QMetaObject::invokeMethod(
            qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        struct PointerBack
        {
            ~PointerBack() { Sis.MouseDefault(); }
        };
        Sis.MouseHourGlass();
        try {
            const PointerBack back;
            if (unwinding)
                throw ESisErro(QStringLiteral("Falha na carga"));
        } catch (const ESisErro &) {
        }
        QVERIFY(!QApplication::overrideCursor());
        // On a normal return MouseDefault runs the queued call; while an exception unwinds it must
        // not.
        QCOMPARE(ran, !unwinding);
        // Delivers what is still pending, proving the call was only deferred, not dropped.
        QCoreApplication::sendPostedEvents();
        QVERIFY(ran);
    }
};

int main(int argc, char **argv)
{
    // The application object must exist before the test object is built and qExec runs.
    TSisApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSisApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestSisApplication.moc"
