#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// Starts a program that lives on by itself: in a session of its own, with none of our descriptors, and with its
/// standard streams on /dev/null. No shell sees the arguments, and PATH is not searched. The error is the system's
/// message.
bool startDetached(const std::filesystem::path& program, const std::vector<std::wstring>& arguments,
                   std::wstring& error);

/// Turns this process into a run of the program, with the same id and standard streams but no other descriptor. No
/// destructor runs. Returns only when that fails, with the system's message.
std::wstring replaceProcess(const std::filesystem::path& program, const std::vector<std::wstring>& arguments);

/// The arguments after the program's own name. The launcher sets them; until then there are none.
std::vector<std::wstring> commandLineArguments();
void setCommandLineArguments(std::vector<std::wstring> arguments);

/// Only a whole argument counts, in the same case: "/home/a/cleanup/x" is a path, not "/cleanup".
bool hasSwitch(std::wstring_view name);
