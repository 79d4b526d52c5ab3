/*
 * Tries out the controls of a page through a simulated user: what they send, store and draw, and
 * where they stand. GalleryTest builds one full page in its constructor, anew for each test, while
 * the tests on ControlsTest start from a bare page and add the few controls they need.
 * PaintCounter listens to the paint events of the application, so that two tests can tell what was
 * redrawn. A call to sent() whose result is ignored throws away the commands gathered so far.
 */
#include "platform/system/keep_alive.h"
#include "window_fixture.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

using ControlsTest = WindowTest;

/// One of each control, in the sizes that pages use. Set TRELNA_GALLERY to a folder to look at it.
class GalleryTest : public WindowTest {
protected:
    // The entries fixed and share are the two choices of the selector kind, and a click on a
    // choice sends its own id, not kind. The id remove serves both the Delete button and an item
    // of the list's menu, so disabling it affects both. Controls and commands numbered from 90
    // have no name here.
    enum {
        year = 1,
        name,
        start,
        lesson,
        copies,
        mail,
        effort,
        kind,
        fixed,
        share,
        list,
        save,
        bar,
        value,
        link,
        remove
    };

    GalleryTest()
    {
        window.setPosition(1000, 600);
        window.allowResizing();
        window.addCaption();
        window.setStatusBarHeight(32);
        // The window is 600 high and its status bar 32, so the bar begins at 568 and this image,
        // from 569 to 599, lies inside it.
        window.addImage(L"", {.rect = {2, 569, 62, 599},
                              .icon = icon::statusHelp,
                              .caption = L"Help",
                              .tooltip = L"Click to view help"});
        addHeader();
        addForm();
        addDisplays();
    }

    void addHeader()
    {
        page.addImage({.rect = {10, 40, 50, 80}, .icon = icon::back, .tooltip = L"Go to previous page"});
        page.addImage({.rect = {55, 40, 95, 80}, .icon = icon::terms, .colour = 0x889600});
        // The sample letters include an accented capital and descenders, which are the first to be
        // cut off when a row is too low for its font.
        page.addText({.rect = {105, 40, 455, 60},
                      .text = L"Gallery (Égjpqy)",
                      .alignment = wux::textAlignment::bottomLeft,
                      .font = {11},
                      .colour = 0x8B4F8B});
        page.addText({.rect = {105, 60, 455, 80}, .text = L"Every control, in the sizes that pages give them"});
    }

    // Hands out the form from the top down: puts a label at next, returns a rectangle 20 high
    // beneath it, and moves next on for the following label. The order of the calls is therefore
    // the order on the screen, and each call uses up a place even if its result is not used.
    wux::Rect field(const wchar_t* label)
    {
        page.addText({.rect = next, .text = label, .colour = window.theme().greyText});
        const wux::Rect rect = next.below(20);
        next = rect.below(15, 6);
        return rect;
    }

    void addForm()
    {
        page.addComboBox({.id = year, .rect = field(L"Year"), .items = {L"2025", L"2026 (leap, gjpqy)"}});
        page.addEdit({.id = name,
                      .rect = field(L"Name (Égjpqy)"),
                      .cue = L"e.g. Term 2",
                      .icon = icon::search,
                      .iconId = 90,
                      .iconTooltip = L"Find"});
        page.addDate({.id = start, .rect = field(L"Start Date")});
        page.addTime({.id = lesson, .rect = field(L"Lesson"), .time = wux::Time{8, 0}});
        page.addUpDown({.id = copies, .rect = field(L"Copies"), .minimum = 1, .maximum = 16});
        page.addToggleButton({.id = mail, .rect = field(L"E-mail")});
        page.addStarRating({.id = effort, .rect = field(L"Effort")});
        // Qt reads an ampersand in a button text as the mark of a shortcut key. The test clicks
        // this choice by its exact name, so the caption must keep the character.
        page.addSelector({.id = kind, .rect = field(L"Discount"), .items = {{fixed, L"Fixed"}, {share, L"P & L"}}});
        page.addText(
            {.id = value, .rect = field(L"Class ID"), .text = L"2026 Upper Grey", .font = {11}, .colour = 0x8B4F8B});
        page.addText({.id = link, .rect = field(L"Instructor"), .text = L"Mr J. Gray (7)", .link = true});
        // Uses next directly, without a label, so it has to come after the last call of field().
        page.addProgressBar({.id = bar, .rect = next.withHeight(5)});
        page.addButton({.id = save, .rect = {10, 525, 90, 550}, .caption = L"Save", .isDefault = true});
        page.addButton({.id = remove, .rect = {100, 525, 180, 550}, .caption = L"Delete"});
    }

