/*
 * Closes an export: asks whether to open the new file and, only on Yes, hands it to the desktop's
 * program. A launch that fails costs the user nothing but the opening, so the message gives the
 * full path as well as the name and the file can be found by hand.
 */
#include "Trelna/pages/common/exported_file.h"

#include "Trelna/pages/common/messages.h"
#include "platform/system/files.h"
#include "platform/wux/desktop.h"

void openWithDesktop(wux_raw& window, const std::filesystem::path& file)
{
    if (!wux::shellOpenFile(file))
        showError(window,
                  {L"Opening File Failed", L"No program on this computer could open \"" + pathText(file.filename()) +
                                               L"\". The file is here:\n\n" + pathText(file)});
}

void offerToOpen(wux_raw& window, const std::wstring& noun, const std::filesystem::path& file)
{
    const wux::msgBoxParams question{.title = L"Export Successful",
                                     .text = L"The " + noun +
                                             L" was exported successfully. Would you like to open the file now?",
                                     .type = wux::msgBoxType::yesNo,
                                     .icon = icon::success};
    if (window.msgBox(question) == wux::msgBoxYes)
        openWithDesktop(window, file);
}
