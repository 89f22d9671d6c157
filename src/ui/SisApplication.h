#pragma once

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QString>

#include <exception>
#include <functional>

// The application object of the desktop program. Commands catch their own errors (runCommand in
// Command.h); an exception that still leaves an event handler stops in notify(), the last resort.
// Either way the silent abort goes nowhere; any other error is shown in a plain error box
// until Sis.Intercept installs TSisException::OnException, which logs it and shows it captioned "Exceção: "
// (an expected situation, such as a file refused, under a title of its own).
// Either way the program goes on.
class TSisApplication : public QApplication
{
    Q_OBJECT

public:
    TSisApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The application's title: the caption of its message boxes, rInfo.ProgramTitle. Not Qt's
    // display name, which the platform would append to every window caption.
    static void setTitle(const QString &title);
    static QString title();

    // Sis.Intercept turns this on.
    static void setIntercepting(bool on);
    static bool isIntercepting();

    // Reports an error that left a command run by senderClass's handler: nothing for the silent
    // abort, a plain error box before Sis.Intercept, TSisException::OnException after it.
    static void reportError(const char *senderClass, std::exception_ptr error) noexcept;

    // Tests: replace the restart (start a new instance, then end this one); null restores it.
    static void setRestartForTests(std::function<void()> restart);

private:
    static void report(const char *senderClass, const QString &message, const QString &detail = {},
                       const QString &situation = {});
};

// What a standard message box showed, or would have shown when a test answered it in advance.
struct TCaixaRegistro
{
    QMessageBox::Icon Icone;
    QString Titulo;
    QString Texto;
    QString Detalhe; // the detailed text, when one was given
};

// The standard message boxes of Sis.Die and the interceptor, with a hook for tests.
namespace SisMessageBox {

void show(QMessageBox::Icon icon, const QString &title, const QString &text, const QString &detail = {});
// The same box with one more button, named acao, before "Fechar": true when it was chosen. A test's
// answer QMessageBox::Yes chooses it.
bool showWithAction(QMessageBox::Icon icon, const QString &title, const QString &text, const QString &detail,
                    const QString &acao);
// The next box is answered at once and recorded instead of shown.
void setNextAnswer(QMessageBox::StandardButton answer);
QList<TCaixaRegistro> takeRecorded();
void resetForTests();

} // namespace SisMessageBox
