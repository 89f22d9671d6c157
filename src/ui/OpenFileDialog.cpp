#include "OpenFileDialog.h"

#include "Preferencias.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

#include <deque>

namespace {

struct Answer
{
    bool chosen;
    QString path;
};
std::deque<Answer> g_answers;
int g_asked = 0;

std::optional<QString> remember(const QString &key, std::optional<QString> chosen)
{
    if (chosen && !key.isEmpty())
        preferenciasDoUsuario().setValue(key, QFileInfo(*chosen).absolutePath());
    return chosen;
}

// Qt's own dialog writes sizes and dates in the system's locale and names a folder "Folder" even
// with its Portuguese translation loaded: the list says them as the program says numbers.
class ListaEmPortugues final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    enum Coluna { Nome, Tamanho, Tipo, Data };

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *arquivos = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !arquivos || index.column() == Nome)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex origem = mapToSource(index);
        const QFileInfo info = arquivos->fileInfo(origem);
        const QLocale local;
        switch (index.column()) {
        case Tamanho:
            return info.isDir() ? QVariant(QString()) : QVariant(local.formattedDataSize(info.size(), 2, QLocale::DataSizeTraditionalFormat));
        case Tipo:
            if (info.isDir())
                return QStringLiteral("Pasta");
            break;
        case Data:
            return local.toString(info.lastModified(), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            switch (section) {
            case Nome:
                return QStringLiteral("Nome");
            case Tamanho:
                return QStringLiteral("Tamanho");
            case Tipo:
                return QStringLiteral("Tipo");
            case Data:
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

void falaPortugues(QFileDialog &dialog)
{
    // Qt's widget dialog (no desktop dialog here): its labels are ours even without Qt's translations.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Examinar:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Arquivos do tipo:"));
    dialog.setLabelText(QFileDialog::Accept, dialog.acceptMode() == QFileDialog::AcceptOpen
                                                 ? QStringLiteral("Abrir")
                                                 : QStringLiteral("Salvar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    dialog.setProxyModel(new ListaEmPortugues(&dialog));
}

} // namespace OpenFileDialog

namespace {

std::optional<QString> ask(QWidget *parent, const OpenFileDialog::Options &options, QFileDialog::AcceptMode mode)
{
    ++g_asked;
    if (!g_answers.empty()) {
        const Answer answer = g_answers.front();
        g_answers.pop_front();
        if (!answer.chosen)
            return std::nullopt;
        return remember(options.lastFolderKey, answer.path);
    }
    QFileDialog dialog(parent, options.title);
    dialog.setAcceptMode(mode);
    OpenFileDialog::falaPortugues(dialog);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(options.filter);
    dialog.setDefaultSuffix(options.defaultSuffix);
    const QString folder = OpenFileDialog::lastFolder(options.lastFolderKey);
    if (!options.proposedFile.isEmpty())
        dialog.selectFile(options.proposedFile);
    else if (!folder.isEmpty() && QDir(folder).exists())
        dialog.setDirectory(folder);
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
    return key.isEmpty() ? QString() : preferenciasDoUsuario().value(key).toString();
}

void setNextAnswer(std::optional<QString> answer)
{
    g_answers.push_back({answer.has_value(), answer.value_or(QString())});
}

int askedCount()
{
    return g_asked;
}

void resetForTests()
{
    g_answers.clear();
    g_asked = 0;
}

} // namespace OpenFileDialog
