#pragma once

#include "Resultado.h"
#include "os/NetworkAdapters.h"

#include <QList>
#include <QString>

// The network adapters the operating system lists, taken once at start-up. Start-up stops with
// the failure's message when the list cannot be had.
namespace NetworkInventory {

using Adapter = Os::NetworkAdapter;

// Fails when the system cannot list them or lists none.
Resultado<QList<Adapter>> listAdapters();
// The start-up check: done when at least one adapter was listed.
Feito startupCheck();
// The failure text for an operating-system error number (0 when the call succeeded) and the
// number of adapters it listed.
QString failureText(int errorNumber, qsizetype adapterCount);

} // namespace NetworkInventory
