#pragma once

#include <QString>

// Paths handled as the text the user gave, never cleaned: "link/../f.txt" names the file beside
// link's target, which cleaning the text into "f.txt" would change.
namespace PathText {

// The path made absolute by prefixing the current folder when relative; nothing else changes.
QString absoluteAsGiven(const QString &path);
// Everything before the last "/" ("/" for a file in the root, "." for a bare name).
QString folderAsGiven(const QString &path);

} // namespace PathText
