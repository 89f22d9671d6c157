#include "AtomicFile.h"

#include "os/FileCommit.h"

#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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

bool AtomicFile::open()
{
    Q_ASSERT(!m_file);
    m_file = std::make_unique<QTemporaryFile>(m_folder + u'/' + m_template);
    if (!m_file->open()) {
        fail(Failure::Prepare, m_file->errorString());
        return false;
    }
    m_signalSlot = Os::rememberTemporary(m_file->fileName());
    return true;
}

bool AtomicFile::isOpen() const
{
    return m_file && m_file->isOpen();
}

QIODevice *AtomicFile::device()
{
    return m_file.get();
}

bool AtomicFile::write(std::string_view bytes)
{
    if (!isOpen())
        return false;
    const qint64 size = qint64(bytes.size());
    errno = 0;
    if (m_file->write(bytes.data(), size) != size) {
        fail(Failure::Prepare, deviceError());
        return false;
    }
    return true;
}

bool AtomicFile::commit(const QString &target)
{
    if (!isOpen())
        return false;
    // A NUL would cut the name short and replace another file.
    if (target.contains(QChar(u'\0'))) {
        fail(Failure::Prepare,
             QStringLiteral("o nome %1 contém um caractere nulo").arg(QString(target).replace(QChar(u'\0'), u'?')));
        return false;
    }
    errno = 0;
    if (!m_file->flush()) {
        fail(Failure::Prepare, deviceError());
        return false;
    }
    if (!syncToDisk()) {
        fail(Failure::Prepare, systemError());
        return false;
    }
    if (!setMode(target)) {
        fail(Failure::Prepare, systemError());
        return false;
    }
    m_file->close();
    if (!replace(target)) {
        fail(Failure::Replace, systemError());
        return false;
    }
    m_file->setAutoRemove(false);
    m_file.reset();
    releaseName();
    return true;
}

// A short write (the disk filled up in the middle) sets no error on the device: the reason is
// the system's, from the write that failed.
bool AtomicFile::copyFrom(QFileDevice &source, qint64 offset, qint64 length)
{
    if (!isOpen())
        return false;
    errno = 0;
    // What write() buffered goes first, so the copied bytes land after it.
    if (!m_file->flush() || !Os::copyRange(source.handle(), offset, m_file->handle(), length)) {
        fail(Failure::Prepare, deviceError());
        return false;
    }
    return true;
}

QString AtomicFile::deviceError() const
{
    const int error = errno;
    if (m_file->error() != QFileDevice::NoError && !m_file->errorString().isEmpty())
        return m_file->errorString();
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

bool AtomicFile::setMode(const QString &target)
{
    return Os::setNewFileMode(m_file->handle(), m_file->fileName(), target);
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
    return Os::replaceFile(m_file->fileName(), target);
}

void AtomicFile::discard()
{
    m_file.reset(); // removes the temporary file
    releaseName();
}

void AtomicFile::fail(Failure failure, const QString &reason)
{
    m_failure = failure;
    m_error = reason;
    m_file.reset(); // removes the temporary file
    releaseName();
}
