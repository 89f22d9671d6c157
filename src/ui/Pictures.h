#pragma once

#include <QPixmap>

// The window pictures, drawn at run time so they stay sharp at any screen scale.
namespace Pictures {

QPixmap info(int side);
QPixmap question(int side);
QPixmap warning(int side);
QPixmap error(int side);
// White cross for a coloured title strip.
QPixmap close(int side);
// Button glyphs: a green tick (confirm) and a red cross (deny).
QPixmap tick(int side);
QPixmap cross(int side);
// Command buttons of the main window: open a file, view it, critique it, print the listing and
// the cover sheet.
QPixmap openFile(int side);
QPixmap viewFile(int side);
QPixmap critique(int side);
QPixmap listing(int side);
QPixmap coverSheet(int side);
QPixmap saveCopy(int side);

} // namespace Pictures
