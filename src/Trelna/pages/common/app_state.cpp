#include "Trelna/pages/common/app_state.h"

#include "platform/system/files.h"

static_assert(static_cast<std::size_t>(Tint::theme) == CAppState::tileColours.size());

Colour CAppState::colourOf(Tint tint) const
{
    return colorTheme && tint != Tint::theme ? tileColours[static_cast<std::size_t>(tint)] : clrTheme;
}

std::filesystem::path CAppState::tempFile(std::wstring_view name) const
{
    return tempFolder.empty() ? tempFolder : tempFolder / safeFileName(name);
}

bool CAppState::mayManageRecords() const
{
    return userIs(userPosition::administrator) || userIs(userPosition::head) || userIs(userPosition::registrar);
}
