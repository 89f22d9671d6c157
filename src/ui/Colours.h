#pragma once

#include <QColor>

// The blue of window and dialog title bars.
inline const QColor kCorTitulo(0x00, 0x4E, 0x98);
