#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// A running server announces itself to this multicast group, so that clients need not be told its address.
constexpr const char* discoveryGroup = "239.255.0.1";
constexpr std::uint16_t discoveryPort = 50146;

constexpr std::uint16_t defaultServerPort = 50145;

/// Begins every message on a connection, so that other traffic is told apart at once: "TRLN".
constexpr std::uint32_t identificationNumber = 0x54524C4E;

struct CBroadcast {
    std::vector<std::string> hostAddresses;
    std::string reserved;
};

bool encodeBroadcast(const CBroadcast& broadcast, std::string& text, std::string& error);
bool decodeBroadcast(CBroadcast& broadcast, const std::string& text, std::string& error);
