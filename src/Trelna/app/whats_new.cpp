/*
 * Cuts the notes from the running version back to the last seen one out of a text file, and shows
 * them on a page. The page reads the seen version from the state and afterwards writes the running
 * one to the settings.
 */
#include "Trelna/app/whats_new.h"

#include "Trelna/app/about.h"
#include "Trelna/app/user_settings.h"
#include "Trelna/pages/common/frame.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/text.h"

#include <sstream>

// Empty notes also mean that the running version's line has not been found yet. With versions 3, 2
// and 1 in the file, 3 running and 2 seen, only the part under 3 is returned; if 3 is not in the
// file, nothing is.
std::wstring buildHistory(const CAppState& state, const std::wstring& seenVersion)
{
    std::string contents;
    if (std::wstring ignored; !readFile(state.installFolder / "WhatsNew.txt", contents, ignored))
        return L"Error loading what's new file. You may need to reinstall the application to fix this issue.";

    std::wstring notes;
    std::wistringstream lines{toWide(contents)};
    for (std::wstring line; std::getline(lines, line);) {
        // A line that kept its carriage return would never equal a version.
        std::erase(line, L'\r');
        if (notes.empty()) {
            if (line == runningVersion())
                notes = line + L" (current build)\n";
        } else if (!seenVersion.empty() && line == seenVersion) {
            break;
        } else {
            notes += line + L"\n";
        }
    }
    return notes;
}

void addBuildNotes(const wux::Page& page, wux::Rect area, const std::wstring& notes)
{
    const wux::Rect heading = addVersionLine(page, area);
    page.addEdit({.rect = {area.left, heading.bottom, area.right, area.bottom},
                  .resize = wux::resize::fill,
                  .text = notes,
                  .readOnly = true,
                  .multiLine = true});
}

void showWhatsNewPage(wux_raw& window)
{
    const CAppState& state = stateOf(window);
    const wux::Page page{window, L"What's New"};
    buildOnce(
        page, [](wux_raw&, int, void*) {}, {icon::whatsNew, Tint::theme, L"What's new in this build of Trelna"},
        [&] { addBuildNotes(page, contentArea(page), buildHistory(state, state.lastVersion)); });
    noteNewsSeen(state);
    page.show();
}
