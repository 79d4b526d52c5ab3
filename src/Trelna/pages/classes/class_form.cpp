/*
 * Builds the form for a new or a stored class and carries out its commands on a record in the
 * window's state. For each kind of form that state holds the record being edited and the one it
 * started from, so any ClassForm for the same window and kind works on the same data. Filling the
 * form sets both; commands then change the edited record and redraw the lists that depend on it.
 * For saving, completeRecord yields a checked copy, while the saving itself belongs to the
 * function given to build.
 */
#include "Trelna/pages/classes/class_form.h"

#include "Trelna/pages/classes/class_controls.h"
#include "Trelna/pages/classes/class_pages.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/class_changes.h"
#include "platform/system/numbers.h"

using wux::Rect;

namespace {

namespace id {
enum : int {
    year = 100,
    stream,
    name,
    programme,
    instructor,
    chooseInstructor,
    clearInstructor,

    courses,
    addCourse,
    editCourse,
    deleteCourses,

    filter,
    students,
    addStudents,
    viewStudent,
    deleteStudents,
    enrol,
    moveStudent,
    newStudent,

    save,
    progress,
};
} // namespace id

constexpr wux::onResize leftHalf = wux::resize::halfWider;
constexpr wux::onResize rightHalf = wux::resize::halfRight + wux::resize::halfWider;
constexpr wux::Size buttonSize{110, 30};

struct HeldClasses {
    std::map<ClassForm::Kind, CClass::classInfo> byForm;
    // The starting point of the edits, set by fill and moved on by rebaseOn, which needs it to
    // work out what the user has changed.
    std::map<ClassForm::Kind, CClass::classInfo> openedByForm;
    // One list for both kinds of form, unlike the maps above.
    std::vector<std::wstring> knownClassIds;
};

std::wstring filterSettingOf(ClassForm::Kind kind)
{
    // Each kind of form remembers its filter under a name of its own.
    return kind == ClassForm::Kind::newClass ? L"NewClassFilterStudents" : L"EditClassFilterStudents";
}

/// Adds a list's heading and tools at the top of the area, and gives the place of the list.
ListPlace addListHeading(const wux::Page& page, Rect area, wux::onResize half, const std::wstring& heading,
                         const std::vector<Tool>& tools)
{
    // The heading gets only the sideways part of the resize rule, so it moves with its half but
    // does not grow.
    Form{page, area.withWidth(100).moved(0, 2), {half.moveRight}}.addHeading(heading);
    addTools(page, area, tools, {half.moveRight + half.wider});
    // The area is a copy, so the caller's rectangle is not affected; what remains under the tools
    // is the list's place.
    area.top += toolHeight + 4;
    return {area, half + wux::resize::taller};
}

/// The keys of the selected rows, once the user has agreed to their deletion.
std::vector<std::wstring> entriesToDelete(const Action& action, int listId, const std::wstring& title)
{
    auto keys = someKeys(action, listId, L"entry");
    const bool several = keys.size() > 1;
    const std::wstring question = L"Are you sure you would like to delete the " +
                                  std::wstring{several ? L"entries" : L"entry"} +
                                  L"? (Changes will take effect after clicking Save)";
    // The user is asked only if something is selected. A refusal empties the keys, so callers need
    // just one test for both cases.
    if (!keys.empty() && !confirm(action.page.window(), {several ? title + L"s" : title, question}))
        keys.clear();
    return keys;
}

} // namespace

const std::vector<int> ClassForm::commands{id::chooseInstructor, id::clearInstructor, id::addCourse, id::deleteCourses,
                                           id::addStudents,      id::deleteStudents,  id::filter,    id::save};
// The bar exists on the Edit Class form alone; addFooter adds none for a new class.
const int ClassForm::progressId = id::progress;

// isNew is called while the members are being set up, so kind must be declared before page:
// members are initialised in the order of their declaration.
ClassForm::ClassForm(wux_raw& window, Kind kind) : kind{kind}, page{window, isNew() ? L"New Class" : L"Edit Class"} {}

