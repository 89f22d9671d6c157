/*
 * Watches a window's drag and drop events. A drag that carries URLs is accepted unless a BusyScope
 * is active. A drop is turned by escolhe into either one local file path or a refusal message, and
 * the matching callback runs from the event loop through a queued call, after the drop handler has
 * returned.
 */
#include "SoltaArquivo.h"

#include "BusyScope.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

TSoltaArquivo::Escolha TSoltaArquivo::escolhe(const QMimeData &dados)
{
    const QList<QUrl> urls = dados.urls();
    const QString umArquivo = QStringLiteral("Solte um único arquivo de remessa (.txt) para abri-lo.");
    // No URL, several URLs or a non-local one all get the same refusal. An empty caminho marks a
    // refusal in the queued lambda below.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {QString(), umArquivo};
    const QString caminho = urls.first().toLocalFile();
    if (QFileInfo(caminho).isDir())
        return {QString(), QStringLiteral("%1 é uma pasta. ").arg(caminho) + umArquivo};
    return {caminho, QString()};
}

TSoltaArquivo::TSoltaArquivo(QWidget *janela, TAbre abre, TRecusa recusa)
    : QObject(janela), m_abre(std::move(abre)), m_recusa(std::move(recusa))
{
    // Without this, the window receives no drag events to filter.
    janela->setAcceptDrops(true);
    janela->installEventFilter(this);
}

bool TSoltaArquivo::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *arrasto = static_cast<QDropEvent *>(event);
        // A drag without URLs, such as plain text, passes on to the window untouched.
        if (!arrasto->mimeData()->hasUrls())
            return false;
        if (BusyScope::active()) {
            arrasto->ignore(); // the pointer says no: the window takes no file while busy
            return true;
        }
        arrasto->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *soltura = static_cast<QDropEvent *>(event);
        if (!soltura->mimeData()->hasUrls())
            return false;
        if (BusyScope::active()) {
            soltura->ignore();
            return true;
        }
        // Accepted even when escolhe will refuse it, so the refusal reaches the user as a message.
        soltura->acceptProposedAction();
        const Escolha escolha = escolhe(*soltura->mimeData());
        QMetaObject::invokeMethod(
            this,
            [this, escolha] {
                if (escolha.caminho.isEmpty())
                    m_recusa(escolha.recusa);
                else
                    m_abre(escolha.caminho);
            },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
