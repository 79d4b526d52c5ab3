#pragma once

#include <string>
#include <vector>

/// The announced address that shares the most leading octets with one of this computer's, or "127.0.0.1" when the
/// server runs here. Empty when there is none.
std::string pickServerAddress(std::vector<std::string> serverAddresses, std::vector<std::string> hostAddresses);
