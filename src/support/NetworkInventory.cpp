#include "NetworkInventory.h"

#include "os/NetworkAdapters.h"

#include <cerrno>

namespace NetworkInventory {

QString failureText(int errorNumber, qsizetype adapterCount)
{
    if (errorNumber == ENOSYS || errorNumber == EOPNOTSUPP || errorNumber == EAFNOSUPPORT)
        return QStringLiteral("GetAdaptersInfo não é suportado pelo sistema operacional que está sendo executado no "
                              "computador local.");
    if (errorNumber != 0)
        return QStringLiteral("GetAdaptersInfo falhou com erro #") + QString::number(errorNumber);
    if (adapterCount == 0)
        return QStringLiteral("Não há adaptador de rede no computador local.");
    return QString();
}

Result listAdapters()
{
    Result result;
    const int error = Os::listNetworkAdapters(result.adapters);
    result.erro = failureText(error, error == 0 ? result.adapters.size() : 0);
    if (error != 0)
        result.adapters.clear();
    return result;
}

QString startupCheck()
{
    return listAdapters().erro;
}

} // namespace NetworkInventory
