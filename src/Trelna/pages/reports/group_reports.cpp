/*
 * Runs one page class for both class and stream term reports, with the level deciding titles, icon
 * and which lists are read. Opening builds the form, and later commands reach handle through the
 * stored callback. A refresh or a new year lists the choices again; Generate checks the choice,
 * collects the figures and opens the group view on them.
 */
#include "Trelna/pages/reports/group_reports.h"

#include "Trelna/pages/reports/group_view.h"

namespace {

namespace id {
enum : int { refresh = 10068, year, term, group, generate, progress };
}

/// "Class Term Reports" or "Stream Term Reports": the choice of a term and of whom the report is on.
class GroupReportsPage {
public:
    GroupReportsPage(wux_raw& window, ReportTable::Level level)
        : level{level}, page{window, levelName(level) + L" Term Reports"}, chooser{groupChooser(page, ofStream(),
                                                                                                id::year, id::term,
                                                                                                id::group)}
    {
    }

    void open() const;
    void handle(int command) const;

private:
    bool ofStream() const { return level == ReportTable::Level::streamLevel; }
    void listYear() const;
    void generate() const;

    // Members are initialised in this order, and chooser's initialiser uses both others:
    // ofStream() reads level, and groupChooser takes page. Moving chooser up would make it read
    // members not yet set.
    ReportTable::Level level;
    wux::Page page;
    ClassChooser chooser;
};

// The progress bar is left out of this list, as it is no control that the user operates.
const std::vector<int> busyControls{id::refresh, id::year, id::term, id::group, id::generate, backId};

void GroupReportsPage::open() const
{
    const std::wstring purpose = ofStream() ? L"Generate stream term report" : L"Generate class term report";
    const PageHeader header{ofStream() ? icon::streams : icon::classes, Tint::termReports, purpose + L"s", id::refresh};
    // The callback captures a copy of the object, because the openers below call open() on a
    // temporary that is gone when their statement ends. Capturing this would leave a dangling
    // pointer.
    buildOnce(
        page, [self = *this](wux_raw&, int command, void*) { self.handle(command); }, header,
        [&] {
            Form form{page};
            chooser.add(form);
            form.addSubmit({.id = id::generate, .caption = L"Generate", .tooltip = purpose}, id::progress);
        });
    const Action action{page, L"Reading School Information Failed"};
    // Streams are read on each opening, not just when the page is built. The class page skips the
    // read, and a failure returns before the page is shown.
    if (std::wstring error; ofStream() && !chooser.listStreams(error))
        return action.fail(error);
    page.show();
}

void GroupReportsPage::handle(int command) const
{
    // Choosing a term or a group needs no work at once, so those ids fall through; generate reads
    // them later.
    switch (command) {
    case id::refresh:
    case id::year: return listYear();
    case id::generate: return generate();
    }
}

void GroupReportsPage::listYear() const
{
    const std::wstring classesFailed = L"Reading Classes Failed";
    const Action action{page, L"Reading Terms Failed", busyControls};
    // The listing stands first in the condition because both pages need it. With ofStream() tested
    // first, the stream page would never list its year.
    if (chooser.listYear(action, ClassChooser::Offer::all, classesFailed) == 0u && !ofStream())
        showError(page.window(), {classesFailed, L"There doesn't seem to be any classes in the selected year within "
                                                 L"which you're a class instructor"});
}

void GroupReportsPage::generate() const
{
    const Action action{page, L"Generating " + levelName(level) + L" Report Failed", busyControls};
    // Each step runs only if the one before gave a value, so the view never opens on a missing
    // result.
    if (const auto choice = chooser.requireFromTerm(action))
        if (const auto result = collectGroup(action, id::progress, *choice))
            openGroupView(page.window(), *result);
}

} // namespace

void openClassTermReports(wux_raw& window)
{
    GroupReportsPage{window, ReportTable::Level::classLevel}.open();
}

void openStreamTermReports(wux_raw& window)
{
    GroupReportsPage{window, ReportTable::Level::streamLevel}.open();
}
