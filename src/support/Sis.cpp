/*
 * Gathers facts about an executable file into an rInfo: its version strings, the program's
 * folders, its titles, and its time stamps and sizes. TSis::Info picks the file, then fills the
 * shared rInfo in groups, each helper writing only its own fields. The version strings come from
 * the file's resource, or from the compiled-in texts only for the running executable. The folders
 * are filled only for the running executable. TApplicationInfo::Version gives the running
 * executable's version from its resource or from the compiled-in version text.
 */
#include "Sis.h"

#include "ProgramLocale.h"

#include "AppPaths.h"
#include "Txt.h"
#include "os/Process.h"

#include <CartelixVersion.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QVariant>

namespace {

// Where executables carry no version resource (Linux), the running one's version strings are
// compiled in and any other file reads as one without them; on Windows they are read from the
// examined file's resource, which the build writes from the same texts.
constexpr char16_t kCompanyName[] = u"Cartelix";
constexpr char16_t kProductName[] = u"Cartelix - Módulo Crítica";
constexpr char16_t kAusente[] = u"?????";

QString stamp(const QDateTime &when, const char16_t *format)
{
    // An invalid time gives an empty text; this covers a missing file and a file system that
    // records no creation time. The locale fixes month and weekday names whatever the system's
    // language.
    return when.isValid() ? programLocale().toString(when, QString::fromUtf16(format)) : QString();
}

bool isRunningExecutable(const QFileInfo &file)
{
    // Canonical paths resolve links and relative parts, so a link to the executable counts as the
    // running one.
    return file.canonicalFilePath() == QFileInfo(AppPaths::executablePath()).canonicalFilePath();
}

// The examined file's version resource into fields 1-10; false when it has none.
bool fillFromResource(rInfo &info, const QFileInfo &file)
{
    Os::VersionResource resource;
    if (!Os::versionResource(file.absoluteFilePath(), resource))
        return false;
    // A key the resource lacks reads as the kAusente placeholder, never as an empty text.
    const auto text = [&](const char *key) {
        return resource.strings.value(QLatin1String(key), QString::fromUtf16(kAusente));
    };
    info.CompanyName = text("CompanyName");
    info.FileDescription = text("FileDescription");
    info.FileVersion = resource.fileVersion.isEmpty() ? QStringLiteral("0.0.0.1") : resource.fileVersion;
    info.InternalName = text("InternalName");
    info.LegalCopyright = text("LegalCopyright");
    info.LegalTradeMarks = text("LegalTradeMarks");
    info.OriginalFilename = text("OriginalFilename");
    info.ProductName = text("ProductName");
    info.ProductVersion = text("ProductVersion");
    info.Comments = text("Comments");
    return true;
}

void fillVersionStrings(rInfo &info)
{
    const QFileInfo exe(AppPaths::executablePath());
    info.CompanyName = QString::fromUtf16(kCompanyName);
    info.FileDescription = QString::fromUtf16(kProductName);
    info.FileVersion = TApplicationInfo::Version(TAspa::semAspa);
    info.InternalName = exe.completeBaseName();
    info.LegalCopyright = QString::fromUtf16(kAusente);
    info.LegalTradeMarks = QString::fromUtf16(kAusente);
    info.OriginalFilename = exe.fileName();
    info.ProductName = QString::fromUtf16(kProductName);
    // ProductVersion is the same text as FileVersion here.
    info.ProductVersion = info.FileVersion;
    info.Comments = QString::fromUtf16(kAusente);
}

void fillPaths(rInfo &info)
{
    const QString app = AppPaths::executableFolder();
    info.IniName = AppPaths::iniPath();
    info.PathWindowsTemp = QDir::tempPath() + u'/';
    info.PathApp = app;
    // The folder names are appended straight to executableFolder's text, with no separator added
    // here, so that text must end with one for these to be subfolders.
    info.PathRels = app + QStringLiteral("rels");
    // The log folder hangs off the data folder, not the executable's.
    info.PathLog = AppPaths::dataFolder() + QStringLiteral("log");
    info.PathCache = app + QStringLiteral("cache");
}

void fillTitles(rInfo &info)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The desktop program keeps its title in "Title"; the display name belongs to the GUI
    // application. Both are read without linking Qt Gui.
    QString title = app->property("Title").toString();
    if (title.isEmpty())
        title = app->property("applicationDisplayName").toString();
    // Order of preference: the "Title" property, then the display name, then the application name.
    // Without an application instance the title stays empty.
    info.ProgramTitle = title.isEmpty() ? QCoreApplication::applicationName() : title;
}

