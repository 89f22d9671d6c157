#pragma once

#include <QList>
#include <QString>

// The operating system's list of network adapters; the platform calls live in NetworkAdapters.cpp.
namespace Os {

struct NetworkAdapter
{
    QString name;
    QString hardwareAddress; // "aa:bb:cc:dd:ee:ff", empty when the adapter has none
};

// Fills adapters; answers 0, or the operating system's error number when the list cannot be had.
int listNetworkAdapters(QList<NetworkAdapter> &adapters);

} // namespace Os