// The controls

void ClassForm::build(void (*save)(const ClassForm&)) const
{
    // The procedure keeps its own copy of the form, which reaches the same record through the
    // window. Save goes to the given function, and handle has no case for it.
    const auto procedure = [form = *this, save](wux_raw&, int command, void* data) {
        command == id::save ? save(form) : form.handle(command, data);
    };
    buildOnce(page, procedure, {icon::manageClasses, Tint::manageClasses, L"Add a new Class to the database"},
              [this] { addControls(); });
}

void ClassForm::addControls() const
{
    const Rect area = contentArea(page);
    // The footer is placed first because the columns above take their lower edge from it.
    const Rect footer = area.place({area.width(), buttonSize.height}, 0, 100);
    // Half of what the margin leaves: with a width of 1000 and a margin of 20, each column is 490
    // wide.
    Rect left{area.left, area.top, area.left + (area.width() - margin) / 2, footer.top - 14};
    Rect right = left.rightOf(left.width(), margin);
    addNameFields(left, right);
    // The sum goes into right.top and from there into left.top, so both columns continue at the
    // same height.
    left.top = right.top += Form::labelHeight + Form::fieldHeight + Form::rowGap;

    std::vector<Tool> instructorTools;
    // On the Edit Class form the tools depend on the user's rights. Without them the list stays
    // empty, and addChoiceField gives the field the whole row.
    if (isNew() || stateOf(page.window()).mayManageRecords())
        instructorTools = {{id::chooseInstructor, icon::add, L"Click to add the Class Instructor"},
                           {id::clearInstructor, icon::remove, L"Click to delete the Class Instructor"}};
    page.addReadingBlock(left);
    Form form{page, left, leftHalf};
    addChoiceField(page, form, L"Class Instructor", id::instructor, instructorTools);
    // Lowered by the height of a label to line up with the instructor's field, which has its label
    // above it. It starts switched on; restoreFilterOf replaces that once a setting has been
    // stored.
    page.addToggleButton(
        {.id = id::filter,
         .rect = right.moved(0, Form::labelHeight).withHeight(Form::fieldHeight).withWidth(320),
         .resize = wux::resize::halfRight,
         .onCaption = L"Exclude students in other classes",
         .offCaption = L"Show all students within the selected year",
         .tooltip =
             L"Select whether to filter out students that are already part of another class within the same year",
         .on = true});

    // The instructor's row decides where both lists begin, although it lies in the left column.
    left.top = right.top = form.remainder().top;
    addCourseSide(left);
    addStudentSide(right);
    addFooter(footer);
}

void ClassForm::addNameFields(Rect left, Rect right) const
{
    const Rect yearColumn = left.withWidth(80);
    const Rect streamColumn = yearColumn.rightOf(170, Form::rowGap);
    Form year{page, yearColumn};
    Form stream{page, streamColumn};
    // The name takes what year and stream leave of the left column, and it alone of the three
    // grows with the window.
    Form name{page, {streamColumn.right + Form::rowGap, left.top, left.right, left.bottom}, leftHalf};
    Form programme{page, right, rightHalf};
    // Both branches use the same ids for different kinds of control, so fill has to make the same
    // distinction when it writes the values. The stream and programme boxes start without items
    // and receive them from offer.
    if (isNew()) {
        year.addComboBox(L"Year", {.id = id::year, .items = yearChoices()});
        stream.addComboBox(L"Stream", {.id = id::stream});
        name.addEdit(L"Class Name", {.id = id::name, .cue = L"e.g. Green", .refused = CAppState::forbiddenNameChars});
        programme.addComboBox(L"Programme", {.id = id::programme});
    } else {
        year.addValue(L"Year", id::year);
        stream.addValue(L"Stream", id::stream);
        name.addValue(L"Class Name", id::name);
        programme.addValue(L"Programme", id::programme);
    }
}

