#pragma once

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

// The file dialogs of a command (open, save), with a hook so that tests answer them without
// showing them.
namespace OpenFileDialog {

struct Options
{
    QString title;
    QString filter;        // "Arquivo remessa (*.txt)"
    QString defaultSuffix; // without the dot
    // The user's settings key under which the dialog remembers the folder of the last file
    // chosen, and opens there the next time (even in another run); empty: not remembered.
    QString lastFolderKey;
    // Save: the file proposed at first.
    QString proposedFile = {};
    // Save: Qt asks before an existing file is replaced; off when the caller has to refuse some
    // names first and asks itself.
    bool confirmReplace = true;
};

// The chosen path, or nothing when the user cancelled.
std::optional<QString> getFile(QWidget *parent, const Options &options);
// The path to save to (an existing file confirmed by the user unless confirmReplace is off), or
// nothing when cancelled.
std::optional<QString> getSaveFile(QWidget *parent, const Options &options);

// Qt's own dialog all in Portuguese: its labels, and the list's sizes, dates and folder type as
// the program writes them. Set after the accept mode.
void setPortugueseTexts(QFileDialog &dialog);

// The folder remembered under the key, or empty.
QString lastFolder(const QString &key);

// Tests: the next call returns this answer at once (nullopt: cancelled). Answers queue up.
void setNextAnswer(std::optional<QString> answer);
// How many dialogs were asked for since the last reset, and the options of the last one.
int askedCount();
Options lastAsked();
void resetForTests();

} // namespace OpenFileDialog