    void addDisplays()
    {
        page.addHairLine({.rect = {195, 91, 196, 550}});
        page.addImage({.rect = {210, 91, 228, 109}, .icon = icon::add, .tooltip = L"Add"});
        page.addImage({.rect = {248, 91, 266, 109}, .icon = icon::remove, .tooltip = L"Remove", .colour = 0x0000FF});
        page.addListview({.id = list,
                          .rect = {210, 119, 520, 260},
                          .columns = {{L"#", 35, wux::columnType::number}, {L"Term", 95}, {L"Start Date", 95}},
                          .keyColumn = L"Term",
                          .menu = {{91, L"Edit Term", icon::menuEdit, true},
                                   wux::menuSeparator,
                                   {remove, L"Delete Term", icon::menuDelete}}});
        std::vector<std::vector<std::wstring>> terms;
        // A row has two cells although the list has three columns: the number column fills itself,
        // so the last row reads 30, Term 30 and its date.
        for (int term = 1; term <= 30; ++term)
            terms.push_back({L"Term " + std::to_wstring(term), L"05-Sep-2026"});
        page.fillList(list, terms);
        page.addImage({.rect = {535, 50, 735, 140},
                       .icon = icon::admin,
                       .caption = L"Admin",
                       .description = L"Manage user accounts, school information and app updates",
                       .tile = true,
                       .colour = 0xC48434});
        page.addImage(
            {.rect = {535, 150, 635, 260}, .icon = icon::photoPlaceholder, .border = true, .colour = 0xC8C8C8});
        page.addImage({.rect = {640, 150, 740, 260},
                       .icon = icon::server,
                       .caption = L"Connected",
                       .placement = wux::captionPlacement::below});
        page.addPieChart({.id = 92,
                          .rect = {750, 50, 990, 260},
                          .content = {L"Attendance", {{1, 27, L"Present", 0x46AA6E}, {2, 5, L"Absent", 0x4696FA}}}});
        page.addBarChart(
            {.id = 93,
             .rect = {210, 275, 600, 550},
             .content = {L"Averages", L"Student", L"Per cent", {{1, L"Ann", 71.5}, {2, L"Bob", 48}, {3, L"Cy", 90}}}});
        page.addTabControl({.id = 94, .rect = {620, 275, 770, 550}});
        // Controls added from here on belong to this tab, until the next addTab(). That is why
        // those of the two tabs can share the same area without counting as overlapping.
        page.addTab(L"General");
        page.addEdit({.rect = {780, 275, 990, 335}, .text = L"Two\nlines", .multiLine = true});
        page.addRichEdit({.id = 95, .rect = {780, 345, 990, 420}, .rtf = R"({\rtf1 Some {\b bold} text})"});
        page.addEdit({.rect = {780, 430, 990, 450}, .text = L"Read only", .readOnly = true});
        page.addTab(L"Effects", L"Visual effects");
        page.addText({.id = 96, .rect = {780, 275, 990, 290}, .text = L"Hidden"});
        page.addText({.rect = {780, 295, 990, 310}, .text = L"Second tab"});
        page.create();
    }

    // Does nothing unless the environment variable is set, so ordinary runs write no pictures.
    void look(const char* file)
    {
        if (const char* folder = std::getenv("TRELNA_GALLERY"))
            user.screenshot(std::filesystem::path{folder} / file);
    }

    // Where field() puts its next label. The initial value is in place before the constructor body
    // runs, which matters because addForm() is called from there.
    wux::Rect next{10, 91, 180, 106};
};

