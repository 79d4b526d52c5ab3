/*
 * Walks the system's interface list once, sorting the IPv4 addresses of running interfaces into
 * loopback and others. The caller's list is emptied first, so it stays empty when the system call
 * fails.
 */
#include "platform/tovnet/host.h"

#include "platform/tovnet/internal/sockets.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <memory>

void libtov::tovnet::tcp::get_host_ips(std::vector<std::string>& ips)
{
    ips.clear();
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0)
        return;
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner{first, freeifaddrs};

    std::vector<std::string> loopback;
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        // An interface can come without an address, so the pointer is tested before the family is
        // read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_RUNNING))
            continue;
        auto& list = entry->ifa_flags & IFF_LOOPBACK ? loopback : ips;
        list.push_back(ipText(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr));
    }
    if (ips.empty())
        ips = loopback;
}
