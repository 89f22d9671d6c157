#pragma once

#include "Resultado.h"

#include <QFile>
#include <QString>

#include <memory>
#include <string_view>

class QFile;

// A file written whole or not at all. The bytes go to a temporary file in the target's folder;
// commit() flushes them to the disk and renames the temporary file over the target in one step,
// so a failure never leaves a torn file nor destroys the older one. The temporary file is removed
// on every path that does not commit, the destructor included, and by Ctrl+C, SIGTERM or SIGHUP
// once the program has called installSignalCleanup() (unless it handles those itself). The
// target's name may be given only at commit (a report learns its name at the end).
class AtomicFile
{
public:
    // Where it failed: before anything reached the target, or while replacing it.
    enum class Failure { None, Prepare, Replace };

    // nameTemplate: the temporary file's name, its XXXXXX replaced by random characters.
    explicit AtomicFile(QString folder, QString nameTemplate = QStringLiteral(".tmp_XXXXXX"));
    // Ctrl+C, SIGTERM and SIGHUP remove every temporary file alive before the process ends by the
    // signal; those the process already handles or ignores are left alone. Called by main().
    static void installSignalCleanup();
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file; fails when the folder does not take it. A Falha of this class
    // carries the system's reason only: the caller knows what the file is and says it.
    Feito open();
    bool isOpen() const;
    // For writers that want a device (QPdfWriter, QTextStream); null until open().
    QIODevice *device();
    // The temporary file's name while it is open.
    const QString &temporaryName() const { return m_temporaryName; }
    Feito write(std::string_view bytes);
    // Appends length bytes of source from offset, in the kernel where the system can: a copy of a
    // large file that changes a few lines costs about what the system's own copy does.
    Feito copyFrom(QFileDevice &source, qint64 offset, qint64 length);

    // Puts the file in place under target (a path in the same folder). An existing ordinary file
    // keeps its permissions; otherwise (a new file, or a link, which is replaced, not followed)
    // the file gets 0644 less the umask.
    Feito commit(const QString &target);
    // Drops what was written; the disk stays as it was.
    void discard();

    // Where the last failure happened: the older target is intact either way.
    Failure failure() const { return m_failure; }

private:
    Falha fail(Failure failure, const QString &reason, int error);
    static Falha notOpen();
    bool syncToDisk();
    bool setMode(const QString &target);
    QString deviceError() const;
    void releaseName();
    bool replace(const QString &target);
    void noteWritten(qint64 bytes);

    static constexpr qint64 kWritebackSlice = qint64(8) << 20;

    QString m_folder;
    QString m_template;
    std::unique_ptr<QFile> m_file;
    QString m_temporaryName; // a QTemporaryFile where the system removes nothing for us
    void dropFile();
    Failure m_failure = Failure::None;
    int m_signalSlot = -1;       // where the signal handler finds the temporary name
    qint64 m_sinceWriteback = 0; // bytes written since the disk was last asked to start on them
};
