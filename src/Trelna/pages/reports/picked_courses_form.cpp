/*
 * Lets the user choose a term, a stream or a class, and the courses over which its students are
 * ranked. One form serves both pages, and what differs between them comes from a
 * `PickedCoursesKind`. A new year reloads the choices below it, and a new group or a flip of the
 * toggle reloads the courses. Generating checks the choice, collects the result over the selected
 * courses and opens the report on it.
 */
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/reports/group_reports.h"
#include "Trelna/pages/reports/picked_courses_report.h"
#include "Trelna/tables/courses.h"

namespace {

namespace id {
enum : int { refresh = 10326, year, term, group, studentCourses, courses, generate, progress };
}

using Texts = std::vector<std::wstring>;

constexpr PickedCoursesKind streaming{.name = L"Streaming",
                                      .icon = icon::streamingReport,
                                      .tint = Tint::streamingReport,
                                      .formDescription = L"Generate report for use in Streaming",
                                      .reportDescription = L"Report for use in Streaming",
                                      .ofStream = true};

constexpr PickedCoursesKind classSchedule{.name = L"Class Schedule",
                                          .icon = icon::classScheduleReport,
                                          .tint = Tint::classScheduleReport,
                                          .formDescription = L"Generate report for use in a Class Schedule Report",
                                          .reportDescription = L"Report for use in a Class Schedule",
                                          .ofStream = false};

const std::vector<int> busyControls{id::refresh,        id::year,     id::term, id::group,
                                    id::studentCourses, id::generate, backId};

/// "Streaming" or "Class Schedule": the choice of a term, of a stream or a class, and of its courses that count.
class PickedCoursesForm {
public:
    PickedCoursesForm(wux_raw& window, const PickedCoursesKind& kind)
        : kind{kind}, page{window, kind.name}, chooser{groupChooser(page, kind.ofStream, id::year, id::term, id::group)}
    {
    }

    void open() const;

private:
    void addControls() const;
    void handle(int command) const;
    void listYear() const;
    void listCourses() const;
    bool readCourses(const ClassChoice& choice, Texts& courseTexts, std::wstring& error) const;
    void generate() const;

