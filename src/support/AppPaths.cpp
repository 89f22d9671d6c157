#include "AppPaths.h"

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
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
           AppPaths::executableBaseName();
}

} // namespace

namespace AppPaths {

QString executablePath()
{
    {
        const std::lock_guard lock(g_mutex);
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
    const QFileInfo info(folder);
    if (info.isDir() && info.isWritable())
        return folder;
    return withSlash(userDataFolder());
}

QString logFolder()
{
    return dataFolder() + QStringLiteral("log/");
}

QString iniPath()
{
    return dataFolder() + executableBaseName() + QStringLiteral(".ini");
}

void setExecutablePathForTests(const QString &path)
{
    const std::lock_guard lock(g_mutex);
    g_injectedPath = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

} // namespace AppPaths
