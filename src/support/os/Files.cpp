/*
 * Wraps the operating system's file calls so that both platforms hand back CRT descriptors and
 * errno-style codes. Opening for reading judges what was opened through the open handle itself and
 * fills a FileStamp (device, inode, size, write and change times), which stampOf can refill later
 * from the descriptor for comparison. Identity and kind queries work by name, with or without
 * following links. Temporary files are made either unnamed, gone once closed, or named and shared.
 */
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include "WinError.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Os {

#ifdef Q_OS_WIN

namespace {

// Borrows the QString's buffer, so the pointer lives only as long as native; callers keep the
// converted name in a named variable for that reason.
const wchar_t *wide(const QString &native)
{
    return reinterpret_cast<const wchar_t *>(native.utf16());
}

// 100 ns ticks since 1601, as seconds and nanoseconds.
void splitTicks(std::int64_t ticks, std::int64_t &sec, std::int64_t &nsec)
{
    // Seconds count from 1601, not from the Unix epoch of the other branch. Example:
    // 12,345,678,901 ticks give sec 1234 and nsec 5,678,901 × 100 = 567,890,100.
    sec = ticks / 10000000;
    nsec = (ticks % 10000000) * 100;
}

HANDLE handleOf(int descriptor)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

bool stampOfHandle(HANDLE handle, FileStamp &stamp)
{
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandle(handle, &info) ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return false;
    stamp.device = info.dwVolumeSerialNumber;
    // The volume serial and the 64-bit file index, joined from two halves, fill the fields that
    // st_dev and st_ino fill on the other branch.
    stamp.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (std::int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    splitTicks(basic.LastWriteTime.QuadPart, stamp.mtimeSec, stamp.mtimeNsec);
    splitTicks(basic.ChangeTime.QuadPart, stamp.ctimeSec, stamp.ctimeNsec);
    return true;
}

// Opens what path names for its attributes only; a folder opens too (backup semantics), and
// followLink false opens a link itself rather than its target.
HANDLE openForQuery(const QString &path, bool followLink)
{
    const QString native = QDir::toNativeSeparators(path);
    return CreateFileW(wide(native), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

} // namespace

OpenedAs openForReading(const QString &path, int &descriptor, FileStamp &stamp, int &error)
{
    error = 0;
    // An empty name, or one whose NUL would cut the wide string short and name another file, is
    // Missing without asking the system.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return OpenedAs::Missing;
    const QString native = QDir::toNativeSeparators(path);
    // Backup semantics lets a folder open, so that it is told apart by its handle, not by a
    // second look at the name.
    const HANDLE handle =
        CreateFileW(wide(native), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = errnoFromSystem(GetLastError());
        // Only a name that does not exist, or has a non-folder in its path, counts as Missing;
        // denials, sharing conflicts and the rest are Refused, with error kept.
        return error == ENOENT || error == ENOTDIR ? OpenedAs::Missing : OpenedAs::Refused;
    }
    BY_HANDLE_FILE_INFORMATION info;
    // Devices such as NUL or CON, and pipes, open too; GetFileType tells them apart before
    // anything reads them.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return OpenedAs::NotRegular;
    }
    if (!GetFileInformationByHandle(handle, &info) || !stampOfHandle(handle, stamp)) {
        error = errnoFromSystem(GetLastError());
        CloseHandle(handle);
        return OpenedAs::Refused;
    }
    // A folder answers Missing, the same rule as on the other branch.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        CloseHandle(handle);
        return OpenedAs::Missing;
    }
    // On success the descriptor owns the handle and closing it closes the handle; on failure the
    // handle is still this function's to close.
    descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        // If errno was left at zero, EMFILE is reported so the failure still carries a code.
        error = errno == 0 ? EMFILE : errno;
        CloseHandle(handle);
        return OpenedAs::Refused;
    }
    return OpenedAs::File;
}

bool stampOf(int descriptor, FileStamp &stamp)
{
    const HANDLE handle = handleOf(descriptor);
    return handle != INVALID_HANDLE_VALUE && stampOfHandle(handle, stamp);
}

