#include "Trelna/pages/marks/offline_marks.h"

#include "Trelna/core/connection.h"
#include "Trelna/pages/common/mark_rules.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/marks/course_marks.h"
#include "Trelna/pages/marks/mark_template.h"
#include "Trelna/pages/marks/marks_tab.h"
#include "platform/system/failure.h"
#include "platform/system/text.h"
#include "platform/tovpub/csv.h"

#include <algorithm>
#include <set>

namespace {

wux::opensavefileParams csvDialog(const std::wstring& title)
{
    return {CAppState::appName + L" - " + title, {{L"csv", L"Comma Delimited"}}};
}

/// With the students in the order in which the list shows them, and the course's papers as what the marks are stored
/// under.
std::optional<MarkTemplate> readTemplate(const MarksTab& tab, const Action& action, Parent& papers)
{
    const auto choice = tab.chooser.require(action);
    if (!choice)
        return std::nullopt;
    CCourse::course course;
    if (std::wstring error; !CCourse::readCourseAsParent(textInParentheses(choice->courseText), course, papers, error))
        return action.refuse(error);
    MarkTemplate sheet{*choice, unmarkedPapersOf(course)};
    for (const auto& row : tab.page.rows(marksId::list))
        sheet.students.push_back({row.text(numberColumn.caption), studentOf(row)});
    return sheet;
}

std::wstring importSummary(std::size_t inFile, std::size_t imported)
{
    if (imported == 0)
        return inFile == 0 ? L"No marks to import" : L"Marks already exist for current list";
    return counted(imported, L"mark has", L"marks have") +
           L" been imported successfully! Comments, however, need to be added manually.";
}

/// Of the students whose marks another user stored while the file was imported: those marks stay as stored.
std::wstring leftText(const MarkTemplate& sheet, const std::vector<std::wstring>& studentIDs)
{
    std::vector<std::wstring> names;
    for (const auto& studentID : studentIDs) {
        const auto found =
            std::ranges::find(sheet.students, studentID, [](const auto& line) { return line.student.studentID; });
        names.push_back(found == sheet.students.end() ? studentID : studentLabel(found->student));
    }
    const bool one = names.size() == 1;
    return (one ? L"The mark of " : L"The marks of ") + join(names, L", ") +
           (one ? L" was stored by another user meanwhile, and is left as they stored it."
                : L" were stored by another user meanwhile, and are left as they stored them.");
}

/// What the marks of the file are stored under, as New Marks stores a mark: an Instructor's clearance, the course's
/// papers as the template has them, and the class's courses while each student of the file takes the course.
bool readImportRules(wux_raw& window, const ClassChoice& choice, const std::vector<CMarks::mark>& marks,
                     const Parent& papers, Parents& besides, std::wstring& error)
{
    std::optional<Parent> clearance;
    Parent courses;
    CClass::classInfo record;
    if (!readMarkClearance(stateOf(window), choice.classID, choice.courseText, clearance, error) ||
        !CClass::readCoursesAsParent(choice.classID, courses, error) ||
        !CClass::readClass(choice.classID, record, error))
        return false;
    for (const auto& mark : marks)
        if (!takesCourse(record, choice.courseText, mark.StudentID))
            return fail(error, L"The student " + mark.StudentID +
                                   L" is not enrolled to the selected course. Nothing is imported: please leave out "
                                   L"the marks of that student.");
    besides.clear();
    if (clearance)
        besides.push_back(*clearance);
    besides.insert(besides.end(), {papers, courses});
    return true;
}

/// What an import sends, by which it knows itself sent again.
std::vector<std::wstring> sentOf(const std::vector<CMarks::mark>& marks)
{
    std::vector<std::wstring> sent;
    for (const auto& mark : marks) {
        sent.push_back(mark.MarkID);
        for (const auto& paper : mark.course.papers)
            sent.insert(sent.end(), {paper.name, paper.mark});
    }
    return sent;
}

/// After an import sent again, whose first try got no reply: the marks that are stored as the file has them are those
/// that the first try stored, so they count as imported, and not as another user's.
void countOwnMarks(const ClassChoice& choice, const std::vector<CMarks::mark>& marks, std::size_t& imported,
                   std::vector<std::wstring>& storedMeanwhile)
{
    std::vector<CMarks::mark> stored;
    if (std::wstring ignored;
        !CMarks::readMarksOfTerm(choice.termID, {choice.classID}, stored, ignored, choice.courseText))
        return;
    const auto asSent = [](const CMarks::mark& found, const CMarks::mark& sent) {
        return std::ranges::all_of(sent.course.papers, [&](const MarkedPaper& paper) {
            const auto same = std::ranges::find(found.course.papers, paper.name, &MarkedPaper::name);
            return same != found.course.papers.end() && toDouble(same->mark) == toDouble(paper.mark);
        });
    };
    std::set<std::wstring> own;
    for (const auto& mark : marks)
        if (const auto found = std::ranges::find(stored, mark.StudentID, &CMarks::mark::StudentID);
            found != stored.end() && !own.contains(mark.StudentID) && asSent(*found, mark))
            own.insert(mark.StudentID);
    std::erase_if(storedMeanwhile, [&](const std::wstring& studentID) { return own.contains(studentID); });
    imported = std::max(imported, own.size());
}

/// What the import tells where another user changed what its marks are stored under meanwhile.
std::wstring importRefusal(const ClassChoice& choice, const Parents& besides, const std::wstring& error)
{
    const auto isGone = [&](const Parent& parent) { return error == parent.gone; };
    if (besides.size() < 2 || !std::ranges::any_of(besides.end() - 2, besides.end(), isGone))
        return error;
    if (isGone(besides.back()))
        return L"The Courses of the Class " + choice.classID +
               L" were changed by another user meanwhile. Nothing is imported: please look at who takes the course, "
               L"and import the file again.";
    return L"The Papers of the Course " + choice.courseText +
           L" were changed by another user meanwhile. Nothing is imported: please export the template again, and "
           L"capture the marks in it.";
}

} // namespace

