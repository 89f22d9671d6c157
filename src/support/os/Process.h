#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

// What the operating system tells about this process. Every platform call of the kind lives in
// Process.cpp, so another platform changes that file only.
namespace Os {

// The executable's path, for when no application object can answer; empty when unknown.
QString executablePath();
// Whether a debugger (or any tracer) is attached.
bool debuggerAttached();
// A file's version resource: the fixed file version ("a.b.c.d") and the strings of its table for
// Portuguese (Brazil), Windows-1252 (041604E4). False when the file has none; always false where
// executables carry no such resource (the caller then uses what is compiled in).
struct VersionResource
{
    QString fileVersion;
    QHash<QString, QString> strings;
};
bool versionResource(const QString &path, VersionResource &resource);

// The command line's arguments after the program's name, as file-name bytes (see
// Files.h nameBytes): on Windows read from the wide command line, so no character is lost to the
// code page.
QList<QByteArray> commandLineArguments(int argc, char **argv);
// Standard output and error as a batch command needs them: a closed pipe fails the write rather
// than ending the process, and (on Windows) bytes go out as written, without "\r" added before
// "\n", the console showing them as UTF-8.
void prepareStandardStreams();

#ifdef Q_OS_WIN
// Asks the shell to perform "open" on target (a file or an address), owned by the window
// ownerWindow (0 for none), shown in showState (SW_* values: 3 maximised); the shell's result
// code, above 32 on success.
std::uint32_t shellOpen(const QString &target, int showState, quintptr ownerWindow);
#endif

// How many more files this process may open at once (its limit less what is open now); -1 when
// there is no limit to speak of.
long openFilesRoom();

} // namespace Os
