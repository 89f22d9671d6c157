/*
 * Answers questions about the running process from the platform: its executable path, whether a
 * tracer is attached, a file's version resource, its arguments and how many more files it may
 * open; it also sets up the standard streams and, on Windows, the shell's open verb. Each function
 * picks its branch at compile time, and where no branch applies the lookups answer empty or false.
 * No function keeps state, so they may be called in any order, though prepareStandardStreams acts
 * only on writes made after it.
 */
#include "Process.h"

#include "Files.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#else
#include <dirent.h>
#include <sys/resource.h>
#endif

namespace Os {

QString executablePath()
{
#if defined(Q_OS_LINUX)
    // /proc/self/exe is a link to the running binary, so its target is the executable's full path.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#elif defined(Q_OS_WIN)
    wchar_t path[MAX_PATH * 4];
    // The buffer holds four times MAX_PATH wide characters; size is the count written without the
    // terminator, and 0 means the call failed.
    const DWORD size = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    return size == 0 ? QString() : QString::fromWCharArray(path, int(size));
#else
    return {};
#endif
}

bool debuggerAttached()
{
#if defined(Q_OS_LINUX)
    // Under a tracer the kernel names the tracer's process.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // The status file is read whole and split into lines of the form "Name:\tvalue".
    const QList<QByteArray> all = status.readAll().split('\n');
    for (const QByteArray &line : all) {
        // "TracerPid:" is 10 bytes, so mid(10) leaves the number; 0 means no tracer, any other
        // value is the tracer's process id.
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    }
    // A status file without a TracerPid line counts as untraced.
    return false;
#elif defined(Q_OS_WIN)
    return IsDebuggerPresent() != 0;
#else
    return false;
#endif
}

#ifdef Q_OS_WIN
std::uint32_t shellOpen(const QString &target, int showState, quintptr ownerWindow)
{
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(reinterpret_cast<HWND>(ownerWindow), L"open",
                                                                reinterpret_cast<const wchar_t *>(target.utf16()),
                                                                nullptr, nullptr, showState));
    // ShellExecuteW returns an HINSTANCE that only carries a result code, so the pointer is
    // narrowed to that number.
    return std::uint32_t(result);
}
#endif

bool versionResource(const QString &path, VersionResource &resource)
{
#ifdef Q_OS_WIN
    const auto *name = reinterpret_cast<const wchar_t *>(path.utf16());
    DWORD unused = 0;
    // A size of 0 means the file has no version resource or cannot be read.
    const DWORD size = GetFileVersionInfoSizeW(name, &unused);
    if (size == 0)
        return false;
    QByteArray block(qsizetype(size), '\0');
    if (!GetFileVersionInfoW(name, 0, size, block.data()))
        return false;
    void *value = nullptr;
    UINT length = 0;
    // The root query "\\" yields the VS_FIXEDFILEINFO block; the length check keeps a short block
    // from being read past its end.
    if (VerQueryValueW(block.constData(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
        resource.fileVersion = QStringLiteral("%1.%2.%3.%4")
                                   .arg(HIWORD(fixed->dwFileVersionMS))
                                   .arg(LOWORD(fixed->dwFileVersionMS))
                                   .arg(HIWORD(fixed->dwFileVersionLS))
                                   .arg(LOWORD(fixed->dwFileVersionLS));
    }
    for (const char *key : {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
                            "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"}) {
        // Each string is looked up under the one fixed language and code page; a key missing from
        // that table, or empty, is left out of strings.
        const QString query = QStringLiteral("\\StringFileInfo\\041604E4\\") + QLatin1String(key);
        if (VerQueryValueW(block.constData(), reinterpret_cast<const wchar_t *>(query.utf16()), &value, &length) &&
            length > 0)
            resource.strings.insert(QLatin1String(key), QString::fromWCharArray(static_cast<const wchar_t *>(value)));
    }
    // True once the resource exists, even when neither the fixed version nor any string was found.
    return true;
#else
    Q_UNUSED(path);
    Q_UNUSED(resource);
    return false;
#endif
}

QList<QByteArray> commandLineArguments(int argc, char **argv)
{
    QList<QByteArray> args;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    if (wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        // Index 0 is the program's name, skipped as on the other branch; nameBytes turns each wide
        // argument into UTF-8 bytes.
        for (int i = 1; i < count; ++i)
            args.append(nameBytes(QString::fromWCharArray(wide[i])));
        // CommandLineToArgvW allocates the array as one block, which LocalFree releases.
        LocalFree(wide);
    }
#else
    // argv already holds the bytes the platform passed, so they are copied unchanged.
    for (int i = 1; i < argc; ++i)
        args.append(QByteArray(argv[i]));
#endif
    return args;
}

void prepareStandardStreams()
{
#ifdef Q_OS_WIN
    // Binary mode stops the C runtime from writing "\r" before each "\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#else
    // With SIGPIPE ignored, a write to a closed pipe returns EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

long openFilesRoom()
{
#ifdef Q_OS_WIN
    // Handles have no limit worth the name; the C runtime's streams do (512 unless raised).
    return long(_getmaxstdio());
#else
    struct rlimit limit = {};
    // A failed query and an unlimited soft limit both answer -1.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    long open = 0;
    // Each entry of /proc/self/fd is one open descriptor; "." and ".." are skipped by their
    // leading dot. If the folder cannot be opened, open stays 0.
    if (DIR *folder = ::opendir("/proc/self/fd")) {
        while (const dirent *entry = ::readdir(folder))
            open += entry->d_name[0] != '.';
        ::closedir(folder);
    }
    // Soft limit less descriptors open now: a limit of 1024 with 9 open leaves 1015.
    return long(limit.rlim_cur) - open;
#endif
}

} // namespace Os
