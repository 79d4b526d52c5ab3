// Whether listing a course's scheme of work takes more requests as it grows, and how printing its entries grows.

#include "Trelna/reports/documents/scheme_of_work/scheme_documents.h"
#include "Trelna/tables/terms.h"
#include "local_client/local_client.h"
#include "measure/measure.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "sample_school/sample_school.h"

namespace {

// A small school suffices, as the entries are what grows here.
const SampleSchoolOptions options{.students = 12, .studentsPerClass = 6, .termsWithMarks = 0};

/// A week's plan of a few paragraphs in each of three fields.
std::string plan(int week)
{
    // The raw string ends after "Week ", and the next piece closes the bold group: week 3 gives
    // {\b Week 3}\par. The document's own group stays open until the last brace below.
    std::string rtf = R"({\rtf1{\fonttbl{\f0 Calibri;}}\fs20{\b Week )" + std::to_string(week) + "}\\par ";
    for (int line = 0; line < 6; ++line)
        rtf += "Pupils practise the week's work in pairs and then alone\\par ";
    return rtf + "}";
}

/// So many weeks of the first class's Mathematics, and their IDs.
std::vector<std::wstring> planWeeks(const SampleSchool& school, int weeks)
{
    // Expects a school without this template: both callers pass one just filled, and call once.
    std::wstring error;
    require(
        CSchemeOfWorkTemplate::insertSchemeOfWorkTemplate(
            L"Weekly Plan", {L"", L"", L"", L"", {{L"Topic", L""}, {L"Objectives", L""}, {L"Activities", L""}}}, error),
        error);
    std::vector<std::wstring> entryIDs;
    // Weeks count from 1 and may run past a real term's length, as with the 200 that main asks
    // for.
    for (int week = 1; week <= weeks; ++week) {
        CSchemeOfWorkEntry::weekEntry entry;
        entry.year = school.year;
        entry.termID = school.termIDs.front();
        entry.classID = school.classIDs.front();
        entry.courseID = L"MATH";
        entry.templateID = L"Weekly Plan";
        entry.weekNumber = L"Week " + std::to_wstring(week);
        // The names must be those of the template's three fields above.
        for (const auto& name : {L"Topic", L"Objectives", L"Activities"})
            entry.entryData.push_back({name, L"", {L"RTF", plan(week)}});
        require(CSchemeOfWorkEntry::insertSchemeOfWorkEntry(entry, {}, error), error);
        // The ID is not set here, so it can be taken only after the insert has given the entry
        // one.
        entryIDs.push_back(entry.entryID);
    }
    return entryIDs;
}

// Starts a server and a school of its own for each size, so the entries of one run do not add to
// the next.
double requestsToList(int weeks)
{
    const LocalServer server;
    server.connectClient();
    const SampleSchool school = fillSampleSchool(options);
    planWeeks(school, weeks);
    LocalClient client{server};
    WindowDriver& user = client.signIn(SampleSchool::administrator, options.password);
    user.click("Instructors").click("Scheme of Work").choose("Year", toNarrow(school.year));
    user.choose("Term", toNarrow(school.termIDs.front())).choose("Class", toNarrow(school.classIDs.front()));

    const auto before = requestCount();
    // Counts listing the course's entries and opening one of them. Week 7 must exist, so weeks may
    // not be below 7.
    user.choose("Course", "Mathematics (MATH)").select("Week 7");
    const auto requests = requestCount() - before;
    // Checked after the count is taken. Without it, a list cut short would pass for a cheap one.
    require(std::ssize(user.column("Entry ID")) == weeks && user.shows("Topic"), L"The entries were not all listed");
    return static_cast<double>(requests);
}

double printGrowth()
{
    const LocalServer server;
    server.connectClient();
    const SampleSchool school = fillSampleSchool(options);
    // Both sizes print from these entries: the small one takes the first 12, so count may not
    // exceed 120.
    const auto entryIDs = planWeeks(school, 120);
    const TempFolder folder{L"SchemeBench_"};
    const auto print = [&](std::size_t count) {
        std::wstring error;
        std::vector<CSchemeOfWorkEntry::weekEntry> entries;
        // Reading the entries is part of the time, along with laying them out and writing the PDF.
        require(
            CSchemeOfWorkEntry::readSchemeOfWorkEntries({entryIDs.begin(), entryIDs.begin() + count}, entries, error),
            error);
        std::vector<PrintedEntry> printed;
        for (const auto& entry : entries)
            printed.push_back(printedEntryOf(entry));
        require(printSchemeEntries(Printer::toPdfFile(folder.path() / "entries.pdf"), printed, error), error);
    };
    // Ten times the entries: a cost in step with them gives about 10, and fixed costs bring it
    // lower.
    return medianRatio(
        3, [&] { print(120); }, [&] { print(12); });
}

} // namespace

int main()
{
    // A list that takes one request for each entry would report 180 here, and one read in a single
    // request 0.
    const double few = requestsToList(20);
    report("scheme_list_extra_requests", requestsToList(200) - few);
    report("scheme_print_growth", printGrowth());
}
