#include "FileCommit.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

#include "Files.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include "WinError.h"

#include <QDir>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
using NativeChar = wchar_t; // names as the wide calls take them
#else
using NativeChar = char;
#endif

// Names of the temporary files alive in this process, for the handler of an interrupting signal
// (Ctrl+C, SIGTERM, SIGHUP; on Windows Ctrl+C, Ctrl+Break and closing the console), which may only
// read what it finds ready in memory that never moves. As many as are written at once: a slot is
// added when every slot is taken, pushed on the front of a list the handler walks, and reused,
// never freed.
struct TemporaryName
{
    std::atomic<bool> taken{false};
    std::atomic<bool> ready{false};
    std::size_t capacity = 0;
    NativeChar *name = nullptr; // capacity characters, owned for the life of the process
    int id = 0;
    TemporaryName *next = nullptr;
};
std::atomic<TemporaryName *> g_names{nullptr};
std::atomic<int> g_slots{0};

void removeTemporaries()
{
    for (TemporaryName *slot = g_names.load(); slot; slot = slot->next) {
        if (slot->ready.load()) {
#ifdef Q_OS_WIN
            DeleteFileW(slot->name); // opened with delete sharing: gone once the process ends
#else
            ::unlink(slot->name);
#endif
        }
    }
}

#ifdef Q_OS_WIN
BOOL WINAPI removeTemporariesOnInterrupt(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        removeTemporaries();
        break;
    default:
        break;
    }
    return FALSE; // the next handler, in the end the system's, ends the process
}
#else
extern "C" void removeTemporariesAndDie(int signal)
{
    removeTemporaries();
    ::raise(signal); // the default action again (SA_RESETHAND), once this handler returns
}
#endif

TemporaryName *takeSlot(std::size_t size)
{
    for (TemporaryName *slot = g_names.load(); slot; slot = slot->next) {
        bool expected = false;
        if (slot->capacity >= size && slot->taken.compare_exchange_strong(expected, true))
            return slot;
    }
    auto *slot = new (std::nothrow) TemporaryName;
    NativeChar *name = slot ? new (std::nothrow) NativeChar[size < 256 ? 256 : size] : nullptr;
    if (!name) {
        delete slot;
        return nullptr;
    }
    slot->name = name;
    slot->capacity = size < 256 ? 256 : size;
    slot->taken.store(true);
    slot->id = g_slots.fetch_add(1);
    slot->next = g_names.load();
    while (!g_names.compare_exchange_weak(slot->next, slot)) {
    }
    return slot;
}

int rememberName(const NativeChar *name, std::size_t length)
{
    TemporaryName *slot = takeSlot(length + 1);
    if (!slot)
        return -1; // no memory for the name: the destructor still removes the file
    std::memcpy(slot->name, name, (length + 1) * sizeof(NativeChar));
    slot->ready.store(true);
    return slot->id;
}

void forgetName(int id)
{
    for (TemporaryName *slot = g_names.load(); slot && id >= 0; slot = slot->next) {
        if (slot->id == id) {
            slot->ready.store(false);
            slot->taken.store(false);
            return;
        }
    }
}

#ifndef Q_OS_WIN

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

namespace Os {

bool syncToDisk(int handle)
{
#ifdef Q_OS_WIN
    if (FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(handle))) != 0)
        return true;
    errno = lastError();
    return false;
#else
    return ::fsync(handle) == 0;
#endif
}

void startWriteback(int handle)
{
#ifdef __linux__
    // The whole file: pages already on their way are skipped, so each call starts what is new.
    ::sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(handle);
#endif
}

bool copyRange(int in, std::int64_t offset, int out, std::int64_t length)
{
#ifndef Q_OS_WIN
#ifdef __linux__
    while (length > 0) {
        loff_t from = offset;
        const ssize_t n = ::copy_file_range(in, &from, out, nullptr, std::size_t(length), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // refused (another file system on an older kernel...), or the end: the buffer below
        offset += n;
        length -= n;
    }
#endif
    char buffer[1 << 16];
    while (length > 0) {
        const ssize_t n =
            ::pread(in, buffer, std::size_t(std::min<std::int64_t>(length, sizeof buffer)), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // the file ended before the range
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
        offset += n;
        length -= n;
    }
    return true;
#else
    const HANDLE entrada = reinterpret_cast<HANDLE>(_get_osfhandle(in));
    const HANDLE saida = reinterpret_cast<HANDLE>(_get_osfhandle(out));
    // Positioned reads move a synchronous handle's pointer: the source's is put back after.
    LARGE_INTEGER here{}, zero{};
    if (!SetFilePointerEx(entrada, zero, &here, FILE_CURRENT)) {
        errno = lastError();
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    while (ok && length > 0) {
        OVERLAPPED onde{};
        onde.Offset = DWORD(std::uint64_t(offset) & 0xFFFFFFFFu);
        onde.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
        DWORD lidos = 0;
        if (!ReadFile(entrada, buffer, DWORD(std::min<std::int64_t>(length, sizeof buffer)), &lidos, &onde)) {
            errno = lastError();
            ok = false;
        } else if (lidos == 0) {
            errno = EIO; // the file ended before the range
            ok = false;
        } else {
            DWORD escritos = 0;
            if (!WriteFile(saida, buffer, lidos, &escritos, nullptr) || escritos != lidos) {
                errno = escritos != lidos && GetLastError() == ERROR_SUCCESS ? ENOSPC : lastError();
                ok = false;
            }
        }
        offset += lidos;
        length -= lidos;
    }
    SetFilePointerEx(entrada, here, nullptr, FILE_BEGIN);
    return ok;
#endif
}

bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    // One rename that replaces the older file, written through before it returns; on failure the
    // older file stays as it was.
    const QString source = QDir::toNativeSeparators(from);
    const QString target = QDir::toNativeSeparators(to);
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(source.utf16()),
                    reinterpret_cast<const wchar_t *>(target.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
        return true;
    errno = lastError();
    return false;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

void installTemporaryCleanup()
{
#ifdef Q_OS_WIN
    static std::atomic<bool> installed{false};
    if (!installed.exchange(true))
        SetConsoleCtrlHandler(removeTemporariesOnInterrupt, TRUE);
#else
    // A signal someone else already handles or ignores (nohup) stays theirs.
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
#endif
}

int rememberTemporary(const QString &path)
{
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(path);
    return rememberName(reinterpret_cast<const wchar_t *>(native.utf16()), std::size_t(native.size()));
#else
    const QByteArray name = QFile::encodeName(path);
    return rememberName(name.constData(), std::size_t(name.size()));
#endif
}

void forgetTemporary(int slot)
{
    forgetName(slot);
}

bool setNewFileMode(int handle, const QString &temporary, const QString &target)
{
#ifdef Q_OS_WIN
    // Permissions live in the folder's inherited ACL; only the read-only attribute is carried over.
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
