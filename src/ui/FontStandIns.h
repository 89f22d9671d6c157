#pragma once

#include <QStringList>

#include <span>

// The Windows faces the windows name, and the free faces drawn in their place when they are not
// installed. The desktop's own choice is not good enough: it maps Arial and Courier New to their
// metric twins but Tahoma to DejaVu Sans, much wider, which cuts the viewer's and the message
// dialog's texts. One table, installed once by the application object.
struct FontStandIn
{
    const char *face;
    QStringList standIns;
};

std::span<const FontStandIn> fontStandIns();

// Puts the table into Qt's font substitutions.
void installFontStandIns();
