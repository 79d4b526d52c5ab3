/*
 * Plays a user at a window and checks which command ids reach the handlers, and in what order.
 * Tests put handlers into `on` by id and then call run(); sent() hands over the ids gathered since
 * its previous call, so a check also clears the way for the next one. Several tests hold the query
 * handler inside waitForReply(), go on clicking and typing meanwhile, and then look at what was
 * kept, merged or dropped.
 */
#include "platform/system/keep_alive.h"
#include "platform/system/text.h"
#include "platform/wux/busy_guard.h"
#include "platform/wux/desktop.h"
#include "window_fixture.h"

#include <future>

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

enum { query = 1, other, name, third, timer, closeButton };

class CommandsTest : public WindowTest {
protected:
    CommandsTest()
    {
        page.addButton({.id = query, .rect = row(0), .caption = L"Query"});
        page.addButton({.id = other, .rect = row(1), .caption = L"Other"});
        page.addEdit({.id = name, .rect = row(2), .cue = L"Name"});
        page.addButton({.id = third, .rect = row(3), .caption = L"Third"});
        on[query] = [this](void*) { waitForReply(); };
    }

    // The loop body is empty because keepAlive() does the work of each round. The wait ends with
    // reply() or when keepAlive() returns false, as it does on quitting; without that second
    // condition a window stopped during a query would hang here.
    void waitForReply()
    {
        while (!replied && keepAlive()) {
        }
    }

    void reply()
    {
        replied = true;
        user.hurry(false);
    }

    bool replied = false;
};

TEST_F(CommandsTest, InputAndTicksDuringAQueryWaitForItsHandlerAndRepeatsMerge)
{
    on[timer] = [&](void*) { window.stopTimer(timer); };
    run();
    // The interval is 3,600,000 ms, one hour, so each stayAway(1h) makes one tick. The space
    // presses Other again, as the click left the focus there. Two letters, two presses and two
    // ticks thus shrink to one command each.
    window.setTimer(timer, 3'600'000);
    user.hurry().click("Query").type("Name", "ab").click("Other").typeKeys(" ").stayAway(1h).stayAway(1h);
    EXPECT_THAT(sent(), ElementsAre(query));
    EXPECT_EQ(user.text("Name"), "ab");
    reply();
    EXPECT_THAT(sent(), ElementsAre(name, other, timer));
}

TEST_F(CommandsTest, DropsWaitingCommandsOfDisabledControlsStoppedTimersAndPagesLeft)
{
    const wux::Page second{window, L"Second"};
    second.add(procedure);
    // Other and the timer are waiting when this handler disables the one and stops the other, so
    // neither command arrives. Third does arrive, and its handler shows the second page, which
    // drops the name command still waiting on the page left.
    on[query] = [&](void*) {
        waitForReply();
        page.enable(other, false);
        window.stopTimer(timer);
    };
    on[third] = [&](void*) { second.show(); };
    run();
    window.setTimer(timer, 3'600'000);
    user.hurry().click("Query").click("Other").stayAway(1h).click("Third").type("Name", "late");
    reply();
    EXPECT_THAT(sent(), ElementsAre(query, third));
}

TEST_F(CommandsTest, AMessageBoxLetsTimersTickButNotIntoThemselvesAndHoldsClicks)
{
    on[query] = [&](void*) {
        waitForReply();
        window.msgBox({L"Done", L"<b>plain</b>"});
    };
    on[timer] = [&](void*) {
        EXPECT_TRUE(window.messageBoxOpen());
        window.msgBox({L"Tick", L"Tock"});
        window.stopTimer(timer);
    };
    run();
    user.hurry().click("Query").click("Other");
    reply();
    // The timer is due every millisecond, yet a whole second under the Tock box brings only one
    // timer command, since its handler has not returned.
    window.setTimer(timer, 1);
    user.waitFor("Tock").stayAway(1s);
    EXPECT_THAT(sent(), ElementsAre(query, timer));
    // Each lastMessage() deals with the topmost box, first Tick and then the one beneath it; the
    // click on Other is delivered after both.
    EXPECT_EQ(user.lastMessage().title, "Tick");
    EXPECT_EQ(user.lastMessage().text, "<b>plain</b>");
    EXPECT_THAT(sent(), ElementsAre(other));
}

TEST_F(CommandsTest, AWindowClosedByItsHandlerStaysUsableAndShutsDownOnce)
{
    on[other] = [&](void*) {
        const CBusyGuard guard{page, {other}};
        window.closeHard();
        window.closeHard();
        page.setEditText(name, L"still here");
        window.msgBox({L"Closed", page.editText(name)});
    };
    run();
    EXPECT_EQ(user.click("Other").lastMessage().text, "still here");
    EXPECT_FALSE(user.running());
    EXPECT_THAT(sent(), ElementsAre(other, shutdownId));
}

TEST_F(CommandsTest, ClosingFromATimerAnswersAnOpenQuestionWithNo)
{
    int answer = 0;
    on[other] = [&](void*) { answer = window.msgBox({L"Delete", L"Sure?", wux::msgBoxType::yesNo}); };
    on[timer] = [&](void*) { window.closeHard(); };
    run();
    user.click("Other").click("Yes");
    EXPECT_EQ(answer, 4);
    user.click("Other").press("Enter");
    EXPECT_EQ(answer, wux::msgBoxNo);
    // Puts Yes back into answer, so that the No expected below cannot be left over from the Enter
    // case.
    user.click("Other").click("Yes");
    user.click("Other");
    window.setTimer(timer, 1);
    user.waitUntil([&] { return !user.running(); });
    EXPECT_EQ(answer, wux::msgBoxNo);
}