TEST_F(GalleryTest, EveryFieldTakesInputAndSendsItsCommand)
{
    std::wstring chosen;
    bool toggled = false;
    // What the pointer refers to depends on the control: a std::wstring for a combo box, a bool
    // for a toggle. The cast is unchecked, so a handler under the wrong id would compile and read
    // the wrong type.
    on[year] = [&](void* text) { chosen = *static_cast<std::wstring*>(text); };
    on[mail] = [&](void* state) { toggled = *static_cast<bool*>(state); };
    run();
    EXPECT_EQ(user.text("Year"), "");
    EXPECT_EQ(page.date(start), localTimeNow().date);

    user.choose("Year", "2026 (leap, gjpqy)").type("Name (Égjpqy)", "Égjpqy").click("Find");
    user.pickDate("Start Date", {29, 2, 2024}).pickTime("Lesson", 14, 5).type("Copies", "12").toggle("E-mail", true);
    user.rate("Effort", 4).click("P & L").click("Mr J. Gray (7)").click("Save");
    // One command for each action, in the order of the actions, even where several keys were
    // typed. The 90 comes from the search icon inside the name field.
    EXPECT_THAT(sent(), ElementsAre(year, name, 90, start, lesson, copies, mail, effort, share, link, save));
    EXPECT_EQ(chosen, L"2026 (leap, gjpqy)");
    EXPECT_TRUE(toggled);
    EXPECT_EQ(page.date(start), (Date{29, 2, 2024}));
    EXPECT_EQ(page.time(lesson), (wux::Time{14, 5}));
    EXPECT_EQ(page.upDown(copies), 12);
    EXPECT_EQ(page.starRating(effort), 4);
    EXPECT_EQ(page.selector(kind), share);
    EXPECT_EQ(user.text("Class ID"), "2026 Upper Grey");
    EXPECT_EQ(user.text("Attendance"), "Present: 27\nAbsent: 5");
    EXPECT_EQ(user.text(byId(95)), "Some bold text");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());

    page.setProgress(bar, 60);
    user.select("Term 2");
    look("controls.png");
    user.rightClick("Term 3");
    look("menu.png");
    // The menu opened by the right click is still showing, so this handler is in time for the
    // click on Edit Term. The box then appears over a page with several controls disabled, for the
    // last picture.
    on[91] = [&](void*) {
        window.msgBox({L"Delete Term", L"Are you sure you would like to delete the Term?", wux::msgBoxType::yesNo,
                       icon::attention});
    };
    page.enable({year, name, start, mail, save, remove}, false);
    user.click("Edit Term");
    look("message.png");
}

TEST_F(GalleryTest, NoSetterSendsACommand)
{
    run();
    // Term 2 is the row with index 1, the one removed below, so the list loses its selected row
    // and must still send nothing. The selecting itself does send, hence the discarded sent().
    user.select("Term 2");
    sent();
    page.selectComboItem(year, L"2025");
    page.repopulateCombo(year, {L"1999"});
    page.setEditText(name, L"x");
    page.setDate(start, {1, 2, 2003});
    page.setTime(lesson, {9, 30});
    page.setUpDown(copies, 99);
    page.setToggle(mail, true);
    page.setStarRating(effort, 3);
    page.setSelector(kind, share);
    page.removeRow(list, 1);
    page.setRows(list, {});
    page.showTab(L"Effects");
    // Shift changes nothing by itself, but gives a command that was only put off the chance to
    // turn up before the check.
    user.press("Shift");
    EXPECT_THAT(sent(), IsEmpty());
    // The new list has no 2025, so the choice made before it is gone. The 99 set above was cut to
    // the maximum, 16.
    EXPECT_EQ(page.comboText(year), L"");
    EXPECT_EQ(page.upDown(copies), 16);
    EXPECT_FALSE(page.setDate(start, {30, 2, 2003}));
    EXPECT_EQ(user.text("Start Date"), "01-Feb-2003");
}

