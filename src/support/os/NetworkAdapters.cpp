#ifdef _WIN32
// winsock2.h before anything that brings windows.h in
#include <winsock2.h>
#endif
#include "NetworkAdapters.h"

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_WIN
#include <iphlpapi.h>
#include <vector>
#include <winsock2.h>
#endif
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

#elif defined(Q_OS_WIN)

int listNetworkAdapters(QList<NetworkAdapter> &adapters)
{
    constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER |
                             GAA_FLAG_SKIP_UNICAST | GAA_FLAG_INCLUDE_ALL_INTERFACES;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the two calls: ask again with the size the system gave.
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                      reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()), &size);
    }
    if (result == ERROR_NO_DATA)
        return 0;
    if (result == ERROR_NOT_SUPPORTED)
        return ENOSYS;
    if (result != ERROR_SUCCESS)
        return int(result);
    for (auto *a = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()); a; a = a->Next) {
        // The loopback is no adapter to the system's own older list either.
        if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK)
            continue;
        NetworkAdapter adapter{QString::fromWCharArray(a->FriendlyName), QString()};
        for (ULONG i = 0; i < a->PhysicalAddressLength && i < MAX_ADAPTER_ADDRESS_LENGTH; ++i) {
            if (i > 0)
                adapter.hardwareAddress.append(u':');
            adapter.hardwareAddress.append(QStringLiteral("%1").arg(a->PhysicalAddress[i], 2, 16, QChar(u'0')));
        }
        adapters.append(adapter);
    }
    return 0;
}

#else

int listNetworkAdapters(QList<NetworkAdapter> &)
{
    return ENOSYS; // not written for this platform yet
}

#endif

} // namespace Os
