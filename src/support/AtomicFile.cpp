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
#include <atomic>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

#ifndef Q_OS_WIN
// Names of the temporary files alive in this process, for the handler of an interrupting signal
// (Ctrl+C, SIGTERM, SIGHUP), which may only unlink names it finds ready in fixed storage.
struct TemporaryName
{
    std::atomic<bool> taken{false};
    std::atomic<bool> ready{false};
    char name[4096];
};
TemporaryName g_names[16];

extern "C" void removeTemporariesAndDie(int signal)
{
    for (TemporaryName &slot : g_names) {
        if (slot.ready.load())
            ::unlink(slot.name);
    }
    ::raise(signal); // the default action again (SA_RESETHAND), once this handler returns
}

// Asked at every temporary file: a signal someone else handles or ignores (nohup) stays theirs.
void installSignalCleanup()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current = {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction action = {};
        action.sa_handler = removeTemporariesAndDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

int rememberName(const QByteArray &name)
{
    if (std::size_t(name.size()) >= sizeof TemporaryName::name)
        return -1;
    installSignalCleanup();
    for (int i = 0; i < int(std::size(g_names)); ++i) {
        bool expected = false;
        if (g_names[i].taken.compare_exchange_strong(expected, true)) {
            std::memcpy(g_names[i].name, name.constData(), std::size_t(name.size()) + 1);
            g_names[i].ready.store(true);
            return i;
        }
    }
    return -1;
}

void forgetName(int slot)
{
    if (slot < 0)
        return;
    g_names[slot].ready.store(false);
    g_names[slot].taken.store(false);
}

// The process's umask, read without changing it (changing it races with other threads).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A regular file keeps its permission bits; anything else (nothing, a link whose target's mode
// must not leak into the new file) gets an ordinary file's: 0644 less the umask.
mode_t modeFor(const QString &target)
{
    struct stat st;
    if (::lstat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 0777;
    return 0644 & ~currentUmask();
}
#endif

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
#ifndef Q_OS_WIN
    m_signalSlot = rememberName(QFile::encodeName(m_file->fileName()));
#endif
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
QString AtomicFile::deviceError() const
{
    const int error = errno;
    if (m_file->error() != QFileDevice::NoError && !m_file->errorString().isEmpty())
        return m_file->errorString();
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

bool AtomicFile::setMode(const QString &target)
{
#ifdef Q_OS_WIN
    const QFile::Permissions older = QFile::permissions(target);
    return m_file->setPermissions(older ? older
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                              QFile::ReadGroup | QFile::ReadOther);
#else
    return ::fchmod(m_file->handle(), modeFor(target)) == 0;
#endif
}

void AtomicFile::releaseName()
{
#ifndef Q_OS_WIN
    forgetName(m_signalSlot);
#endif
    m_signalSlot = -1;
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
    releaseName();
}

void AtomicFile::fail(Failure failure, const QString &reason)
{
    m_failure = failure;
    m_error = reason;
    m_file.reset(); // removes the temporary file
    releaseName();
}
