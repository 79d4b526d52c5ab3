#include "Trelna/pages/common/exported_file.h"

#include "platform/wux/desktop.h"

void offerToOpen(wux_raw& window, const std::wstring& noun, const std::filesystem::path& file)
{
    const wux::msgBoxParams question{.title = L"Export Successful",
                                     .text = L"The " + noun +
                                             L" was exported successfully. Would you like to open the file now?",
                                     .type = wux::msgBoxType::yesNo,
                                     .icon = icon::success};
    if (window.msgBox(question) == wux::msgBoxYes)
        wux::shellOpenFile(file);
}
