/*
 * Shows Qt's file dialogs for open and save with Portuguese labels and list texts, remembers the
 * folder of each chosen file under a settings key, and lets tests answer instead. Both getFile and
 * getSaveFile go through ask, which first counts the call and records its options, then takes a
 * queued test answer if there is one, otherwise runs a modal dialog. The queue and counters are
 * file-level state shared by every caller until resetForTests clears it.
 */
#include "OpenFileDialog.h"

#include "UserSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QTreeView>

#include <deque>

namespace {

struct Answer
{
    bool chosen;
    QString path;
};
// Test answers, consumed front first, one per ask call; while one is queued no dialog is built.
std::deque<Answer> g_answers;
int g_asked = 0;
// Options of the most recent ask call, whether answered from the queue or by a dialog.
OpenFileDialog::Options g_lastAsked;

// Stores the chosen file's folder, not the file, so the next dialog under the same key opens
// there; a cancel or an empty key stores nothing, and the choice is returned unchanged.
std::optional<QString> remember(const QString &key, std::optional<QString> chosen)
{
    if (chosen && !key.isEmpty())
        userSettings().setValue(key, QFileInfo(*chosen).absolutePath());
    return chosen;
}

// Qt's own dialog writes sizes and dates in the system's locale and names a folder "Folder" even
// with its Portuguese translation loaded: the list says them as the program says numbers.
class PortugueseListModel final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    enum Column { Name, Size, Type, Modified };

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Only the display text of the size, type and date columns is rewritten; names, icons,
        // other roles and any source that is not a file system model go straight to Qt's own data.
        if (role != Qt::DisplayRole || !files || index.column() == Name)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        const QLocale locale;
        switch (index.column()) {
        case Size:
            // Folders show no size; files use the traditional 1024-based units with two decimals
            // in the default locale.
            return info.isDir()
                       ? QVariant(QString())
                       : QVariant(locale.formattedDataSize(info.size(), 2, QLocale::DataSizeTraditionalFormat));
        case Type:
            if (info.isDir())
                return QStringLiteral("Pasta");
            // Files keep Qt's own type text through the base call below.
            break;
        case Modified:
            return locale.toString(info.lastModified(), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            switch (section) {
            case Name:
                return QStringLiteral("Nome");
            case Size:
                return QStringLiteral("Tamanho");
            case Type:
                return QStringLiteral("Tipo");
            case Modified:
                return QStringLiteral("Modificado em");
            default:
                break;
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

} // namespace

namespace OpenFileDialog {

void setPortugueseTexts(QFileDialog &dialog)
{
    // Where Qt draws the dialog itself: its labels are ours, even without Qt's translations.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Examinar:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Arquivos do tipo:"));
    dialog.setLabelText(QFileDialog::Accept, dialog.acceptMode() == QFileDialog::AcceptOpen ? QStringLiteral("Abrir")
                                                                                            : QStringLiteral("Salvar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    // Parented to the dialog, so the proxy goes away with it.
    dialog.setProxyModel(new PortugueseListModel(&dialog));
    // Room for a file name of the convention, the usual type and a whole date, not "13/12/... 15:31".
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics(list->font());
        const int name = metrics.horizontalAdvance(QStringLiteral("QLDO_REMESSA_2026_0456_NOME_1.txt")) + 40;
        const int type = metrics.horizontalAdvance(QStringLiteral("Documento de texto")) + 16;
        const int modified = metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 16;
        QHeaderView *header = list->header();
        header->resizeSection(PortugueseListModel::Name, name);
        header->resizeSection(PortugueseListModel::Type, type);
        header->resizeSection(PortugueseListModel::Modified, modified);
        // Beside the list: the places on the left, the margins and the scroll bar.
        const int width = name + header->sectionSize(PortugueseListModel::Size) + type + modified + 200;
        // Only widens: a dialog already wider than the sum keeps its width.
        dialog.resize(qMax(dialog.width(), width), dialog.height());
        // Longer names (a corrected copy's) whole, not cut in the middle: the column and the dialog
        // grow to them once the folder is read, as far as the screen allows.
        if (auto *files = dialog.findChild<QFileSystemModel *>()) {
            QFileDialog *window = &dialog;
            const QAbstractItemView *view = list; // sizeHintForColumn is public there
            QObject::connect(files, &QFileSystemModel::directoryLoaded, list, [window, view, header] {
                // Positive only when the widest name in the loaded folder needs more room than the
                // column has; the column grows by exactly that shortfall and the dialog by the
                // same amount, capped at the screen width.
                const int missing =
                    view->sizeHintForColumn(PortugueseListModel::Name) - header->sectionSize(PortugueseListModel::Name);
                if (missing <= 0)
                    return;
                header->resizeSection(PortugueseListModel::Name,
                                      header->sectionSize(PortugueseListModel::Name) + missing);
                const QRect screen = window->screen()->availableGeometry();
                window->resize(qMin(window->width() + missing, screen.width()), window->height());
                // If the wider window now runs past the screen's right edge it slides left, but
                // never past the left edge.
                if (window->frameGeometry().right() > screen.right())
                    window->move(qMax(screen.left(), screen.right() - window->frameGeometry().width()), window->y());
            });
        }
    }
}

} // namespace OpenFileDialog

namespace {

std::optional<QString> ask(QWidget *parent, const OpenFileDialog::Options &options, QFileDialog::AcceptMode mode)
{
    ++g_asked;
    g_lastAsked = options;
    // Test path: a queued cancel returns nothing, a queued path is remembered like a real choice.
    if (!g_answers.empty()) {
        const Answer answer = g_answers.front();
        g_answers.pop_front();
        if (!answer.chosen)
            return std::nullopt;
        return remember(options.lastFolderKey, answer.path);
    }
    QFileDialog dialog(parent, options.title);
    dialog.setAcceptMode(mode);
    OpenFileDialog::setPortugueseTexts(dialog);
    // Open accepts only an existing file; save accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(options.filter);
    dialog.setDefaultSuffix(options.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmReplace);
    const QString folder = OpenFileDialog::lastFolder(options.lastFolderKey);
    // A proposed file wins over the remembered folder; the folder is used only if it still exists
    // on disk.
    if (!options.proposedFile.isEmpty())
        dialog.selectFile(options.proposedFile);
    else if (!folder.isEmpty() && QDir(folder).exists())
        dialog.setDirectory(folder);
    // A cancel, or an accept with no selection, both count as nothing chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return remember(options.lastFolderKey, dialog.selectedFiles().constFirst());
}

} // namespace

namespace OpenFileDialog {

std::optional<QString> getFile(QWidget *parent, const Options &options)
{
    return ask(parent, options, QFileDialog::AcceptOpen);
}

std::optional<QString> getSaveFile(QWidget *parent, const Options &options)
{
    return ask(parent, options, QFileDialog::AcceptSave);
}

QString lastFolder(const QString &key)
{
    return key.isEmpty() ? QString() : userSettings().value(key).toString();
}

void setNextAnswer(std::optional<QString> answer)
{
    // A cancel is queued as chosen false, so an empty path can still be queued as a real answer.
    g_answers.push_back({answer.has_value(), answer.value_or(QString())});
}

int askedCount()
{
    return g_asked;
}

Options lastAsked()
{
    return g_lastAsked;
}

void resetForTests()
{
    g_answers.clear();
    g_asked = 0;
    g_lastAsked = {};
}

} // namespace OpenFileDialog
