#include "AtomicFile.h"

#include "os/FileCommit.h"
#include "os/Files.h"

#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <stdio.h>
#endif

namespace {

QString systemError(int error)
{
    return Os::errorText(error);
}

} // namespace

AtomicFile::AtomicFile(QString folder, QString nameTemplate)
    : m_folder(std::move(folder)), m_template(std::move(nameTemplate))
{}

void AtomicFile::installSignalCleanup()
{
    Os::installTemporaryCleanup();
}

AtomicFile::~AtomicFile()
{
    discard();
}

Feito AtomicFile::open()
{
    Q_ASSERT(!m_file);
#ifdef Q_OS_WIN
    // Made here rather than by QTemporaryFile: only with delete sharing can Ctrl+C or a closed
    // console remove it while it is open.
    QString name;
    const int fd = Os::createSharedTemporary(m_folder, m_template, name);
    if (fd < 0) {
        const int error = errno;
        return fail(Failure::Prepare, systemError(error), error);
    }
    // A QFile opened from a descriptor has no name of its own: the name is kept here.
    m_temporaryName = name;
    m_file = std::make_unique<QFile>();
    if (!m_file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        Os::closeDescriptor(fd);
        return fail(Failure::Prepare, m_file->errorString(), 0);
    }
#else
    auto file = std::make_unique<QTemporaryFile>(m_folder + u'/' + m_template);
    errno = 0;
    if (!file->open()) {
        const int error = errno;
        const QString reason = file->errorString();
        return fail(Failure::Prepare, reason, error);
    }
    m_temporaryName = file->fileName();
    m_file = std::move(file);
#endif
    m_signalSlot = Os::rememberTemporary(m_temporaryName);
    return {};
}

bool AtomicFile::isOpen() const
{
    return m_file && m_file->isOpen();
}

QIODevice *AtomicFile::device()
{
    return m_file.get();
}

Feito AtomicFile::write(std::string_view bytes)
{
    if (!isOpen())
        return notOpen();
    const qint64 size = qint64(bytes.size());
    errno = 0;
    if (m_file->write(bytes.data(), size) != size) {
        const int error = errno;
        return fail(Failure::Prepare, deviceError(), error);
    }
    noteWritten(size);
    return {};
}

// Every few megabytes the disk is asked to start on what was written: the flush in commit() then
// finds most of a large file already there, instead of all of it.
void AtomicFile::noteWritten(qint64 bytes)
{
    m_sinceWriteback += bytes;
    if (m_sinceWriteback >= kWritebackSlice) {
        Os::startWriteback(m_file->handle());
        m_sinceWriteback = 0;
    }
}

Feito AtomicFile::commit(const QString &target)
{
    if (!isOpen())
        return notOpen();
    // A NUL would cut the name short and replace another file.
    if (target.contains(QChar(u'\0')))
        return fail(
            Failure::Prepare,
            QStringLiteral("o nome %1 contém um caractere nulo").arg(QString(target).replace(QChar(u'\0'), u'?')), 0);
    // A rename would replace a device node or a pipe with an ordinary file (as root, /dev/null).
    if (Os::kindOf(target, false) == Os::NameKind::Other)
        return fail(Failure::Replace, QStringLiteral("%1 não é um arquivo comum").arg(target), 0);
    errno = 0;
    if (!m_file->flush()) {
        const int error = errno;
        return fail(Failure::Prepare, deviceError(), error);
    }
    if (!syncToDisk() || !setMode(target)) {
        const int error = errno;
        return fail(Failure::Prepare, systemError(error), error);
    }
    m_file->close();
    if (!replace(target)) {
        const int error = errno;
        return fail(Failure::Replace, systemError(error), error);
    }
#ifndef Q_OS_WIN
    static_cast<QTemporaryFile *>(m_file.get())->setAutoRemove(false);
#endif
    m_file.reset();
    releaseName();
    return {};
}

// A short write (the disk filled up in the middle) sets no error on the device: the reason is
// the system's, from the write that failed.
Feito AtomicFile::copyFrom(QFileDevice &source, qint64 offset, qint64 length)
{
    if (!isOpen())
        return notOpen();
    errno = 0;
    // What write() buffered goes first, so the copied bytes land after it.
    if (!m_file->flush()) {
        const int error = errno;
        return fail(Failure::Prepare, deviceError(), error);
    }
    // In slices, so that a large copy goes to the disk as it is made (see noteWritten).
    while (length > 0) {
        const qint64 slice = std::min(length, kWritebackSlice - m_sinceWriteback);
        errno = 0;
        if (!Os::copyRange(source.handle(), offset, m_file->handle(), slice)) {
            const int error = errno;
            return fail(Failure::Prepare, deviceError(), error);
        }
        offset += slice;
        length -= slice;
        noteWritten(slice);
    }
    return {};
}

QString AtomicFile::deviceError() const
{
    // The system's own reason first: Qt's text for a failed flush can be "Unknown error".
    const int error = errno;
    if (error == 0 && m_file->error() != QFileDevice::NoError && !m_file->errorString().isEmpty())
        return m_file->errorString();
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

bool AtomicFile::setMode(const QString &target)
{
    return Os::setNewFileMode(m_file->handle(), m_temporaryName, target);
}

void AtomicFile::releaseName()
{
    Os::forgetTemporary(m_signalSlot);
    m_signalSlot = -1;
}

bool AtomicFile::syncToDisk()
{
    return Os::syncToDisk(m_file->handle());
}

bool AtomicFile::replace(const QString &target)
{
    return Os::replaceFile(m_temporaryName, target);
}

void AtomicFile::dropFile()
{
#ifdef Q_OS_WIN
    if (m_file) {
        m_file->close();
        QFile::remove(m_temporaryName);
    }
#endif
    m_file.reset(); // a QTemporaryFile removes itself
}

void AtomicFile::discard()
{
    dropFile();
    releaseName();
}

Falha AtomicFile::fail(Failure failure, const QString &reason, int error)
{
    m_failure = failure;
    dropFile();
    releaseName();
    return Falha{Falha::Codigo::Sistema, reason, {}, error};
}

// Writing after a failure (which dropped the temporary file) or before open.
Falha AtomicFile::notOpen()
{
    return Falha{Falha::Codigo::Sistema, systemError(EBADF), {}, EBADF};
}
