/*
 * Asks the operating system for its network adapters and turns the outcome into a Resultado.
 * failureText picks the one message for an error number or an empty list, listAdapters wraps that
 * message in a Falha of code Sistema carrying the error number, and startupCheck keeps only done
 * or that Falha.
 */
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

Resultado<QList<Adapter>> listAdapters()
{
    QList<Adapter> adapters;
    const int error = Os::listNetworkAdapters(adapters);
    // On an error the count passed is 0, but the error tests in failureText come first, so the
    // message always names the error rather than an empty list.
    if (QString text = failureText(error, error == 0 ? adapters.size() : 0); !text.isEmpty())
        return Falha{Falha::Codigo::Sistema, std::move(text), {}, error};
    return adapters;
}

Feito startupCheck()
{
    Resultado<QList<Adapter>> adapters = listAdapters();
    if (!adapters)
        return std::move(adapters).falha();
    return {};
}

} // namespace NetworkInventory
