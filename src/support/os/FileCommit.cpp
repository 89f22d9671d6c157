#include "FileCommit.h"

#include <QFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <QDir>
#include <io.h>
#include <windows.h>
#else
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef Q_OS_WIN
namespace {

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
} // namespace
#endif

namespace Os {

bool syncToDisk(int handle)
{
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(handle))) != 0;
#else
    return ::fsync(handle) == 0;
#endif
}

bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    const QString source = QDir::toNativeSeparators(from);
    const QString target = QDir::toNativeSeparators(to);
    return MoveFileExW(reinterpret_cast<const wchar_t *>(source.utf16()),
                       reinterpret_cast<const wchar_t *>(target.utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

int rememberTemporary(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return -1; // the system removes nothing for us on Windows; the destructor does
#else
    return rememberName(QFile::encodeName(path));
#endif
}

void forgetTemporary(int slot)
{
#ifndef Q_OS_WIN
    forgetName(slot);
#else
    Q_UNUSED(slot);
#endif
}

bool setNewFileMode(int handle, const QString &temporary, const QString &target)
{
#ifdef Q_OS_WIN
    Q_UNUSED(handle);
    const QFile::Permissions older = QFile::permissions(target);
    return QFile::setPermissions(temporary, older ? older
                                                  : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                        QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
#else
    Q_UNUSED(temporary);
    return ::fchmod(handle, modeFor(target)) == 0;
#endif
}

} // namespace Os
