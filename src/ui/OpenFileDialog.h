#pragma once

#include <QString>

#include <optional>

class QWidget;

// The file-open dialog of a command, with a hook so that tests answer it without showing it.
namespace OpenFileDialog {

struct Options
{
    QString title;
    QString filter;        // "Arquivo remessa (*.txt)"
    QString defaultSuffix; // without the dot
};

// The chosen path, or nothing when the user cancelled.
std::optional<QString> getFile(QWidget *parent, const Options &options);

// Tests: the next call returns this answer at once (nullopt: cancelled). Answers queue up.
void setNextAnswer(std::optional<QString> answer);
// How many dialogs were asked for since the last reset.
int askedCount();
void resetForTests();

} // namespace OpenFileDialog
