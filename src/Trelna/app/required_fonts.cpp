/*
 * Builds the list of font warnings in two passes. The first asks the caller's predicate about the
 * files behind three fixed names; the second asks about the typefaces that the state's two font
 * names resolve to. An empty list means that both passes found their files.
 */
#include "Trelna/app/required_fonts.h"

#include "Trelna/pages/common/app_state.h"
#include "platform/system/files.h"
#include "platform/system/fonts.h"
#include "platform/system/text.h"

std::vector<std::wstring> fontWarnings(const std::function<bool(const std::filesystem::path& file)>& isInstalled)
{
    std::vector<std::wstring> warnings;
    for (const auto* name : {L"Calibri", L"Calibri Light", L"Quorin Dingbats"}) {
        if (const auto file = findTypeface(name)->file(); !isInstalled(file)) {
            warnings.push_back(L"Some required fonts could not be loaded.\nReinstall the application to restore the "
                               L"fonts.\n\nDetails: Font file '" +
                               pathText(file) + L"' could not be loaded");
            // The first failure ends this pass, as its text already asks for a reinstallation.
            break;
        }
    }
    // By the name of the font that stands in, which is the one to install.
    for (const auto& name : {CAppState::fontName, CAppState::lightFontName})
        if (const Typeface& typeface = *findTypeface(name); !isInstalled(typeface.file()))
            warnings.push_back(L"A required font, " + toWide(typeface.family) + (typeface.light ? L" Light" : L"") +
                               L", is not installed.");
    return warnings;
}
