#pragma once

#include "Dbwire/messages.h"

#include <filesystem>
#include <functional>

/// Makes the package the one that clients are offered: it replaces the folder's files, and its digest and version are
/// noted in the encrypted settings. If it cannot be written, the package before it stays on offer.
bool distributeUpdatePackage(const std::filesystem::path& package, const std::wstring& version,
                             const std::filesystem::path& folder, std::wstring& error);

/// Empty when no package was ever taken into distribution.
std::wstring distributedPackageVersion();

/// The package in distribution, unless the client has its version already or the file is not the one that was noted.
/// `room`, when given, is asked with the file's size before the file is read: no room, no offer.
CUpdate updateOfferFor(const std::string& clientVersion, const std::filesystem::path& folder,
                       const std::function<bool(std::size_t bytes)>& room = {});