TEST_F(GalleryTest, ListsSelectInListOrderAndTellDoubleClicks)
{
    std::vector<bool> doubleClicks;
    on[list] = [&](void* event) { doubleClicks.push_back(wux::isDoubleClick(event)); };
    run();
    user.selectRows({"Term 30", "Term 2"});
    page.setCell(list, 29, {L"Start Date", L"never"});
    // The rows were picked as 30 and then 2, but come back in list order. Row indexes count from 0
    // and the number column from 1, so Term 30 has index 29. Changing a cell must not lose the
    // selection.
    EXPECT_THAT(page.selectedKeys(list), ElementsAre(L"Term 2", L"Term 30"));
    EXPECT_EQ(page.selectedRows(list).back().index(), 29);
    EXPECT_THAT(user.rows().back(), ElementsAre("30", "Term 30", "never"));

    user.doubleClick("Term 5").select("Term 5");
    // The last entry is the select() on the row just double-clicked, which must count as a fresh
    // single click.
    EXPECT_THAT(doubleClicks, ElementsAre(false, false, true, false));

    page.enable(remove, false);
    sent();
    EXPECT_THAT(user.rightClick("Term 5").menuItems(), ElementsAre("Edit Term", "Delete Term"));
    EXPECT_FALSE(user.enabled("Delete Term"));
    user.click("Edit Term");
    EXPECT_THAT(sent(), ElementsAre(91));

    page.setRows(list, page.rows(list));
    EXPECT_THAT(page.selectedRows(list), IsEmpty());
}

TEST_F(GalleryTest, SwitchingTabsDoesNotUndoHiding)
{
    page.setVisible(96, false);
    run();
    EXPECT_FALSE(user.shows("Second tab"));
    user.click("Effects");
    EXPECT_EQ(page.selectedTab(), L"Effects");
    EXPECT_TRUE(user.shows("Second tab") && user.shows("Save"));
    EXPECT_FALSE(user.shows("Hidden") || user.shows("Read only"));
    // The rich edit 95 is on the General tab, which is not showing now. visible() still answers
    // true, because it tells what was set for the control and not whether its tab is in front.
    EXPECT_TRUE(page.visible(95));
}

/// Counts what each control draws, by its tooltip.
class PaintCounter : public QObject {
public:
    // A filter on the application object sees the events of all widgets on its thread. Qt takes it
    // off again when the counter is destroyed.
    PaintCounter() { qApp->installEventFilter(this); }

    // The key is the accessible description, where the tests expect to find the tooltip. Widgets
    // without one are counted together under an empty key, and asking for a key that was never
    // painted gives 0.
    std::map<std::string, int> paints;

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && event->type() == QEvent::Paint)
            ++paints[widget->accessibleDescription().toStdString()];
        // Lets the event go on to the widget; returning true would stop the drawing that is being
        // counted.
        return false;
    }
};

TEST_F(GalleryTest, APageThatAppearsOrGoesDrawsOnlyItsOwnArea)
{
    window.addPage(L"Other", procedure);
    window.addButton(L"Other", {.rect = row(1), .caption = L"Next", .tooltip = L"Go on"});
    run();
    user.stayAway(std::chrono::milliseconds{50}); // the first drawing of the window
    for (const auto* shown : {L"Other", L"Main"}) {
        // Made after the window has been drawn and again for each page, so it counts only what
        // this one change of page causes.
        PaintCounter counter;
        window.showPage(shown);
        user.stayAway(std::chrono::milliseconds{50});
        EXPECT_EQ(counter.paints["Click to view help"], 0) << "the status bar";
        EXPECT_EQ(counter.paints["Close"], 0) << "the caption";
        EXPECT_GT(counter.paints[shown == std::wstring{L"Other"} ? "Go on" : "Go to previous page"], 0);
    }
}

