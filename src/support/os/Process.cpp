#include "Process.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Os {

QString executablePath()
{
#if defined(Q_OS_LINUX)
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#elif defined(Q_OS_WIN)
    wchar_t path[MAX_PATH * 4];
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
    const QList<QByteArray> all = status.readAll().split('\n');
    for (const QByteArray &line : all) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    }
    return false;
#elif defined(Q_OS_WIN)
    return IsDebuggerPresent() != 0;
#else
    return false;
#endif
}

} // namespace Os
