/*
 * Plans four weeks of Mathematics through the tables, visits the plan in the window and prints it.
 * The template is stored first, because the cover and the entries name it and the entries fill in
 * its fields. In the window the cover is picked as Week 0 and the entries by their week. The
 * printing reads the cover and the entries back from the tables instead of using the objects that
 * were inserted.
 */
#include "Trelna/reports/documents/scheme_of_work/scheme_documents.h"
#include "Trelna/tables/terms.h"
#include "platform/system/text.h"
#include "tour.h"

namespace {

// One RTF document in three paragraphs: a line with bold and italic words, then two bulleted
// items. The raw strings are joined into one, so the braces have to balance over all three lines,
// not within each.
const std::string rtf = R"({\rtf1{\fonttbl{\f0 Calibri;}}\fs20{\b Fractions} with {\i equal} parts\par )"
                        R"({\pntext\'95\tab}{\*\pn\pnlvlblt{\pntxtb\'95}}Halves\par )"
                        R"({\pntext\'95\tab}{\*\pn\pnlvlblt{\pntxtb\'95}}Quarters\par})";

/// So long that its row goes on over the next page.
std::string longPlan()
{
    std::string plan = R"({\rtf1{\fonttbl{\f0 Calibri;}}\fs20 )";
    // The space after the par control word ends it; without one, the Step that follows would be
    // read as part of the word.
    for (int step = 1; step <= 70; ++step)
        plan += "Step " + std::to_string(step) + ": pupils work through the exercise in pairs\\par ";
    return plan + "}";
}

/// A template, a cover and a few weeks of the first class's Mathematics.
void planMathematics(Tour& tour)
{
    std::wstring error;
    CTerm::term term;
    require(CSchemeOfWorkTemplate::insertSchemeOfWorkTemplate(
                L"Weekly Plan",
                {L"",
                 L"The week's plan",
                 L"Plan",
                 L"",
                 {{L"Topic", L"What is taught"}, {L"Objectives", L"What pupils can do"}, {L"Activities", L"How"}}},
                error) &&
                CTerm::readTerm(tour.school.termIDs.front(), term, error),
            error);
    // Holds what the cover and the weekly entries have in common, so that they agree on term,
    // class, course and template.
    SchemeItem scheme;
    scheme.year = tour.school.year;
    scheme.termID = term.termID;
    scheme.classID = tour.school.classIDs.front();
    scheme.courseID = L"MATH";
    scheme.templateID = L"Weekly Plan";
    scheme.createdBy = scheme.modifiedBy = L"admin";
    scheme.dateCreated = scheme.dateModified = currentTimeStampText();

    CSchemeOfWorkCover::schemeOfWorkCover cover;
    // Assigns only the SchemeItem part, leaving the cover's own fields as they are; the entries
    // below are filled in the same way.
    static_cast<SchemeItem&>(cover) = scheme;
    cover.data = {L"RTF", rtf};
    require(CSchemeOfWorkCover::insertSchemeOfWorkCover(cover, {}, error), error);
    for (int week = 1; week <= 4; ++week) {
        CSchemeOfWorkEntry::weekEntry entry;
        static_cast<SchemeItem&>(entry) = scheme;
        // Week 3 runs from 14 to 18 days after the term starts, so an entry spans five days and
        // leaves two free before the next.
        entry.startDate = dateToText(addDays(storedDate(term.termStart), 7 * (week - 1)));
        entry.endDate = dateToText(addDays(storedDate(term.termStart), 7 * (week - 1) + 4));
        entry.weekNumber = L"Week " + std::to_wstring(week);
        // These names, and Activities below, have to match the fields of the Weekly Plan template.
        for (const auto& name : {L"Topic", L"Objectives"})
            entry.entryData.push_back({name, L"", {L"RTF", rtf}});
        // Only week 4 gets the long text, so the other entries stay short in print.
        entry.entryData.push_back({L"Activities", L"", {L"RTF", week == 4 ? longPlan() : rtf}});
        require(CSchemeOfWorkEntry::insertSchemeOfWorkEntry(entry, {}, error), error);
    }
}

const Tour::Family schemes{[](Tour& tour) {
    WindowDriver& user = tour.user;
    planMathematics(tour);
    const auto back = [&]() -> WindowDriver& { return user.click("Go to previous page"); };

    user.click("Instructors").click("Scheme of Work");
    user.choose("Year", toNarrow(tour.school.year)).choose("Term", toNarrow(tour.school.termIDs.front()));
    user.choose("Class", toNarrow(tour.school.classIDs.front())).choose("Course", "Mathematics (MATH)");
    user.select("Week 0");
    tour.stop("cover");

    user.select("Week 2").doubleClick("Week 2").doubleClick("Topic");
    tour.stop("entry");

    user.click("Click to add a new entry").choose("Template", "Weekly Plan");
    tour.stop("wizard");

    user.click("Next");
    user.click("Objectives");
    tour.stop("new-entry");

    // Two steps back, as the new entry was reached through the wizard.
    back();
    back().select("Week 0").click("Click to edit the selected entry");
    tour.stop("edit-cover");

    back().select("Week 3").click("Click to edit the selected entry");
    tour.stop("edit-entry");

    std::wstring error;
    std::vector<CSchemeOfWorkCover::schemeOfWorkCover> covers;
    std::vector<CSchemeOfWorkEntry::weekEntry> entries;
    require(CSchemeOfWorkCover::readSchemeOfWorkCoverList(tour.school.termIDs.front(), tour.school.classIDs.front(),
                                                          L"MATH", covers, error) &&
                CSchemeOfWorkEntry::readSchemeOfWorkEntryList(tour.school.termIDs.front(), tour.school.classIDs.front(),
                                                              L"MATH", entries, error),
            error);
    // Printed from the stored cover, of which there has to be at least one for front to be valid.
    tour.stopAtDocument("printed-cover", [&](const auto& file) {
        require(printSchemeCover(Printer::toPdfFile(file), covers.front(), error), error);
    });
    // The entries are turned into their printed form first, and all the weeks then go into a
    // single document.
    std::vector<PrintedEntry> printed;
    for (const auto& entry : entries)
        printed.push_back(printedEntryOf(entry));
    tour.stopAtDocument("printed-entries", [&](const auto& file) {
        require(printSchemeEntries(Printer::toPdfFile(file), printed, error), error);
    });
}};

} // namespace