TEST_F(GalleryTest, CodeThatWaitsHasOnlyWhatIsPendingDrawnAndNothingSetAgainAsItStands)
{
    window.addPage(L"Other", procedure);
    const wux::Page other{window, L"Other"};
    other.addButton({.id = 1, .rect = row(0), .caption = L"Next", .tooltip = L"Go on"});
    other.addStarRating({.id = 2, .rect = row(1), .rating = 3, .tooltip = L"Effort"});
    run();
    user.stayAway(std::chrono::milliseconds{50});

    PaintCounter counter;
    bool timerRan = false;
    // Start at -1, so that the checks fail if the handler never runs.
    int drawnBefore = -1, drawnAfter = -1;
    on[save] = [&](void*) {
        // Due at the next turn of the event loop. It shows that drawPending() draws without
        // letting timers run, as timerRan must still be false at the end of the handler.
        QTimer::singleShot(0, [&] { timerRan = true; });
        window.showPage(L"Other");
        drawnBefore = counter.paints["Go on"];
        drawPending();
        drawnAfter = counter.paints["Effort"];
        EXPECT_FALSE(timerRan);
    };
    user.click("Save");
    EXPECT_EQ(drawnBefore, 0);
    EXPECT_EQ(drawnAfter, 1);
    EXPECT_EQ(counter.paints["Go on"], 1);

    // Outside a handler, as in the drawing itself, it leaves everything to the event loop.
    other.setStarRating(2, 4);
    drawPending();
    EXPECT_EQ(counter.paints["Effort"], 1);
    user.stayAway(std::chrono::milliseconds{50});
    EXPECT_EQ(counter.paints["Effort"], 2);

    // The rating is already 4 and both controls are visible, so neither call may cause a drawing
    // and the counts stay at 1 and 2.
    other.setStarRating(2, 4);
    other.setVisible({1, 2}, true);
    user.stayAway(std::chrono::milliseconds{50});
    EXPECT_EQ(counter.paints["Go on"], 1);
    EXPECT_EQ(counter.paints["Effort"], 2);
    EXPECT_TRUE(timerRan);
}

TEST_F(ControlsTest, EditsFilterWhatIsTypedOrPastedButNotWhatIsStored)
{
    page.addEdit({.id = 1, .rect = row(0), .cue = L"Line", .limit = 4, .allowed = L"0123456789"});
    page.addEdit({.id = 2, .rect = row(1, 60), .cue = L"Lines", .limit = 5, .refused = L"<>", .multiLine = true});
    run();
    // The letters are refused and the 5 is over the limit of 4. type() and paste() replace what
    // the field held, while typeKeys() types at the cursor.
    EXPECT_EQ(user.type("Line", "1a2b345").text("Line"), "1234");
    EXPECT_EQ(user.paste("Line", "x9 8").text("Line"), "98");
    EXPECT_EQ(page.editCharsLeft(1), 2);
    // Typed in front of 98: the x is refused, 1 and 2 go in, and then the field is full, so 3 and
    // 4 are lost and nothing at the end is pushed out.
    EXPECT_EQ(user.press("Home").typeKeys("x1x234").text("Line"), "1298");
    EXPECT_EQ(user.type("Lines", "a<\n>bcdef").text("Lines"), "a\nbcd");
    // The emoji counts as one character towards the limit of 5, although it takes two UTF-16
    // units.
    EXPECT_EQ(user.paste("Lines", "<😀>12345").text("Lines"), "😀1234");

    sent();
    // The field is full, so the key changes nothing and no command may follow.
    user.typeKeys("9");
    EXPECT_THAT(sent(), IsEmpty());
    // Letters, and longer than the limit: text set by code passes unfiltered and can still be
    // shortened by hand.
    page.setEditText(1, L"old text");
    EXPECT_EQ(user.click("Line").press("End").press("Backspace").text("Line"), "old tex");
}

