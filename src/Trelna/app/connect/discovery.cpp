#include "Trelna/app/connect/discovery.h"

#include "platform/system/numbers.h"
#include "platform/system/text.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* loopback = "127.0.0.1";

using Octets = std::array<int, 4>;

Octets parseIpv4Octets(const std::string& text)
{
    auto parts = split(toWide(text), L'.');
    parts.resize(4);
    Octets octets{};
    std::ranges::transform(parts, octets.begin(), toInt);
    return octets;
}

std::string formatIpv4Octets(const Octets& octets)
{
    std::vector<std::string> parts;
    for (const int octet : octets)
        parts.push_back(std::to_string(octet));
    return join(parts, ".");
}

} // namespace

std::string pickServerAddress(std::vector<std::string> serverAddresses, std::vector<std::string> hostAddresses)
{
    for (auto* addresses : {&serverAddresses, &hostAddresses}) {
        std::erase(*addresses, loopback);
        std::ranges::sort(*addresses);
    }
    if (serverAddresses == hostAddresses)
        return loopback;

    std::string best;
    std::ptrdiff_t bestScore = -1;
    for (const auto& hostAddress : hostAddresses) {
        const Octets host = parseIpv4Octets(hostAddress);
        for (const auto& serverAddress : serverAddresses) {
            const Octets server = parseIpv4Octets(serverAddress);
            if (const auto score = std::ranges::mismatch(server, host).in1 - server.begin(); score > bestScore) {
                bestScore = score;
                best = formatIpv4Octets(server);
            }
        }
    }
    return best;
}
