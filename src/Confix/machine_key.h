#pragma once

#include "platform/system/version.h"

#include <filesystem>
#include <string>
#include <string_view>

/// The key of this machine's encrypted settings, worked out once per process and never stored.
const std::string& machineKeyText(const VersionInfo& module);

/// What the key is made from: the serial in the file or, without a usable one, the plain setting "KeySeed". All
/// machines that have neither share the default seed, and so their key.
std::string machineKeyInput(const std::filesystem::path& serialFile, const VersionInfo& module);

/// 16 upper-case hexadecimal digits. Stored settings depend on every detail of this.
std::string deriveMachineKey(std::string_view input);