TEST_F(ControlsTest, TabFollowsReadingOrderAndEnterPressesTheDefaultButton)
{
    page.addButton({.id = 1, .rect = row(2), .caption = L"Save", .isDefault = true});
    // Stands 2 higher than First but to its right. Such a small shift must not make it a row of
    // its own, or Tab would reach it before First.
    page.addEdit({.id = 2, .rect = row(0).rightOf(100, 10).moved(0, -2), .cue = L"Second", .enterId = 9});
    page.addImage({.id = 3, .rect = row(1), .caption = L"Third", .tile = true});
    page.addEdit({.id = 4, .rect = row(0), .cue = L"First"});
    run();
    for (const char* next : {"First", "Second", "Third", "Save"}) {
        EXPECT_TRUE(user.focused(next)) << next;
        user.press("Enter").press("Tab");
    }
    // Enter in First presses the default button, in Second it sends that field's own enterId, and
    // on the tile it presses the tile. The fourth Tab goes round to First, so Shift+Tab leads back
    // to Save.
    EXPECT_THAT(sent(), ElementsAre(1, 9, 3, 1));
    EXPECT_TRUE(user.press("Shift+Tab").focused("Save"));
}

TEST_F(ControlsTest, ControlsResizeFromTheSizeAtWhichTheyWereAdded)
{
    window.allowResizing();
    page.addButton({.rect = row(0), .resize = wux::resize::halfRight + wux::resize::taller, .caption = L"Early"});
    run();
    user.resize(860, 640);
    page.addButton({.rect = row(5), .resize = wux::resize::wider, .caption = L"Late"});
    user.resize(960, 640);
    // Early has moved from 20 to 120, half of the 200 that the window gained in all, and grown
    // from 20 to 60 with the 40 added in height. Late was added at a width of 860, so it widens
    // only by the last 100, from 200 to 300.
    EXPECT_THAT(user.screen(), HasSubstr("\"Early\" (id 0 at 120,50 size 200x60)"));
    EXPECT_THAT(user.screen(), HasSubstr("\"Late\" (id 0 at 20,250 size 300x20)"));
}

TEST_F(ControlsTest, ALabelIsCutShortForTheTextAndTheRoomThatItHasNow)
{
    window.allowResizing();
    const std::wstring key = L"A key that is far too long for the room that it has been given";
    page.addText({.id = 1, .rect = row(0), .resize = wux::resize::wider, .text = key});
    run();
    EXPECT_THAT(user.layoutProblems(), ElementsAre(HasSubstr("clipped")));
    user.resize(1100, 600);
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    user.resize(760, 600);
    EXPECT_THAT(user.layoutProblems(), ElementsAre(HasSubstr("clipped")));
    page.setText(1, L"Short");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    page.setText(1, key);
    EXPECT_THAT(user.layoutProblems(), ElementsAre(HasSubstr("clipped")));
}

TEST_F(ControlsTest, TheDriverReportsBadLayoutAndRefusesWhatAPersonCouldNotDo)
{
    const std::wstring key = L"A key that is far too long for the room that it has been given";
    page.addText({.id = 1, .rect = row(0), .text = key});
    page.addButton({.rect = row(1), .caption = L"Under"});
    page.addButton({.rect = row(1).moved(5, 5), .caption = L"Over"});
    page.addButton({.rect = row(2).moved(700, 0), .caption = L"Twin"});
    page.addButton({.id = 2, .rect = row(3), .caption = L"Twin"});
    page.addButton({.rect = wux::Rect::at(300, 10, 80, 20), .caption = L"High"}); // a page shows nothing there
    run();
    EXPECT_THAT(user.layoutProblems(),
                ElementsAre(HasSubstr("\"High\" (id 0 at 300,10 size 80x20) lies under"), HasSubstr("clipped"),
                            HasSubstr("overlaps \"Over\""), HasSubstr("outside")));
    EXPECT_EQ(page.text(1), key);
    // Only Under is covered by Over. Twin is ambiguous and Missing does not exist, yet their
    // messages must name Over too, so the error has to describe what is on the screen.
    for (const char* name : {"Under", "Twin", "Missing"})
        EXPECT_THAT([&] { user.click(name); }, testing::ThrowsMessage<DriverError>(HasSubstr("\"Over\" (id")));
    EXPECT_THROW(user.lastMessage(), DriverError);
    // The index counts from 0, so this is the second Twin, the one with id 2 that lies inside the
    // window.
    user.click({"Twin", 1});
    EXPECT_THAT(sent(), ElementsAre(2));
}

} // namespace
