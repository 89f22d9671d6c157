#include "AtomicFile.h"

#include "os/FileCommit.h"

#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

namespace {

constexpr QFile::Permissions kNewPermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

AtomicFile::AtomicFile(QString folder, QString nameTemplate)
    : m_folder(std::move(folder)), m_template(std::move(nameTemplate))
{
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
    if (m_file->write(bytes.data(), size) != size) {
        fail(Failure::Prepare, m_file->errorString());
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
    if (!m_file->flush()) {
        fail(Failure::Prepare, m_file->errorString());
        return false;
    }
    if (!syncToDisk()) {
        fail(Failure::Prepare, systemError());
        return false;
    }
    const QFile::Permissions older = QFile::permissions(target);
    m_file->setPermissions(older ? older : kNewPermissions);
    m_file->close();
    if (!replace(target)) {
        fail(Failure::Replace, systemError());
        return false;
    }
    m_file->setAutoRemove(false);
    m_file.reset();
    return true;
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
}

void AtomicFile::fail(Failure failure, const QString &reason)
{
    m_failure = failure;
    m_error = reason;
    m_file.reset(); // removes the temporary file
}