void fillStamps(rInfo &info, const QFileInfo &file)
{
    const QDateTime modified = file.lastModified();
    info.Time = stamp(modified, u"hh:mm:ss");
    info.Date = stamp(modified, u"dd/MM/yyyy");
    info.DateTime = stamp(modified, u"dd/MM/yyyy hh:mm:ss");
    info.DateTimeShort = stamp(modified, u"dd/MM/yyyy hh:mm");
    info.DateTimeExt = stamp(modified, u"ddd, dd 'de' MMMM 'de' yyyy hh:mm");
    info.CreatedDateTime = stamp(file.birthTime(), u"dd/MM/yyyy hh:mm:ss");
    info.ModifiedDateTime = stamp(modified, u"dd/MM/yyyy hh:mm:ss");
    info.AccessedDateTime = stamp(file.lastRead(), u"dd/MM/yyyy hh:mm:ss");
}

void fillSizes(rInfo &info, const QFileInfo &file)
{
    const QFileInfo exe(AppPaths::executablePath());
    // SizeBytes is the running executable's size, or "-1" when it is not a regular file, whatever
    // file was examined; the two halves below are the examined file's.
    info.SizeBytes = exe.isFile() ? QString::number(exe.size()) : QStringLiteral("-1");
    const auto size = static_cast<quint64>(file.size());
    // Example: 5368709120 bytes gives SizeHigh "1" and SizeLow "1073741824".
    info.SizeHigh = QString::number(size >> 32);
    info.SizeLow = QString::number(size & 0xFFFFFFFFu);
}

} // namespace

QString TApplicationInfo::Version(TAspa Aspas)
{
    Os::VersionResource resource;
    if (Os::versionResource(AppPaths::executablePath(), resource)) {
        const QString version = resource.fileVersion.isEmpty() ? QStringLiteral("0.0.0.1") : resource.fileVersion;
        // comAspa wraps the version in single quotes.
        return Aspas == TAspa::comAspa ? u'\'' + version + u'\'' : version;
    }
    QList<QString> parts = QStringLiteral(CARTELIX_VERSION_TEXT).split(u'.', Qt::SkipEmptyParts);
    QString version = QStringLiteral("0.0.0.1");
    if (!parts.isEmpty()) {
        while (parts.size() < 4)
            parts.append(QStringLiteral("0"));
        version = parts.mid(0, 4).join(u'.');
    }
    return Aspas == TAspa::comAspa ? u'\'' + version + u'\'' : version;
}

rInfo TSis::Info(const QString &pFilename)
{
    const QString wanted = Txt.AllTrim(pFilename);
    // A blank name, or one that is not an existing regular file, examines the running executable
    // instead.
    const QFileInfo file(!wanted.isEmpty() && QFileInfo(wanted).isFile() ? wanted : AppPaths::executablePath());
    rInfo info;
    const bool running = isRunningExecutable(file);
    // A file with a resource fills the ten strings from it, and the running executable without one
    // falls back on the compiled-in strings. Any other file without a resource leaves them empty.
    if (!fillFromResource(info, file) && running)
        fillVersionStrings(info);
    // The folders belong to the running program, so another file's rInfo leaves them empty.
    if (running)
        fillPaths(info);
    // ExeName always names the running executable, even when another file is examined.
    info.ExeName = AppPaths::executableBaseName();
    fillTitles(info);
    fillStamps(info, file);
    fillSizes(info, file);
    return info;
}
