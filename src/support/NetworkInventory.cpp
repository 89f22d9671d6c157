#include "NetworkInventory.h"

#include <algorithm>
#include <cerrno>

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

namespace NetworkInventory {

namespace {

QString macText(const sockaddr_ll *link)
{
    QString text;
    // The kernel may report longer addresses (InfiniBand) than the structure declares: stay inside it.
    const int length = std::min<int>(link->sll_halen, int(sizeof link->sll_addr));
    for (int i = 0; i < length; ++i) {
        if (i > 0)
            text.append(u':');
        text.append(QStringLiteral("%1").arg(link->sll_addr[i], 2, 16, QChar(u'0')));
    }
    return text;
}

// One entry per interface name: getifaddrs lists an interface once per address family.
void addAdapter(QList<Adapter> &adapters, const ifaddrs *entry)
{
    const QString name = QString::fromLocal8Bit(entry->ifa_name);
    auto it = std::find_if(adapters.begin(), adapters.end(), [&](const Adapter &a) { return a.name == name; });
    if (it == adapters.end())
        it = adapters.insert(adapters.end(), Adapter{name, QString()});
    if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET) {
        const auto *link = reinterpret_cast<const sockaddr_ll *>(static_cast<const void *>(entry->ifa_addr));
        if (!(entry->ifa_flags & IFF_LOOPBACK))
            it->hardwareAddress = macText(link);
    }
}

} // namespace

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
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) {
        result.erro = failureText(errno, 0);
        return result;
    }
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next)
        addAdapter(result.adapters, entry);
    freeifaddrs(list);
    result.erro = failureText(0, result.adapters.size());
    return result;
}

QString startupCheck()
{
    return listAdapters().erro;
}

} // namespace NetworkInventory