namespace {

// Volume and file index of what path names (followLink false: a link itself, else none).
bool identityOfName(const QString &path, bool followLink, std::uint64_t &device, std::uint64_t &inode)
{
    const HANDLE handle = openForQuery(path, followLink);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    // Without following, only a name carrying a reparse point succeeds, matching lstat with
    // S_ISLNK on the other branch; a plain file or folder answers false.
    const bool ok = GetFileInformationByHandle(handle, &info) &&
                    (followLink || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
    CloseHandle(handle);
    if (!ok)
        return false;
    device = info.dwVolumeSerialNumber;
    inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

} // namespace

bool identityOf(const QString &path, std::uint64_t &device, std::uint64_t &inode)
{
    return identityOfName(path, true, device, inode);
}

bool linkIdentityOf(const QString &path, std::uint64_t &device, std::uint64_t &inode)
{
    return identityOfName(path, false, device, inode);
}

// True only when the file holds more than offset bytes: a 100-byte file answers true for 99 and
// false for 100.
bool hasByteAt(int descriptor, std::int64_t offset)
{
    const HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // A positioned read on a synchronous handle moves the file pointer: put it back.
    LARGE_INTEGER here{}, zero{};
    if (!SetFilePointerEx(handle, zero, &here, FILE_CURRENT))
        return false;
    OVERLAPPED at{};
    at.Offset = DWORD(std::uint64_t(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
    char extra = 0;
    DWORD got = 0;
    const bool read = ReadFile(handle, &extra, 1, &got, &at) && got > 0;
    // Restored whether or not the read worked, so the descriptor's next plain read continues where
    // it was.
    SetFilePointerEx(handle, here, nullptr, FILE_BEGIN);
    return read;
}

NameKind kindOf(const QString &path, bool followLinks)
{
    const HANDLE handle = openForQuery(path, followLinks);
    if (handle == INVALID_HANDLE_VALUE)
        return NameKind::Missing;
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD type = GetFileType(handle);
    const bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    // Anything the disk type or the information query does not confirm is Other, not a file.
    if (type != FILE_TYPE_DISK || !known)
        return NameKind::Other; // NUL, CON, COM1, a pipe
    // Not following links, a link counts as File even when it points at a folder, as on the other
    // branch.
    if (!followLinks && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return NameKind::File;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? NameKind::Folder : NameKind::File;
}

bool namesStandardOutput(const QString &)
{
    // No check on this platform: a name is never taken for standard output.
    return false;
}

namespace {

// A new file in folder named after nameTemplate (its last "XXXXXX" made random), open read-write
// with the sharing and attributes given; its name in name.
int createNewFile(const QString &folder, const QString &nameTemplate, DWORD share, DWORD attributes, QString &name)
{
    QString pattern = nameTemplate;
    qsizetype at = pattern.lastIndexOf(QStringLiteral("XXXXXX"));
    // Only the last XXXXXX is replaced; with none, one is appended: "out.csv" becomes
    // "out.csv.XXXXXX", length 14, so at is 8.
    if (at < 0) {
        pattern += QStringLiteral(".XXXXXX");
        at = pattern.size() - 6;
    }
    static constexpr char16_t kLetters[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Up to 64 random names; only an existing name moves on to the next try, any other error ends
    // the search.
    for (int attempt = 0; attempt < 64; ++attempt) {
        for (qsizetype i = 0; i < 6; ++i)
            pattern[at + i] = QChar(kLetters[QRandomGenerator::global()->bounded(62)]);
        const QString candidate = QDir(folder).absoluteFilePath(pattern);
        const QString native = QDir::toNativeSeparators(candidate);
        // CREATE_NEW fails on an existing name, so the loop never opens a file someone else made.
        const HANDLE handle = CreateFileW(wide(native), GENERIC_READ | GENERIC_WRITE | DELETE, share, nullptr,
                                          CREATE_NEW, attributes, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            errno = errnoFromSystem(GetLastError());
            return -1;
        }
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
        if (descriptor < 0) {
            CloseHandle(handle);
            // The file just made is removed again, so this failure leaves nothing behind.
            DeleteFileW(wide(native));
            errno = EMFILE;
            return -1;
        }
        name = candidate;
        return descriptor;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

int openUnnamedTemporary(const QString &folder)
{
    // Shared with nobody and deleted when the last handle closes, a killed process included.
    QString name;
    return createNewFile(folder, QStringLiteral(".cartelix_XXXXXX.tmp"), 0,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, name);
}

// Fully shared and without delete-on-close: the named file stays after its handle closes until
// something renames or removes it.
int createSharedTemporary(const QString &folder, const QString &nameTemplate, QString &name)
{
    return createNewFile(folder, nameTemplate, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         FILE_ATTRIBUTE_NORMAL, name);
}

QByteArray nameBytes(const QString &name)
{
    // UTF-8 on this branch, Qt's file-name encoding on the other; nameFromBytes is the inverse of
    // each.
    return name.toUtf8();
}

QString nameFromBytes(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

#else

namespace {

void fill(const struct stat &st, FileStamp &stamp)
{
    stamp.device = std::uint64_t(st.st_dev);
    stamp.inode = std::uint64_t(st.st_ino);
    stamp.size = std::int64_t(st.st_size);
    stamp.mtimeSec = std::int64_t(st.st_mtim.tv_sec);
    stamp.mtimeNsec = std::int64_t(st.st_mtim.tv_nsec);
    stamp.ctimeSec = std::int64_t(st.st_ctim.tv_sec);
    stamp.ctimeNsec = std::int64_t(st.st_ctim.tv_nsec);
}

int openRetrying(const QByteArray &name)
{
    // A signal during open gives EINTR; the open is tried again instead of failing.
    int fd = -1;
    do {
        // Non-blocking: opening a FIFO without a writer or a modem line must not hang the run.
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

OpenedAs openForReading(const QString &path, int &descriptor, FileStamp &stamp, int &error)
{
    error = 0;
    const QByteArray name = QFile::encodeName(path);
    // An empty name, or an embedded NUL the C string would cut short, is Missing without a system
    // call.
    if (name.isEmpty() || name.contains('\0'))
        return OpenedAs::Missing;
    const int fd = openRetrying(name);
    if (fd < 0) {
        error = errno;
        return error == ENOENT || error == ENOTDIR ? OpenedAs::Missing : OpenedAs::Refused;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return OpenedAs::Refused;
    }
    // Only a regular file goes on, and only then is O_NONBLOCK cleared so its reads block as
    // usual; a folder is Missing as on Windows, FIFOs, devices and sockets NotRegular.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? OpenedAs::Missing : OpenedAs::NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fill(st, stamp);
    descriptor = fd;
    return OpenedAs::File;
}

bool stampOf(int descriptor, FileStamp &stamp)
{
    struct stat st;
    if (::fstat(descriptor, &st) != 0)
        return false;
    fill(st, stamp);
    return true;
}

bool identityOf(const QString &path, std::uint64_t &device, std::uint64_t &inode)
{
    struct stat st;
    // stat follows links, giving the final target's identity; linkIdentityOf below looks at the
    // link itself.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = std::uint64_t(st.st_dev);
    inode = std::uint64_t(st.st_ino);
    return true;
}

bool linkIdentityOf(const QString &path, std::uint64_t &device, std::uint64_t &inode)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return false;
    device = std::uint64_t(st.st_dev);
    inode = std::uint64_t(st.st_ino);
    return true;
}

NameKind kindOf(const QString &path, bool followLinks)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if ((followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return NameKind::Missing;
    // A link is seen only with followLinks false and then counts as File, whatever it points at.
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return NameKind::File;
    return S_ISDIR(st.st_mode) ? NameKind::Folder : NameKind::Other;
}

bool namesStandardOutput(const QString &path)
{
    struct stat named, out;
    // Same device and inode as descriptor 1: true when the run's output is redirected into the
    // file path names, even under another name.
    return ::stat(QFile::encodeName(path).constData(), &named) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
           named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

bool hasByteAt(int descriptor, std::int64_t offset)
{
    // pread leaves the descriptor's offset alone, so nothing needs restoring here.
    char extra = 0;
    return ::pread(descriptor, &extra, 1, off_t(offset)) > 0;
}

// O_TMPFILE where the file system has it, else created and unlinked at once.
int openUnnamedTemporary(const QString &folder)
{
    // With O_TMPFILE the file never has a name; otherwise mkostemp makes one and the unlink right
    // after leaves the file reachable only through the descriptor.
    const QByteArray name = QFile::encodeName(folder);
#ifdef O_TMPFILE
    const int fd = ::open(name.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    // mkostemp replaces the trailing six X's in place, so the same buffer then names the file to
    // unlink.
    QByteArray pattern = name + "/.cartelix_XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(pattern.constData());
    return named;
}

QByteArray nameBytes(const QString &name)
{
    return QFile::encodeName(name);
}

QString nameFromBytes(const QByteArray &bytes)
{
    return QFile::decodeName(bytes);
}

#endif

bool canCreateFilesIn(const QString &folder)
{
#ifdef Q_OS_WIN
    const QString probe = QDir::toNativeSeparators(QDir(folder).absoluteFilePath(
        QStringLiteral(".cartelix_%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'))));
    // Windows answers by creating a real file, so the folder's ACL counts; delete-on-close removes
    // the probe as the handle closes.
    const HANDLE handle = CreateFileW(wide(probe), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
#else
    // Only the folder's permissions as QFileInfo reports them are checked; no file is made.
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
#endif
}

void closeDescriptor(int descriptor)
{
#ifdef Q_OS_WIN
    _close(descriptor);
#else
    ::close(descriptor);
#endif
}

int lastError()
{
#ifdef Q_OS_WIN
    // System codes become errno values, so callers compare against ENOENT and the like on both
    // platforms.
    return errnoFromSystem(GetLastError());
#else
    return errno;
#endif
}

QString errorText(int error)
{
    // strerror's text is in the local 8-bit encoding and is decoded as such.
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace Os
