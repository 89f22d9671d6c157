#pragma once

#include <QString>

// The two platform steps of putting a written file in place.
namespace Os {

// Flushes the file behind the descriptor to the disk; false with errno set on failure.
bool syncToDisk(int handle);
// Renames from over to in one step, replacing to if it exists; false with errno set on failure.
bool replaceFile(const QString &from, const QString &to);

} // namespace Os
