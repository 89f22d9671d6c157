#include "OpenFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <deque>

namespace {

struct Answer
{
    bool chosen;
    QString path;
};
std::deque<Answer> g_answers;
int g_asked = 0;

// Per user, in the desktop's usual place for settings; never the INI beside the program.
QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("cartelix"),
                     QStringLiteral("cartelix-critica"));
}

std::optional<QString> remember(const QString &key, std::optional<QString> chosen)
{
    if (chosen && !key.isEmpty())
        userSettings().setValue(key, QFileInfo(*chosen).absolutePath());
    return chosen;
}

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
    return key.isEmpty() ? QString() : userSettings().value(key).toString();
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
