#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

/// A warning for each check of the documents' and the windows' fonts that fails. The client does not start with any.
std::vector<std::wstring> fontWarnings(const std::function<bool(const std::filesystem::path& file)>& isInstalled);
