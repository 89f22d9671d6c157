#pragma once

#include <QString>

// The platform steps of putting a written file in place, and of never leaving its temporary file.
namespace Os {

// Flushes the file behind the descriptor to the disk; false with errno set on failure.
bool syncToDisk(int handle);
// Renames from over to in one step, replacing to if it exists; false with errno set on failure.
bool replaceFile(const QString &from, const QString &to);

// Keeps the temporary file's name where a handler of Ctrl+C, SIGTERM and SIGHUP (installed here
// when nobody else handles them) unlinks it before the process ends. Returns a slot, or -1.
int rememberTemporary(const QString &path);
void forgetTemporary(int slot);
// Mode of the file about to replace target: an ordinary file's permission bits are kept;
// otherwise (nothing, a link that is replaced and not followed) 0644 less the umask.
bool setNewFileMode(int handle, const QString &temporary, const QString &target);

} // namespace Os
