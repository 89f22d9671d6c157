#pragma once

#include <QList>
#include <QString>

#include "os/NetworkAdapters.h"

// The network adapters the operating system lists, taken once at start-up. Start-up stops with
// the returned text when the list cannot be had.
namespace NetworkInventory {

using Adapter = Os::NetworkAdapter;

struct Result
{
    QList<Adapter> adapters;
    QString erro; // empty on success
};

Result listAdapters();
// The start-up check: the failure text, or empty when at least one adapter was listed.
QString startupCheck();
// The failure text for an operating-system error number (0 when the call succeeded) and the
// number of adapters it listed.
QString failureText(int errorNumber, qsizetype adapterCount);

} // namespace NetworkInventory
