/*
 * Returns a fixed product name followed by the library's own `libraryVersion`.
 */
#include "platform/system/version.h"

#include "platform/tovnet/traffic.h"

std::wstring libtov::tovnet::version()
{
    return L"Tarnwick Network Library " + std::wstring{libraryVersion};
}
