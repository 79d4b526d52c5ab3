#pragma once

#include <filesystem>
#include <string>

namespace libtov::tovnet {

inline constexpr char ca_cert_file[] = "ca.crt";
inline constexpr char ca_key_file[] = "ca.key";
inline constexpr char server_cert_file[] = "server.crt";
inline constexpr char server_key_file[] = "server.key";

/// Makes a new authority and a server certificate signed by it, and writes the four PEM files above into the folder,
/// which is created if need be. The keys are owner-only and have no pass phrase. Existing files are replaced, after
/// which every client needs the new ca.crt.
bool make_certificate_pair(const std::filesystem::path& folder, std::string& error);

} // namespace libtov::tovnet

/// What the OpenSSL that is really linked calls itself.
std::wstring getOpenSslVersionText();
