/*
 * Runs the New and Edit forms for school and course schemes, from building the controls to storing
 * the result. A SchemeEditor is made for each call and holds no input: that stays in the controls,
 * while the grade count, the known names and the scheme as opened are kept in the window's working
 * state. A Save reads the form into a TypedScheme, has makeScheme turn it into a scheme, and then
 * inserts or updates it. The controls must be built before they are filled, and the grade count
 * must be set before show() arranges the rows.
 */
#include "Trelna/pages/grading/scheme_editor.h"

#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/known_keys.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/grading/band_grid.h"
#include "Trelna/pages/grading/clone_page.h"
#include "Trelna/pages/grading/scheme_list.h"

#include <algorithm>

using wux::Rect;

namespace {

namespace id {
// These ids stay below 4800, where those of the band grid begin, as both are on one page.
enum : int { clone = 4600, name, passMark, gradeCount, usesPoints, save, progress };
} // namespace id

/// The rows in use. A stored scheme can have fewer than an up-down can show, so the number is kept here.
struct GradeCounts {
    int newSchemeGradeCount = 6;
    int editSchemeGradeCount = 0;
    int courseSchemeGradeCount = 6; ///< Carries over between the two course forms.
};

enum class Mode { add, edit };

/// The names that the New pages knew of as they opened, and have stored or told of since.
struct KnownSchemes {
    KnownKeys school, course;

    KnownKeys& of(SchemeKind kind) { return kind == SchemeKind::school ? school : course; }
};

/// The schemes that the Edit pages opened on: a Save writes over what they read, and nothing else.
struct OpenedSchemes {
    CGrading::gradingScheme school, course;

    CGrading::gradingScheme& of(SchemeKind kind) { return kind == SchemeKind::school ? school : course; }
};

class SchemeEditor {
public:
    SchemeEditor(wux_raw& window, SchemeKind kind, Mode mode) : window{window}, kind{kind}, isNew{mode == Mode::add} {}

    void build() const;
    void fill(const CGrading::gradingScheme& scheme) const;
    void show() const;

private:
    void addControls() const;
    void addNameRow(Form& form) const;
    void handle(int command) const;
    int& gradeCount() const;
    TypedScheme read() const;
    void arrangeRows() const { grid.arrange(read()); }
    void save() const;
    void insert(const Action& action, const CGrading::gradingScheme& scheme) const;
    void update(const Action& action, const CGrading::gradingScheme& scheme) const;

