#pragma once

#include <QString>

#include <cstdint>

// The platform steps of putting a written file in place, and of never leaving its temporary file.
namespace Os {

// Flushes the file behind the descriptor to the disk; false with errno set on failure.
bool syncToDisk(int handle);
// Copies length bytes from offset of the file behind in to the current position of out (which
// advances), in the kernel where it can (no pass through the process's memory); a platform
// without such a call, or a pair of files it refuses, copies through a buffer. False with errno set.
bool copyRange(int in, std::int64_t offset, int out, std::int64_t length);
// Starts writing the file's dirty pages to the disk and returns without waiting for them: a
// writer that calls it as it goes overlaps the disk's work with its own, so the flush at the end
// (syncToDisk) has little left to wait for. Only a hint: does nothing where the system has no
// such call.
void startWriteback(int handle);
// Renames from over to in one step, replacing to if it exists; false with errno set on failure.
bool replaceFile(const QString &from, const QString &to);

// Installs, for Ctrl+C, SIGTERM and SIGHUP when nobody else handles them, a handler that unlinks
// every temporary file remembered below, then ends the process by the signal. A process-wide
// choice: the program's main() makes it, once.
void installTemporaryCleanup();
// Keeps the temporary file's name where that handler finds it, however many are alive at once.
// Returns a slot, or -1.
int rememberTemporary(const QString &path);
void forgetTemporary(int slot);
// Mode of the file about to replace target: an ordinary file's permission bits are kept;
// otherwise (nothing, a link that is replaced and not followed) 0644 less the umask.
bool setNewFileMode(int handle, const QString &temporary, const QString &target);

} // namespace Os
