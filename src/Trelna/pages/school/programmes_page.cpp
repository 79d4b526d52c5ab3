/*
 * Gives the shared catalogue page what is particular to programmes: the fields to show, the
 * entries of a school record, and the calls that add, change and delete one. The base class drives
 * the work through the private overrides, which turn its general Entry into arguments for CSchool.
 * The page is built anew for each command, so its own members carry nothing from one command to
 * the next.
 */
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/school/catalogue_page.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/students.h"

namespace {

class ProgrammesPage final : public CataloguePage {
public:
    explicit ProgrammesPage(wux_raw& window) : CataloguePage{window, programmes} {}

private:
    // Static because it goes to the base class constructor, which runs before any ordinary member
    // of this class exists.
    static inline const Kind programmes{
        .noun = L"Programme",
        .procedure = programmesPage,
        .openCommand = entry::programmes.command,
        .icon = icon::programmes,
        .description = L"Integrated courses of academic study",
        .editDescription = L"Edit a School Programme",
        .fields = {
            {L"Programme name", &Entry::name, 190, L"e.g. O-Level", L"Please enter a Programme Name"},
            {L"Programme ID", &Entry::id, 190, L"e.g. GCE-OLEVEL-ZIMSEC", L"Please enter a unique Programme ID"}}};

    std::vector<Entry> entriesOf(const CSchool::school& school) const override
    {
        std::vector<Entry> entries;
        for (const auto& programme : school.programmes)
            entries.push_back({programme.name, programme.id, programme.gradingScheme});
        return entries;
    }

    bool insert(const Entry& programme, Sending sending, std::wstring& error) const override
    {
        return CSchool::addProgramme(programme.name, programme.id, programme.gradingScheme, error,
                                     CSchool::Scheme::mustExist, sending);
    }

    // Passes the grading scheme the entry was opened with beside the new one. The opened one also
    // goes by address, so the call can change it for a later attempt.
    bool update(Entry& opened, const Entry& programme, std::wstring& error) const override
    {
        return CSchool::updateProgramme(programme.name, programme.id, opened.gradingScheme, programme.gradingScheme,
                                        error, CSchool::Scheme::mustExist, &opened.gradingScheme);
    }

    // Gives true only if the call succeeds and both counts are zero. One linked class with no
    // students is enough to refuse. Without explain, a refusal leaves error as it was, so false
    // alone does not mean there is a message.
    bool deleteUnused(const Entry& programme, bool explain, std::wstring& error) const override
    {
        // Checked as it is deleted, so that no class or student can take it meanwhile.
        const std::wstring reference = nameWithId(programme.name, programme.id);
        std::vector<int> counts;
        if (!CSchool::deleteUnusedProgramme(
                reference, {CClass::classesOfProgramme(reference), CStudent::studentsInProgramme(reference)}, counts,
                error))
            return false;
        // The counts stand in the order of the queries above, classes before students, and must be
        // reordered with them.
        const int classes = counts.at(0);
        const int students = counts.at(1);
        if (classes == 0 && students == 0)
            return true;
        if (explain)
            error = L"The Programme is currently linked to " + counted(classes, L"Class", L"Classes") + L" and has " +
                    counted(students, L"Student") + L" enrolled";
        return false;
    }
};

} // namespace

void programmesPage(wux_raw& window, int command, void* data)
{
    ProgrammesPage{window}.handle(command, data);
}
