/*
 * Finds the running executable's path (a path set for tests, guarded by g_mutex, wins over the
 * real one) and derives from it the folder, base name, data folder, log folder and INI paths.
 * dataFolder() picks the executable's folder when files can be created there, else the per-user
 * data folder. On Windows that probe's answer is cached per folder under the same mutex.
 * adminIniPath() depends on dataFolder(): it is empty whenever the data folder is the executable's
 * own.
 */
#include "AppPaths.h"

#include "os/Files.h"
#include "os/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace {

std::mutex g_mutex;
QString g_injectedPath; // guarded by g_mutex

QString realExecutablePath()
{
    // applicationFilePath() needs an application object; without one the system is asked directly.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return Os::executablePath();
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString userDataFolder()
{
    // Without an application object AppDataLocation has no application name to add.
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // For an executable "tool.exe" this gives the generic data location followed by "/tool".
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
           AppPaths::executableBaseName();
}

} // namespace

namespace AppPaths {

QString executablePath()
{
    {
        const std::lock_guard lock(g_mutex);
        // The block scope ends the lock before the real lookup, which reads no shared state.
        if (!g_injectedPath.isEmpty())
            return g_injectedPath;
    }
    return realExecutablePath();
}

QString executableFolder()
{
    return withSlash(QFileInfo(executablePath()).absolutePath());
}

QString executableBaseName()
{
    return QFileInfo(executablePath()).completeBaseName();
}

QString dataFolder()
{
    const QString folder = executableFolder();
#ifdef Q_OS_WIN
    bool writable = false;
    {
        // Asked once per folder: there the answer costs a file created and removed.
        static QString askedFolder;
        static bool askedWritable = false;
        // The statics are shared by every thread, so they are guarded by the same mutex as the
        // injected path.
        const std::lock_guard lock(g_mutex);
        // A test that injects another path changes the folder, so the probe runs again for it.
        if (askedFolder != folder) {
            askedFolder = folder;
            askedWritable = Os::canCreateFilesIn(folder);
        }
        writable = askedWritable;
    }
#else
    const bool writable = Os::canCreateFilesIn(folder);
#endif
    return writable ? folder : withSlash(userDataFolder());
}

QString logFolder()
{
    return dataFolder() + QStringLiteral("log/");
}

QString iniPath()
{
    return dataFolder() + executableBaseName() + QStringLiteral(".ini");
}

QString adminIniPath()
{
    const QString folder = executableFolder();
    if (dataFolder() == folder)
        return {}; // a writable folder: its INI file is iniPath() itself
    const QString path = folder + executableBaseName() + QStringLiteral(".ini");
    return QFileInfo(path).isFile() ? path : QString();
}

void setExecutablePathForTests(const QString &path)
{
    const std::lock_guard lock(g_mutex);
    // Stored absolute, so executableFolder() does not change with the working directory later.
    g_injectedPath = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

} // namespace AppPaths
