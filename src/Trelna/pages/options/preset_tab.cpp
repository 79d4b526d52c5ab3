#include "Trelna/pages/options/preset_tab.h"

#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/options/options_page.h"
#include "Trelna/tables/preset_lists.h"
#include "platform/system/text.h"

#include <algorithm>

namespace options {

struct PresetTab::Kind {
    int firstId;
    std::wstring tab;
    std::wstring noun;
    std::wstring heading;
    std::wstring cue;
    int limit;
    std::wstring addTooltip;

    decltype(&CComments::checkCommentListExists) probe;
    decltype(&CComments::readCommentList) read;
    decltype(&CComments::storeCommentListOnce) storeOnce;
    decltype(&CComments::addToCommentList) add;
    decltype(&CComments::deleteFromCommentList) remove;
};

PresetTab PresetTab::comments(wux_raw& window)
{
    static const Kind kind{.firstId = commentIds,
                           .tab = L"Marks",
                           .noun = L"Comment",
                           .heading = L"Preset Comments",
                           .cue = L"e.g. Well done!",
                           .limit = CAppState::commentMaxLength,
                           .addTooltip = L"Add to the list of preset comments",
                           .probe = CComments::checkCommentListExists,
                           .read = CComments::readCommentList,
                           .storeOnce = CComments::storeCommentListOnce,
                           .add = CComments::addToCommentList,
                           .remove = CComments::deleteFromCommentList};
    return {window, kind};
}

PresetTab PresetTab::reasons(wux_raw& window)
{
    static const Kind kind{.firstId = reasonIds,
                           .tab = L"Register",
                           .noun = L"Reason",
                           .heading = L"Preset Student Absence Reasons",
                           .cue = L"e.g. Sick",
                           .limit = CAppState::absenceReasonMaxLength,
                           .addTooltip = L"Add to the list of preset absence reasons",
                           .probe = CReason::probeReasons,
                           .read = CReason::readReasons,
                           .storeOnce = CReason::storeReasonsOnce,
                           .add = CReason::addReason,
                           .remove = CReason::deleteReasons};
    return {window, kind};
}

PresetTab::PresetTab(wux_raw& window, const Kind& kind)
    : page{pageOf(window)}, kind{kind}, schoolId{stateOf(window).schoolId}
{
}

int PresetTab::id(Control control) const
{
    return kind.firstId + control;
}

std::optional<PresetTab::Texts> PresetTab::readOrCreate() const
{
    const Action action{page, L"Reading " + kind.noun + L"s Failed"};
    Presence presence{};
    std::wstring error;
    if (!kind.probe(schoolId, presence, error))
        return action.refuse(error);

    // Another user who opens the list at the same moment may store it first: then theirs is read.
    Texts texts;
    if ((presence == Presence::present && !kind.read(schoolId, texts, error)) ||
        (presence == Presence::absent && !kind.storeOnce(schoolId, texts, error)))
        action.fail(error);
    return texts;
}

void PresetTab::addControls(wux::Rect area) const
{
    std::vector<wux::contextMenuItem> menu;
    if (mayChangeSharedLists(page.window()))
        menu = {{id(deleteItem), L"Delete " + kind.noun, icon::menuDelete}};

    page.addTab(kind.tab, kind.tab + L" settings");
    addSharedList(page, area.withWidth(520),
                  {.heading = kind.heading,
                   .edit = {.id = id(edit), .cue = kind.cue, .limit = kind.limit},
                   .addId = id(addButton),
                   .addTooltip = kind.addTooltip,
                   .progressId = id(progressBar),
                   .listId = id(list),
                   .column = kind.noun,
                   .menu = menu,
                   .note = L"These pre-set " + toLower(kind.noun) + L"s are visible to all users"});
}

void PresetTab::fill(const Texts& texts) const
{
    fillSharedList(page, id(list), texts);
}

void PresetTab::handle(int command) const
{
    switch (command - kind.firstId) {
    case edit: return showCharsLeft(page, id(edit));
    case addButton: return addText();
    case deleteItem: return deleteTexts();
    }
}

void PresetTab::addText() const
{
    const Action action{page, L"Adding " + kind.noun + L" Failed"};
    const std::wstring text = page.editText(id(edit));
    if (text.empty())
        return action.fail(L"Please enter a " + toLower(kind.noun));

    // Added to the list as it is stored, so that what others added or deleted since it was shown stays.
    const ProgressBar progress{page, id(progressBar)};
    const ResentSave save{page.window(), L"Preset " + kind.noun + L"s", {text}};
    Texts texts;
    bool added = false;
    const auto add = [&](Sending, std::wstring& error) {
        return kind.add(schoolId, text, added, texts, progress, error);
    };
    if (std::wstring error; !save.run(add, error))
        return action.fail(error);
    fill(texts);
    setCountedText(page, id(edit), {});
    // The text that an add sent again finds in the list is the one that its first try stored.
    action.check(added || save.sending() == Sending::again, L"The " + toLower(kind.noun) + L" is already in the list");
}

void PresetTab::deleteTexts() const
{
    const Action action{page, L"Deleting " + kind.noun + L"s Failed"};
    const Texts selected = page.selectedKeys(id(list));
    if (!confirmDeletion(page.window(), L"Delete " + kind.noun + L"s", toLower(kind.noun), selected.size()))
        return;

    const ProgressBar progress{page, id(progressBar)};
    Texts texts;
    if (std::wstring error; !kind.remove(schoolId, selected, texts, progress, error))
        return action.fail(error);
    fill(texts);
}

} // namespace options