void ClassForm::addCourseSide(Rect area) const
{
    // The remove tool and the menu entry share one id, so both lead to the same case in handle.
    const auto place = addListHeading(page, area, leftHalf, L"Courses",
                                      {{id::addCourse, icon::add, L"Click to add a Course to the Class"},
                                       {id::deleteCourses, icon::remove, L"Click to delete the selected Course(s)"}});
    addCourseList(
        page, id::courses, place,
        {{id::editCourse, L"Edit Entry", icon::menuEdit}, {id::deleteCourses, L"Delete Entry", icon::menuDelete}});
}

void ClassForm::addStudentSide(Rect area) const
{
    const auto place = addListHeading(page, area, rightHalf, L"Students",
                                      {{id::addStudents, icon::add, L"Click to add a Student to the Class"},
                                       {id::deleteStudents, icon::remove, L"Click to delete the selected Student(s)"}});
    Menu menu{{id::viewStudent, L"View Student", icon::menuView},
              {id::deleteStudents, L"Delete Entry", icon::menuDelete},
              {id::enrol, L"Enroll to Course", icon::menuAdd}};
    // Moving needs a stored class to leave, so a new class does not offer it, nor does a user
    // without the right to manage records.
    if (!isNew() && stateOf(page.window()).mayManageRecords())
        menu.push_back({id::moveStudent, L"Move Student to Another Class", icon::menuTransfer});
    addStudentList(page, id::students, place, menu);
}

void ClassForm::addFooter(Rect row) const
{
    const Rect button = row.place(buttonSize, 100, 0);
    if (isNew()) {
        page.addImage(
            {.rect = row.withWidth(600),
             .resize = wux::resize::down,
             .icon = icon::viewAnalytics,
             .caption = L"Tip: to add Students not already in the database save the Class then do so under Edit Class",
             .iconSize = CAppState::smallIconSize,
             .textColour = CAppState::clrTextGrey});
    } else {
        // The shift of (width + margin) / 2 is where the right column starts: with 1000 and 20,
        // the left column takes 490, the margin 20, and the link begins at 510.
        page.addImage({.id = id::newStudent,
                       .rect = row.withWidth(300).moved((row.width() + margin) / 2, 0),
                       .resize = wux::resize::halfRight + wux::resize::down,
                       .icon = icon::students,
                       .caption = L"Add a new Student to Database and Class",
                       .tooltip = L"Click to add a new Student to the database and to the Class",
                       .iconSize = CAppState::smallIconSize});
        page.addProgressBar({.id = id::progress, .rect = button.above(4, 4), .resize = wux::resize::corner});
    }
    page.addButton({.id = id::save,
                    .rect = button,
                    .resize = wux::resize::corner,
                    .caption = L"Save",
                    .tooltip = isNew() ? L"Add Class to database" : L"Save changes made to the Class",
                    .isDefault = true});
}

// The record

CClass::classInfo& ClassForm::record() const
{
    // The const methods can change this record because it belongs to the window's state and not to
    // the form object. The first access creates an empty class.
    return stateOf(page.window()).working<HeldClasses>().byForm[kind];
}

const CClass::classInfo& ClassForm::opened() const
{
    return stateOf(page.window()).working<HeldClasses>().openedByForm[kind];
}

void ClassForm::offer(const std::vector<std::wstring>& streams, const std::vector<std::wstring>& programmes) const
{
    for (const auto& [combo, items] : {std::pair{id::stream, streams}, {id::programme, programmes}}) {
        // Read before the box is filled anew, so that the user's choice can be selected again if
        // the new items still contain it.
        const std::wstring chosen = page.comboText(combo);
        page.repopulateCombo(combo, items);
        page.selectComboItem(combo, chosen);
    }
    // The earlier programme may be missing from the new items, so the record takes what the box
    // now shows. The stream needs no such step, as completeRecord reads it from its box.
    record().programme = page.comboText(id::programme);
}

