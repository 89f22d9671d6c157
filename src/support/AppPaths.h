#pragma once

#include <QString>

// Where the program is and where it keeps its logs and its INI file. Works without a
// QCoreApplication instance (the batch command may not create one).
namespace AppPaths {

// Full path of the running executable.
QString executablePath();
// The executable's folder, with a trailing "/".
QString executableFolder();
// The executable's file name without folder and without its last extension.
QString executableBaseName();

// The folder that holds "log" and the INI file, with a trailing "/": the executable's folder,
// or the per-user application data folder when the executable's folder cannot be written
// (an installed package).
QString dataFolder();
// dataFolder() + "log/".
QString logFolder();
// dataFolder() + the executable's base name + ".ini": the INI file the program writes.
QString iniPath();
// The INI file an administrator left beside an executable whose folder cannot be written: its
// switches win over the per-user copy and it is only read. Empty when there is none.
QString adminIniPath();

// Tests pretend to be another executable; an empty path goes back to the real one.
void setExecutablePathForTests(const QString &path);

} // namespace AppPaths