    // Only a reference, also in the copy that the page's procedure keeps, so the kind must outlive
    // the page. The two constants above do. The order of these members matters: the page is made
    // from the kind, and the chooser from both.
    const PickedCoursesKind& kind;
    wux::Page page;
    ClassChooser chooser;
};

void PickedCoursesForm::open() const
{
    // The procedure keeps a copy of the form, because the form itself is a temporary that is gone
    // as soon as `open` returns.
    buildOnce(
        page, [self = *this](wux_raw&, int command, void*) { self.handle(command); },
        {kind.icon, kind.tint, kind.formDescription, id::refresh}, [&] { addControls(); });
    const Action action{page, L"Reading School Information Failed"};
    // Clears what an earlier opening left behind. This has to come before the streams are listed,
    // or it would empty the box again.
    page.repopulateCombo(id::group, {});
    page.setRows(id::courses, {});
    // Only the stream page reads its groups here; the classes depend on the year and are read in
    // `listYear`. On failure the page is not shown.
    if (std::wstring error; kind.ofStream && !chooser.listStreams(error))
        return action.fail(error);
    page.show();
}

void PickedCoursesForm::addControls() const
{
    Form form{page};
    chooser.add(form);
    form.addToggle({}, {.id = id::studentCourses,
                        .onCaption = L"Student Courses Included",
                        .offCaption = L"Student Courses NOT Included",
                        .tooltip = L"Select whether to include Student Courses in the Streaming process"});

    const wux::Rect area = contentArea(page);
    // A second form beside the first: it starts two margins right of it and runs to the right edge
    // of the content.
    Form side{page, {form.remainder().right + 2 * margin, area.top, area.right, area.bottom}};
    // The key column makes the selection in `generate` come back as course IDs. The rows from
    // `listCourses` hold just the name and the ID, in this order, without a text for the number
    // column.
    page.addListview(
        {.id = id::courses,
         .rect = side.row(L"Courses (Hold down Ctrl to pick)", id::courses, area.height() - Form::labelHeight),
         .resize = wux::resize::fill,
         .columns = {numberColumn, {L"Course Name", 260}, {L"Course ID", 110}},
         .keyColumn = L"Course ID"});

    form.addSubmit({.id = id::generate, .caption = L"Generate", .tooltip = L"Generate " + page.name() + L" report"},
                   id::progress);
}

void PickedCoursesForm::handle(int command) const
{
    switch (command) {
    case id::refresh:
    case id::year: return listYear();
    case id::group:
    case id::studentCourses: return listCourses();
    case id::generate: return generate();
    }
}

void PickedCoursesForm::listYear() const
{
    const Action action{page, L"Reading Terms Failed", busyControls};
    // The courses listed so far belong to a class of the earlier choice, so the class page drops
    // them before it reads the new year. They stay dropped if that read fails.
    if (!kind.ofStream)
        page.setRows(id::courses, {});
    chooser.listYear(action, ClassChooser::Offer::all, L"Reading Classes Failed");
}

// Both ways give each course as one text with its ID in parentheses, which `listCourses` takes
// apart. A stream's courses are read by year and stream, with the toggle as part of the request. A
// class's come from its record for the term, and the toggle then decides which of the record's
// courses count.
bool PickedCoursesForm::readCourses(const ClassChoice& choice, Texts& courseTexts, std::wstring& error) const
{
    const bool withStudentCourses = page.toggle(id::studentCourses);
    if (kind.ofStream)
        return CCourse::readCourseIdsOfStream(choice.year, choice.stream, withStudentCourses, courseTexts, error);
    CClass::classInfo record;
    if (!CClass::readClassForTerm(choice.classID, choice.termID, record, error))
        return false;
    courseTexts = courseTextsOf(withStudentCourses ? allCoursesOf(record) : record.courses);
    return true;
}

void PickedCoursesForm::listCourses() const
{
    const Action action{page, L"Fetching Courses Failed", busyControls};
    const ClassChoice choice = chooser.choice();
    // The user may still be on the way through the boxes, so an incomplete choice is no error: the
    // list stays as it is and no message appears.
    if (choice.year.empty() || choice.termID.empty() || page.comboText(id::group).empty())
        return;
    Texts courseTexts;
    if (std::wstring error; !readCourses(choice, courseTexts, error))
        return action.fail(error);
    std::vector<Texts> rows;
    // "Biology (BIO1)" becomes the cells "Biology" and "BIO1".
    for (const auto& course : courseTexts)
        rows.push_back({textBeforeParenthesis(course), textInParentheses(course)});
    page.fillList(id::courses, rows);
}

void PickedCoursesForm::generate() const
{
    const Action action{page, L"Generating Streaming Report Failed", busyControls};
    // These pages spell "Term" with a capital, unlike the chooser.
    if (const ClassChoice chosen = chooser.choice(); !chosen.year.empty() && chosen.termID.empty())
        return action.fail(L"Please select the Term");
    // When the year is missing too, the check above lets the choice through, so the message is
    // left to the chooser.
    const auto choice = chooser.require(action);
    Texts courseIDs = page.selectedKeys(id::courses);
    // The missing choice is tested first, so the user does not get a second message about the
    // courses on top of it.
    if (!choice || !action.check(!courseIDs.empty(), L"Select at least one Course in the list"))
        return;
    // A row without an ID gives an empty key, which names no course. A selection of "" and "BIO1"
    // goes on with BIO1 alone, while one of just "" ends up empty, hence the second check.
    std::erase(courseIDs, L"");
    if (courseIDs.empty())
        return action.fail(L"Check to make sure at least one Course is selected in the list");
    // There is no result when the group is refused or its collection fails, and then no report is
    // opened.
    if (const auto result = collectGroup(action, id::progress, *choice, courseIDs))
        openPickedCoursesReport(page.window(), kind, *result);
}

} // namespace

void openStreaming(wux_raw& window)
{
    PickedCoursesForm{window, streaming}.open();
}

void openClassSchedule(wux_raw& window)
{
    PickedCoursesForm{window, classSchedule}.open();
}