TEST_F(CommandsTest, TheCloseButtonAndTheWindowManagerOnlyAsk)
{
    window.addCaption(closeButton);
    run();
    user.click("Close").closeWindow();
    EXPECT_THAT(sent(), ElementsAre(closeButton, closeButton));
    EXPECT_TRUE(user.shows("Query"));
}

TEST_F(CommandsTest, GuardsNestRestoreWhatTheyDisabledAndKeepTheWindowOpen)
{
    page.enable(other, false);
    window.addToPreventQuitList(third);
    run();
    user.click("Name");
    {
        // The id 999 belongs to no control and must be tolerated. Third is not listed here but is
        // on the prevent-quit list, and is expected to be disabled too.
        const CBusyGuard outer{&window, L"Main", {query, other, name, 999}, true};
        {
            // Query is already disabled here, so the end of the inner guard must not enable it
            // while the outer one lasts.
            const CBusyGuard inner{page, {query}};
        }
        window.close();
        user.typeKeys(" ");
        EXPECT_FALSE(user.enabled("Query") || user.enabled("Name") || user.enabled("Third"));
    }
    EXPECT_TRUE(user.enabled("Query") && user.enabled("Third") && user.focused("Name"));
    EXPECT_FALSE(user.enabled("Other"));
    EXPECT_THAT(sent(), IsEmpty());
    EXPECT_FALSE(user.closeWindow().running());
}

TEST_F(CommandsTest, AHandlerRunsAnotherWindowWhichASecondInstanceDoesNotBypass)
{
    ASSERT_FALSE(wux_raw::openExistingInstance(L"main\\{1}"));
    ASSERT_TRUE(window.registerInstance(L"main\\{1}"));
    on[timer] = [&](void*) {
        // A click restarts the idle time. After an hour, a click and another hour it is only 1h,
        // so Main stays; the next hour makes 2h and the lock window opens.
        if (wux::idleTime() < 2h)
            return;
        window.hideWindow();
        wux_raw lock{{.title = L"Lock", .procedure = [](wux_raw& self, int, void*) { self.close(); }}};
        lock.addButton(L"Lock", {.id = 1, .rect = row(0), .caption = L"Unlock", .isDefault = true});
        // Lasts until the lock window closes, which is why the main window can be shown again
        // straight after it.
        lock.create();
        window.showWindow();
    };
    run();
    window.setTimer(timer, 3'600'000);
    EXPECT_EQ(user.stayAway(1h).click("Other").stayAway(1h).title(), "Main");
    EXPECT_EQ(user.stayAway(1h).title(), "Lock");
    EXPECT_TRUE(wux_raw::openExistingInstance(L"main\\{1}"));
    user.press("Tab");
    EXPECT_FALSE(window.windowVisible());
    EXPECT_EQ(user.press("Enter").title(), "Main");
}

TEST_F(CommandsTest, QuittingEndsAWaitOnTheGuiThreadOnly)
{
    bool otherThreadGoesOn = false;
    on[query] = [&](void*) {
        waitForReply();
        otherThreadGoesOn = std::async(std::launch::async, keepAlive).get();
    };
    run();
    user.hurry().click("Query").stop();
    EXPECT_THAT(sent(), ElementsAre(query, shutdownId));
    EXPECT_TRUE(otherThreadGoesOn);
}

TEST_F(CommandsTest, HistoryIsAStackAndEachPageHasItsOwnProcedure)
{
    std::vector<int> pageCommands;
    for (const auto* pageName : {L"A", L"B"})
        EXPECT_TRUE(window.addPage(pageName, [&](wux_raw&, int id, void*) { pageCommands.push_back(id); }));
    EXPECT_FALSE(window.addPage(L"A", procedure));
    window.addButton(L"A", {.id = other, .rect = row(0), .caption = L"On A"});
    window.addButton(L"", {.id = 77, .rect = row(5), .caption = L"Common"});
    run();
    // Missing is ignored, and showing A again goes back to its place in the history: Main, A, B
    // becomes Main, A, so the previous page is Main and not B.
    for (const auto* pageName : {L"A", L"B", L"Missing", L"A"})
        window.showPage(pageName);
    EXPECT_EQ(window.previousPage(), L"Main");
    user.click("On A").click("Common");
    EXPECT_THAT(pageCommands, ElementsAre(other));
    EXPECT_THAT(sent(), ElementsAre(77));

    std::wstring text, error;
    EXPECT_TRUE(window.controlEnabled(L"B", 77));
    EXPECT_FALSE(window.getText(L"A", other, text, error));
    EXPECT_FALSE(window.getText(L"Missing", 1, text, error));
    EXPECT_NE(error, L"");
}

TEST_F(CommandsTest, AnEmptyListOfYearsOpensAtThisYear)
{
    const std::wstring thisYear = std::to_wstring(localTimeNow().date.year);
    constexpr int year = 20;
    page.addComboBox({.id = year, .rect = row(4), .items = {L"1901", thisYear, L"2999"}});
    run();
    page.focus(year);
    // Esc leaves the field empty, while Enter takes the entry at which the list opened, this year
    // and not 1901.
    user.press("F4").press("Esc");
    EXPECT_EQ(page.comboText(year), L"");
    user.press("F4").press("Enter");
    EXPECT_EQ(page.comboText(year), thisYear);
}

} // namespace
