#pragma once

#include <string>
#include <vector>

namespace libtov::tovnet::tcp {

/// The IPv4 addresses of this machine's working interfaces. Loopback is listed only when there is no other.
void get_host_ips(std::vector<std::string>& ips);

} // namespace libtov::tovnet::tcp
