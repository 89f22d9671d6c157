#include "SisApplication.h"

#include "FontStandIns.h"

#include "reports/RecursosImplantacao.h"

#include "SisException.h"
#include "support/Sis.h"
#include "support/SisExceptionText.h"
#include "support/os/Process.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include <deque>
#include <exception>

namespace {

// ShellExecute's answers: above 32 is success.
constexpr std::uint32_t kAberto = 42;
constexpr std::uint32_t kArquivoNaoEncontrado = 2; // SE_ERR_FNF
constexpr std::uint32_t kSemAssociacao = 31;       // SE_ERR_NOASSOC

bool g_intercepting = false;
std::function<void()> g_restartForTests;
std::deque<QMessageBox::StandardButton> g_answers;
QList<TCaixaRegistro> g_recorded;

// Starts a new instance and, only when that worked, ends this one (not every process of the
// same name, which could take the new instance down too).
void restart()
{
    if (g_restartForTests) {
        g_restartForTests();
        return;
    }
    if (QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
        QCoreApplication::exit(1);
}

} // namespace

TSisApplication::TSisApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    CarregaFontesDoPrograma();
    installFontStandIns();
}

bool TSisApplication::notify(QObject *receiver, QEvent *event)
{
    // Taken before the handler runs: it may delete the receiver and then fail.
    const char *senderClass = receiver ? receiver->metaObject()->className() : "nil";
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportError(senderClass, std::current_exception());
    }
    return true; // the handler ran; nothing else should take the event
}

void TSisApplication::reportError(const char *senderClass, std::exception_ptr error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const EAbort &) {
            // The silent abort: the command ends without a word.
        } catch (const ESisErro &e) {
            report(senderClass, e.mensagem(), e.detalhe(), e.titulo());
        } catch (const std::exception &e) {
            report(senderClass, QString::fromUtf8(e.what()));
        } catch (...) {
            report(senderClass, QStringLiteral("Erro desconhecido."));
        }
    } catch (...) {
        // Reporting failed too (no memory for the box): nothing more can be done here.
    }
}

void TSisApplication::report(const char *senderClass, const QString &message, const QString &detail,
                             const QString &situation)
{
    if (g_intercepting)
        TSisException::OnException(QString::fromLatin1(senderClass), message, detail, situation);
    else
        SisMessageBox::show(QMessageBox::Critical, title(), message, detail);
}

void TSisApplication::setTitle(const QString &title)
{
    if (qApp)
        qApp->setProperty("Title", title);
}

QString TSisApplication::title()
{
    const QString own = qApp ? qApp->property("Title").toString() : QString();
    return own.isEmpty() ? QGuiApplication::applicationDisplayName() : own;
}

void TSisApplication::setIntercepting(bool on)
{
    g_intercepting = on;
}

bool TSisApplication::isIntercepting()
{
    return g_intercepting;
}

void TSisException::OnException(const QString &classeSender, const QString &mensagemOriginal, const QString &detalhe,
                                const QString &situacao)
{
    const QString texto = Registrar(classeSender, mensagemOriginal);
    // Logged all the same; only a real error is shown as one.
    if (situacao.isEmpty())
        SisMessageBox::show(QMessageBox::Critical, QStringLiteral("Exceção: "), texto, detalhe);
    else
        SisMessageBox::show(QMessageBox::Warning, situacao, texto, detalhe);
    if (PedeReinicio(mensagemOriginal))
        restart();
}

void TSisApplication::setRestartForTests(std::function<void()> restart)
{
    g_restartForTests = std::move(restart);
}

namespace SisMessageBox {

void show(QMessageBox::Icon icon, const QString &title, const QString &text, const QString &detail)
{
    if (!g_answers.empty()) {
        g_answers.pop_front();
        g_recorded.append({icon, title, text, detail});
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText); // an error text is never markup
    // Behind "Show Details...", and in what Ctrl+C copies from the box.
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    box.exec();
}

bool showWithAction(QMessageBox::Icon icon, const QString &title, const QString &text, const QString &detail,
                    const QString &acao)
{
    if (!g_answers.empty()) {
        const QMessageBox::StandardButton answer = g_answers.front();
        g_answers.pop_front();
        g_recorded.append({icon, title, text, detail});
        return answer == QMessageBox::Yes;
    }
    QMessageBox box(icon, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    QPushButton *escolhido = box.addButton(acao, QMessageBox::AcceptRole);
    QPushButton *fechar = box.addButton(QStringLiteral("Fechar"), QMessageBox::RejectRole);
    box.setDefaultButton(fechar);
    box.setEscapeButton(fechar);
    box.exec();
    return box.clickedButton() == escolhido;
}

void setNextAnswer(QMessageBox::StandardButton answer)
{
    g_answers.push_back(answer);
}

QList<TCaixaRegistro> takeRecorded()
{
    return std::exchange(g_recorded, {});
}

void resetForTests()
{
    g_answers.clear();
    g_recorded.clear();
}

} // namespace SisMessageBox

void TSis::Die(const QString &Value)
{
    const qsizetype nul = Value.indexOf(QChar(u'\0'));
    SisMessageBox::show(QMessageBox::Critical, QStringLiteral("Erro"), nul >= 0 ? Value.left(nul) : Value);
    throw EAbort();
}

void TSis::Intercept()
{
    Q_ASSERT_X(qobject_cast<TSisApplication *>(qApp), "Sis.Intercept",
               "the application object is not a TSisApplication");
    TSisApplication::setIntercepting(true);
}

void TSis::MouseHourGlass()
{
    // One screen cursor, as the original had, not a stack of them.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TSis::MouseDefault()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Called from destructors too: while an exception unwinds, events run now could start another
    // command in the middle of the one that is failing.
    if (std::uncaught_exceptions() == 0)
        QCoreApplication::processEvents();
}

std::uint32_t TSis::xOpen(const QString &cFrom, int WindowsState)
{
#ifdef Q_OS_WIN
    // The shell's own "open", in the window state asked, owned by the window in front; without a
    // screen (the offscreen platform) there is no window to own it, and Qt's desktop services
    // below take the request.
    if (QGuiApplication::platformName() == u"windows") {
        const QWidget *owner = QApplication::activeWindow();
        const QString target =
            QFileInfo::exists(cFrom) ? QDir::toNativeSeparators(QFileInfo(cFrom).absoluteFilePath()) : cFrom;
        return Os::shellOpen(target, WindowsState, owner ? quintptr(owner->winId()) : 0);
    }
#endif
    Q_UNUSED(WindowsState); // the desktop decides how the opened program shows itself
    QUrl url;
    if (QFileInfo::exists(cFrom)) {
        url = QUrl::fromLocalFile(QFileInfo(cFrom).absoluteFilePath());
    } else {
        url = QUrl(cFrom, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().size() < 2) // "C:" is a drive, not a scheme
            return kArquivoNaoEncontrado;
    }
    return QDesktopServices::openUrl(url) ? kAberto : kSemAssociacao;
}
