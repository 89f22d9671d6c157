#include "AtomicFile.h"

#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <QDir>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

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
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(m_file->handle()))) != 0;
#else
    return ::fsync(m_file->handle()) == 0;
#endif
}

// One step that replaces an existing target: rename() on POSIX, MoveFileEx on Windows.
bool AtomicFile::replace(const QString &target)
{
#ifdef Q_OS_WIN
    const QString from = QDir::toNativeSeparators(m_file->fileName());
    const QString to = QDir::toNativeSeparators(target);
    return MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()), reinterpret_cast<const wchar_t *>(to.utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(QFile::encodeName(m_file->fileName()).constData(), QFile::encodeName(target).constData()) == 0;
#endif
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
