/*
 * Path helpers that work on text alone: absoluteAsGiven prefixes the current folder and
 * folderAsGiven cuts at the last slash.
 */
#include "PathText.h"

#include <QDir>

namespace PathText {

QString absoluteAsGiven(const QString &path)
{
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return path;
    QString folder = QDir::currentPath();
    // A root current folder already ends in '/', so "f" becomes "/f", never "//f".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + path;
}

QString folderAsGiven(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace PathText