void exportMarkTemplate(wux_raw& window)
{
    const MarksTab tab{window};
    const Action action = tab.begin(L"Exporting Template Failed");
    Parent papers;
    const auto sheet = readTemplate(tab, action, papers);
    if (!sheet)
        return;
    const ClassChoice& choice = sheet->choice;
    CClass::classInfo record;
    if (std::wstring error; !CClass::readClassForTerm(choice.classID, choice.termID, record, error))
        return action.fail(error);

    const auto file =
        window.saveFile(csvDialog(L"Export Template"),
                        join({choice.termID, record.stream, record.className, choice.courseText, L"Marks"}, L" "));
    if (file.empty())
        return;
    if (std::string error; !tovpub::csv::write(file, templateLines(*sheet), error))
        return action.fail(toWide(error));
    notifySuccess(window, {L"Mark Template Saved", L"Template for capturing marks offline was saved successfully!"});
}

void importMarks(wux_raw& window)
{
    const MarksTab tab{window};
    const Action action = tab.begin(L"Importing Marks Failed");
    Parent papers;
    const auto sheet = readTemplate(tab, action, papers);
    if (!sheet)
        return;
    const auto file = window.openFile(csvDialog(L"Import Marks"));
    if (file.empty() ||
        !confirm(window, {L"Import Marks", L"Are you sure you would like to import marks from the selected file?"}))
        return;

    std::vector<std::string> lines;
    if (std::string error; !tovpub::csv::read(file, lines, error))
        return action.fail(toWide(error));
    std::vector<CMarks::mark> marks;
    std::wstring author, error;
    std::size_t imported = 0;
    std::vector<std::wstring> storedMeanwhile;
    Parents besides;
    const auto insert = [&](const Progress& progress) {
        return insertMissingMarks(sheet->choice, marks, author, progress, imported, storedMeanwhile, error, besides);
    };
    if (!parseTemplate(lines, *sheet, marks, error) || !readAuthor(stateOf(window), author, error) ||
        !readImportRules(window, sheet->choice, marks, papers, besides, error))
        return action.fail(error);
    // What another user did meanwhile shows in the list, read again, whether the marks were stored or not.
    const ResentSave resent{window, L"Import Marks", sentOf(marks)};
    if (!resent.run([&](Sending, std::wstring&) { return tab.students.runWithProgress(insert); }, error)) {
        // A server that did not answer would not answer the read either.
        if (!isUnansweredFailure(error))
            tab.readAgain();
        return action.fail(importRefusal(sheet->choice, besides, error));
    }
    if (resent.sending() == Sending::again)
        countOwnMarks(sheet->choice, marks, imported, storedMeanwhile);
    const std::wstring summary = importSummary(marks.size(), imported);
    const Message done{L"Marks Imported",
                       storedMeanwhile.empty() ? summary : summary + L"\n\n" + leftText(*sheet, storedMeanwhile)};
    // Stored: the user is told so, also where the list cannot be read again after it.
    if (std::wstring unread; !tab.refresh(sheet->choice, MarksTab::Several::ignore, unread))
        return showSavedNotShown(window, done, unread);
    if (storedMeanwhile.empty())
        return notifySuccess(window, done);
    showSuccess(window, done);
}