void ClassForm::restoreFilterOf(Kind form) const
{
    // With nothing stored the toggle stays as it is. The kind is a parameter, so a form can also
    // take over the filter of the other kind.
    if (const auto stored = ClientSettings::plain().text(filterSettingOf(form)); !stored.empty())
        page.setToggle(id::filter, stored == ClientSettings::flagText(true));
}

bool ClassForm::excludesPlacedStudents() const
{
    return page.toggle(id::filter);
}

void ClassForm::fill(const CClass::classInfo& source) const
{
    record() = source;
    stateOf(page.window()).working<HeldClasses>().openedByForm[kind] = source;
    if (isNew()) {
        // A year that the box does not offer is cleared in the record too. Otherwise
        // completeRecord would accept a year that the user cannot see on the form. The programme
        // is treated the same way; stream and name are read from their controls when saving.
        if (!page.selectComboItem(id::year, source.classYear))
            record().classYear.clear();
        if (!page.selectComboItem(id::programme, source.programme))
            record().programme.clear();
        page.selectComboItem(id::stream, source.stream);
        page.setEditText(id::name, source.className);
    } else {
        page.setText(id::year, source.classYear);
        page.setText(id::stream, source.stream);
        page.setText(id::name, source.className);
        page.setText(id::programme, source.programme);
    }
    // Comes after the record has been replaced, because it writes to the record as well as to the
    // field.
    setInstructor(source.classInstructor);
    showCourses();
    showStudents();
}

void ClassForm::rebaseOn(const CClass::classInfo& stored) const
{
    auto& held = stateOf(page.window()).working<HeldClasses>();
    record() = rebasedClassChanges(held.openedByForm[kind], record(), stored);
    // Replaced only after the call that needs the old starting point; the next rebase starts from
    // stored. The fields for year, stream, name and programme are not written again here.
    held.openedByForm[kind] = stored;
    setInstructor(record().classInstructor);
    showCourses();
    showStudents();
}

std::vector<std::wstring>& ClassForm::knownClassIds() const
{
    return stateOf(page.window()).working<HeldClasses>().knownClassIds;
}

void ClassForm::showCourses() const
{
    fillCourseList(page, id::courses, record());
}

void ClassForm::showStudents() const
{
    fillStudentList(page, id::students, record().students);
}

Students ClassForm::selectedStudents() const
{
    // The positions count the students as the list was last filled, so any change to the record's
    // students must be followed by showStudents before this is called. Otherwise it returns the
    // wrong people, or at() throws.
    Students students;
    for (const auto position : selectedPositions(page, id::students))
        students.push_back(record().students.at(position));
    return students;
}

std::optional<CClass::classInfo> ClassForm::completeRecord(const Action& action) const
{
    // Works on a copy without names, so the form can go on showing them whether or not the save
    // succeeds.
    auto complete = withoutNames(record());
    if (isNew()) {
        // On a new class, changes to stream and name never reach the held record, as handle
        // ignores them, so they are read here. Year and programme are already in it through
        // takeYearAndProgramme.
        complete.stream = page.comboText(id::stream);
        complete.className = page.editText(id::name);
        complete.classID = makeClassId(complete.classYear, complete.stream, complete.className);
    }
    // The checks stop at the first that fails, so the user sees one message at a time, in the
    // order of the fields. An ID made from incomplete parts is dropped with the copy.
    if (!action.check(!complete.classYear.empty(), L"Please select the Class Year") ||
        !action.check(!complete.stream.empty(), L"Please select the Class Stream") ||
        !action.check(!complete.className.empty(), L"Please enter the Class Name") ||
        !action.check(!complete.programme.empty(), L"Please enter the Class Programme"))
        return std::nullopt;
    return complete;
}

// The commands

