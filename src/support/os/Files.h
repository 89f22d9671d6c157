#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Opening, reading and naming files the way inputs and scratch files need, below Qt. Every handle
// handed out is a C runtime descriptor (int), which QFile opens and read/write/lseek take.
namespace Os {

// What identifies a file's contents: device (volume), inode (file index), size, modification and
// change times. Two equal stamps name the same, unchanged file.
struct FileStamp
{
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    bool operator==(const FileStamp &) const = default;
};

enum class OpenedAs { File, Missing, NotRegular, Refused };

// Opens path read-only without blocking on a device or a pipe, and judges it by the open handle:
// File (descriptor and stamp set, the descriptor in blocking mode), Missing (nothing there, or a
// folder), NotRegular (a device, a pipe, a socket) or Refused (error set to an errno value).
OpenedAs openForReading(const QString &path, int &descriptor, FileStamp &stamp, int &error);
bool stampOf(int descriptor, FileStamp &stamp);
// Device and file index of what path names now; false when nothing is there.
bool identityOf(const QString &path, std::uint64_t &device, std::uint64_t &inode);
// The same for the link path is, itself; false when path is no link.
bool linkIdentityOf(const QString &path, std::uint64_t &device, std::uint64_t &inode);
// What a name leads to: nothing (a dangling link included), an ordinary file, a folder, or
// something else (a device, a pipe, a socket). With followLinks false a link itself counts as an
// ordinary file: it is what a rename over the name replaces.
enum class NameKind { Missing, File, Folder, Other };
NameKind kindOf(const QString &path, bool followLinks = true);
// Whether path leads to what this process's standard output is (/dev/stdout, a terminal or a pipe
// named some other way); never on systems without such names.
bool namesStandardOutput(const QString &path);

// Whether the file behind descriptor has a byte at offset (read without moving its position).
bool hasByteAt(int descriptor, std::int64_t offset);

// Whether this process may create files in folder. On Windows only trying tells: a folder's
// attributes say nothing of its access list (Program Files reads as writable).
bool canCreateFilesIn(const QString &folder);

// Closes a descriptor handed out here.
void closeDescriptor(int descriptor);

// A read-write scratch file in folder that has no name anyone can open and is gone when its
// descriptor closes, even if the process is killed; -1 with errno set when it cannot be made.
int openUnnamedTemporary(const QString &folder);

#ifdef Q_OS_WIN
// A new file in folder named after nameTemplate (its last "XXXXXX" replaced by random letters),
// open read-write with delete sharing, so that it can be removed by name while open; its name in
// name. -1 with errno set on failure.
int createSharedTemporary(const QString &folder, const QString &nameTemplate, QString &name);
#endif

// The system's text for an errno value.
QString errorText(int error);
// The error of the last failed system call, as an errno value.
int lastError();

// A file name as the bytes the command line and the file system of this platform use, and back:
// the local encoding on POSIX systems, UTF-8 on Windows (whose names are UTF-16 underneath, so
// any character goes through).
QByteArray nameBytes(const QString &name);
QString nameFromBytes(const QByteArray &bytes);

} // namespace Os