    // The order of these members matters: the page's name is made from kind and isNew, and the
    // grid from the page, and members are initialised in the order of their declaration.
    wux_raw& window;
    const SchemeKind kind;
    const bool isNew;
    const wux::Page page{window, std::wstring{isNew ? L"New " : L"Edit "} +
                                     (kind == SchemeKind::course ? L"Course " : L"") + L"Grading Scheme"};
    const BandGrid grid{page};
};

int& SchemeEditor::gradeCount() const
{
    // Returns a reference into the window's state, so an assignment to the result outlasts this
    // editor.
    auto& counts = stateOf(window).working<GradeCounts>();
    if (kind == SchemeKind::course)
        return counts.courseSchemeGradeCount;
    return isNew ? counts.newSchemeGradeCount : counts.editSchemeGradeCount;
}

void SchemeEditor::build() const
{
    // Captures a copy, because the editor that builds the page is a local variable of the function
    // that opens it, and commands arrive after that has returned.
    const auto procedure = [editor = *this](wux_raw&, int command, void*) { editor.handle(command); };
    const PageHeader header{icon::gradingSchemes, Tint::school, L"Add a new Grading Scheme to the database"};
    buildOnce(page, procedure, header, [this] { addControls(); });
}

void SchemeEditor::addControls() const
{
    const Rect area = contentArea(page);
    Form top{page};
    addNameRow(top);

    auto settings = Form::columns(page, top.remainder(), 2);
    settings[0].addEdit(L"Pass Mark", {.id = id::passMark, .allowed = CAppState::decimalChars});
    const Rect count = settings[1].row(L"Number of Grades", id::gradeCount);
    page.addUpDown({.id = id::gradeCount, .rect = count, .minimum = 2, .maximum = CGrading::bandCount});
    page.addToggleButton({.id = id::usesPoints,
                          .rect = count.rightOf(240, margin),
                          .onCaption = L"Uses points",
                          .offCaption = L"Doesn't use points",
                          .tooltip = L"Select whether this Grading Scheme uses points"});

    // The bands start below the settings, and the Save row below the bands, across the whole area
    // again. Only the Edit form gets a progress bar, which update() uses.
    const Rect bands = grid.addFields(settings[0].remainder());
    Form{page, {area.left, bands.bottom + Form::rowGap, area.right, area.bottom}}.addSubmit(
        {.id = id::save, .caption = L"Save", .tooltip = L"Save Grading Scheme"}, isNew ? 0 : id::progress);
}

void SchemeEditor::addNameRow(Form& form) const
{
    // A stored scheme keeps its name, so the Edit form shows it as text. read() and fill() make
    // the same distinction.
    if (!isNew)
        return form.addValue(L"Scheme name", id::name);

    // Streams and programmes are stored with their scheme's name after a "$".
    const std::wstring refused = CAppState::forbiddenNameChars + (kind == SchemeKind::school ? L"$" : L"");
    const Rect field = form.row(L"Scheme name", id::name);
    page.addEdit({.id = id::name, .rect = field, .refused = refused});
    if (kind == SchemeKind::course)
        page.addImage({.id = id::clone,
                       .rect = field.rightOf(240, margin),
                       .icon = icon::cloneScheme,
                       .caption = L"Clone School Grading Scheme",
                       .tooltip = L"Clone School Grading Scheme",
                       .iconSize = CAppState::smallIconSize});
}

void SchemeEditor::fill(const CGrading::gradingScheme& scheme) const
{
    if (isNew)
        page.setEditText(id::name, scheme.id);
    else
        page.setText(id::name, scheme.id);
    page.setEditText(id::passMark, scheme.passMark);
    page.setToggle(id::usesPoints, usesPoints(scheme));
    // Sets the kept number only; show() brings the up-down and the rows into line with it.
    gradeCount() = gradeCountOf(scheme);
    grid.fill(scheme);
}

void SchemeEditor::show() const
{
    page.setUpDown(id::gradeCount, gradeCount());
    arrangeRows();
    page.show();
}

TypedScheme SchemeEditor::read() const
{
    // The grade count comes from the kept number and not from the up-down, which starts at 2. A
    // stored scheme with one grade thus still counts as one.
    return {.name = isNew ? page.editText(id::name) : page.text(id::name),
            .passMark = page.editText(id::passMark),
            .usesPoints = page.toggle(id::usesPoints),
            .gradeCount = gradeCount(),
            .rows = grid.read()};
}

void SchemeEditor::save() const
{
    const Action action{page, L"Saving Grading Scheme Failed", {id::save, backId}};
    CGrading::gradingScheme scheme;
    // Input that makes no valid scheme ends here, before anything is sent.
    if (std::wstring error; !makeScheme(read(), scheme, error))
        return action.fail(error);
    isNew ? insert(action, scheme) : update(action, scheme);
}

void SchemeEditor::insert(const Action& action, const CGrading::gradingScheme& scheme) const
{
    KnownKeys& known = stateOf(window).working<KnownSchemes>().of(kind);
    // Holds all that the insert is given to store: name and pass mark, then limit, grade and
    // points of band after band.
    std::vector<std::wstring> sent{scheme.id, scheme.passMark};
    for (const CGrading::gradeBand& band : scheme.bands)
        sent.insert(sent.end(), {std::to_wstring(band.upperLimit), band.grade, band.points});
    const ResentSave resent{window, page.name(), std::move(sent)};
    const auto store = [&](Sending sending, std::wstring& error) {
        return CGrading::insertGrading(kind, scheme, error, sending);
    };
    std::wstring ignored;
    if (std::wstring error; !resent.run(store, error)) {
        // Only a name that is taken goes further. If the form knew of it, the user has to choose
        // another; if not, another user has stored it since the form opened.
        if (!isDuplicateKeyError(error))
            return action.fail(error);
        if (!known.storedMeanwhile(scheme.id))
            return action.fail(L"A Grading Scheme " + scheme.id + L" exists already: please enter another name");
        // The list shows the scheme that the other user stored; the bands stay here, for a scheme of another name.
        known.add(scheme.id);
        action.fail(storedMeanwhileText(L"The Grading Scheme " + scheme.id));
        // The user has just been told of the clash, so a failure to read the list again is not
        // reported as well.
        SchemeList::of(window, kind).relist(ignored);
        return page.leave();
    }

    // Without this, a second scheme of the same name would be taken for one that another user
    // stored.
    known.add(scheme.id);
    const Message saved{L"Grading Scheme Saved", L"The Grading Scheme has been saved successfully!"};
    // The scheme is stored by now, so a list that can't be read changes only the message, and the
    // form is left either way.
    if (std::wstring error; SchemeList::of(window, kind).relist(error))
        showSuccess(window, saved);
    else
        showSavedNotShown(window, saved, error);
    page.setEditText(id::name, L""); // The bands stay, as a start for the next scheme.
    page.leave();
}

void SchemeEditor::update(const Action& action, const CGrading::gradingScheme& scheme) const
{
    const ProgressBar progress{page, id::progress};
    // A reference into the window's state: what is assigned to it below is what the next Save
    // compares with.
    CGrading::gradingScheme& opened = stateOf(window).working<OpenedSchemes>().of(kind);
    EditClash<CGrading::gradingScheme> clash;
    // Gets the scheme as it was opened next to the new one, to tell what another user changed in
    // between. Other failures leave clash.fields empty, and then opened stays as it is.
    if (std::wstring error; !CGrading::updateGrading(kind, opened, scheme, progress, error, &clash, keepsSchemeRules)) {
        // The editor keeps what was typed, and a second Save stores it over the parts that the other user stored.
        if (!clash.fields.empty()) {
            const auto parts = CGrading::partsOf(kind);
            std::vector<ChangedField> changed;
            // shownPart takes the position of a part in parts, so the first entry of each changed
            // field is looked up there.
            for (const FormField& field : clash.fields)
                changed.push_back(shownPart(clash.stored, std::ranges::find(parts, field.front()) - parts.begin()));
            const std::wstring name = CGrading::asParent(kind, opened.id).name;
            error = clash.brokenRule.empty() ? fieldsChangedMeanwhileText(changed, name)
                                             : ruleBrokenMeanwhileText(changed, name, clash.brokenRule);
            opened = clash.stored;
        }
        return action.fail(error);
    }

    opened = scheme;
    const Message updated{L"Grading Scheme Updated", L"The grading scheme has been updated successfully!"};
    // The name can't have changed, so the list keeps its rows and only the scheme shown beside it
    // is read again.
    if (std::wstring error; SchemeList::of(window, kind).showSelectedAgain(error))
        showSuccess(window, updated);
    else
        showSavedNotShown(window, updated, error);
    page.leave();
}

void SchemeEditor::handle(int command) const
{
    switch (command) {
    case id::clone: {
        const CBusyGuard busy{page, {id::clone}};
        return openClonePage(window);
    }
    // The new number has to be kept first, because arrangeRows() reads it from there.
    case id::gradeCount: gradeCount() = page.upDown(id::gradeCount); return arrangeRows();
    case id::usesPoints: return arrangeRows();
    case id::save: return save();
    // A changed limit alters the ranges shown. Grades and points don't, so their fields need
    // nothing here.
    default: return BandGrid::isUpperLimitField(command) ? arrangeRows() : void();
    }
}

} // namespace