void ClassForm::handle(int command, const void* data) const
{
    switch (command) {
    case id::year:
    case id::programme: return takeYearAndProgramme();
    case id::chooseInstructor:
        return pickInstructor(page, commands, [form = *this](const auto& chosen) { form.setInstructor(chosen); });
    case id::clearInstructor: return setInstructor({});

    case id::addCourse: return openClassCourse(*this);
    case id::courses: return wux::isDoubleClick(data) ? editCourse() : void();
    case id::editCourse: return editCourse();
    case id::deleteCourses: return deleteCourses();

    case id::filter:
        // Only the setting is written; students already in the class stay, whatever the filter
        // says.
        return ClientSettings::plain().write(filterSettingOf(kind), ClientSettings::flagText(excludesPlacedStudents()));
    case id::addStudents: return pickStudents(*this);
    case id::students: return wux::isDoubleClick(data) ? viewSelectedStudent(page, id::students, commands) : void();
    case id::viewStudent: return viewSelectedStudent(page, id::students, commands);
    case id::deleteStudents: return deleteStudents();
    case id::enrol: return openStudentCourse(*this);
    case id::moveStudent: return moveStudent();
    case id::newStudent: return addNewStudent();
    }
}

/// The students, and with them the student courses, belong to one year and programme.
void ClassForm::takeYearAndProgramme() const
{
    auto& held = record();
    // Choosing the same item again must not cost the user the students entered so far, so nothing
    // is cleared unless year or programme really differs.
    if (held.classYear == page.comboText(id::year) && held.programme == page.comboText(id::programme))
        return;
    held.classYear = page.comboText(id::year);
    held.programme = page.comboText(id::programme);
    // The class courses stay; only the students and the courses tied to them go.
    held.students.clear();
    held.studentCourses.clear();
    showCourses();
    showStudents();
}

void ClassForm::setInstructor(const CClass::instructor& instructor) const
{
    // Record and field are set together; passing an empty instructor clears both.
    record().classInstructor = instructor;
    page.setEditText(id::instructor, instructor.fullName);
}

void ClassForm::editCourse() const
{
    if (const auto row = singlePosition({page, L"Reading Course Failed", commands}, id::courses, L"Course"))
        openEditClassCourse(*this, *row);
}

void ClassForm::deleteCourses() const
{
    const auto courseTexts =
        entriesToDelete({page, L"Reading Course Failed", commands}, id::courses, L"Delete Class Course");
    if (courseTexts.empty())
        return;
    // Entries are removed by their text and not by position, so removing one does not shift those
    // still to come.
    for (const auto& courseText : courseTexts)
        removeCourse(record(), courseText);
    showCourses();
}

void ClassForm::deleteStudents() const
{
    const auto studentIDs =
        entriesToDelete({page, L"Reading Students Failed", commands}, id::students, L"Delete Student Entry");
    if (studentIDs.empty())
        return;
    removeStudents(record(), studentIDs);
    // The courses are redrawn too, because their third column names the students of each student
    // course.
    showCourses();
    showStudents();
}

void ClassForm::moveStudent() const
{
    const Action action{page, L"Reading Student Failed"};
    // Passes on the IDs of the student and of the class; the held record is not changed here.
    if (const auto studentID = singleKey(action, id::students, L"Student"))
        openMoveStudent(action, *studentID, record().classID);
}

void ClassForm::addNewStudent() const
{
    bool storedByAnother = false;
    const auto student =
        newClassStudent(page.window(), toInt(record().classYear), record().programme, &storedByAnother);
    if (!student)
        return;
    // The message appears only when this call stored the student. One whom somebody else stored
    // still joins the class below.
    if (!storedByAnother)
        notifySuccess(page.window(),
                      {L"Student Saved", student->displayName() + L" has been added successfully to the database"});
    // Changes the held record alone, and leaves it as it is if the student is already in the
    // class.
    addStudents(record().students, {asClassStudent(*student)});
    showStudents();
}
