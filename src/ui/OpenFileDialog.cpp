#include "OpenFileDialog.h"

#include <QFileDialog>

#include <deque>

namespace {

struct Answer
{
    bool chosen;
    QString path;
};
std::deque<Answer> g_answers;
int g_asked = 0;

} // namespace

namespace OpenFileDialog {

std::optional<QString> getFile(QWidget *parent, const Options &options)
{
    ++g_asked;
    if (!g_answers.empty()) {
        const Answer answer = g_answers.front();
        g_answers.pop_front();
        if (!answer.chosen)
            return std::nullopt;
        return answer.path;
    }
    QFileDialog dialog(parent, options.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(options.filter);
    dialog.setDefaultSuffix(options.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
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
