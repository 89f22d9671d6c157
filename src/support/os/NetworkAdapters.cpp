#include "NetworkAdapters.h"

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_LINUX
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#endif

namespace Os {

#ifdef Q_OS_LINUX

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
void addAdapter(QList<NetworkAdapter> &adapters, const ifaddrs *entry)
{
    const QString name = QString::fromLocal8Bit(entry->ifa_name);
    auto it = std::find_if(adapters.begin(), adapters.end(), [&](const NetworkAdapter &a) { return a.name == name; });
    if (it == adapters.end())
        it = adapters.insert(adapters.end(), NetworkAdapter{name, QString()});
    if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET) {
        const auto *link = reinterpret_cast<const sockaddr_ll *>(static_cast<const void *>(entry->ifa_addr));
        if (!(entry->ifa_flags & IFF_LOOPBACK))
            it->hardwareAddress = macText(link);
    }
}

} // namespace

int listNetworkAdapters(QList<NetworkAdapter> &adapters)
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return errno;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next)
        addAdapter(adapters, entry);
    freeifaddrs(list);
    return 0;
}

#else

int listNetworkAdapters(QList<NetworkAdapter> &)
{
    return ENOSYS; // not written for this platform yet
}

#endif

} // namespace Os
