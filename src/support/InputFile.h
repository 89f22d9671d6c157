#pragma once

#include "Resultado.h"
#include "os/Files.h"

#include <QFile>
#include <QString>

#include <cstdint>

// A file opened for reading the way an input must be: the exact name given, without blocking on
// a device or a pipe, judged through the open descriptor (ordinary files only, so the path cannot
// be swapped between a check and the open), and read only up to the size seen when it was
// opened. After the pass, changedSinceOpen() tells whether it was written, replaced or grown
// meanwhile, so that a torn read is never taken for the file.
class InputFile final : public QFile
{
public:
    explicit InputFile(const QString &path);
    ~InputFile() override;

    // Fails with Ausente (nothing at the path, or a folder), NaoRegular (a device, a pipe, a socket)
    // or Sistema (refused: permissions, too many open files...), the message naming the path.
    Feito openForReading();
    // The same for a file met earlier in the run: fails with Alterado when the path now names
    // another file than the one recorded then (its device and inode); what the caller reads tells
    // whether the same file was written since.
    Feito openAgain(const Os::FileStamp &recorded);
    const QString &path() const { return m_path; }
    qint64 sizeAtOpen() const { return m_size; }
    // The file's size, modification or change time differ from what the open saw, the path now
    // names another file (or none), or there are bytes past the size seen at the open.
    bool changedSinceOpen() const;

    // What identifies the file's contents as the open saw them: device, inode, size, modification
    // and change times. Two equal stamps name the same, unchanged file.
    using Stamp = Os::FileStamp;
    const Stamp &stamp() const { return m_stamp; }

    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxlen) override;

private:
    QString m_path;
    Stamp m_stamp;
    qint64 m_size = 0;
    qint64 m_at = 0; // where the next read starts
};
