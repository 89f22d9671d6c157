#pragma once

#include <QLocale>

// The program's own regional settings for dates and numbers, whatever the system's.
inline QLocale programLocale()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}
