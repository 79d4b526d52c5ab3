#pragma once

#include <string>

/// The modules and libraries that the client is linked with, and their versions.
std::string moduleListRtf();

std::string creditsRtf();