void openNewScheme(wux_raw& window, SchemeKind kind)
{
    const SchemeEditor editor{window, kind, Mode::add};
    // Read at each opening, so that a name stored later by someone else can be told from one that
    // was there before.
    stateOf(window).working<KnownSchemes>().of(kind).read(std::bind_front(CGrading::readGradingIds, kind));
    editor.build();
    editor.show();
}

void openEditScheme(wux_raw& window, SchemeKind kind, const CGrading::gradingScheme& scheme)
{
    const SchemeEditor editor{window, kind, Mode::edit};
    editor.build();
    editor.fill(scheme);
    // Kept as it was read, before the user can change anything: update() needs it to notice a
    // clash.
    stateOf(window).working<OpenedSchemes>().of(kind) = scheme;
    editor.show();
}

void startFromSchoolScheme(wux_raw& window, const std::wstring& name)
{
    const SchemeEditor editor{window, SchemeKind::course, Mode::add};
    CGrading::gradingScheme scheme;
    // Nothing is built here, as the clone page is opened from this form. If the scheme can't be
    // read, the form comes back with what it held.
    if (std::wstring error; CGrading::readGrading(SchemeKind::school, name, scheme, error))
        editor.fill(scheme);
    else
        showError(window, {L"Cloning Grading Scheme Failed", error});
    editor.show();
}
