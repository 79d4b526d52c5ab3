/*
 * Presses keys and mouse buttons on a shown page and compares the ids of the commands that reach
 * the fixture's procedure. The page is filled in the constructor, before run() creates the window.
 * sent() empties the list as it returns it, so each expectation covers only the steps since the
 * one before.
 */
#include "window_fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

enum { back = 1, refresh, name, ask, list, edit, second };

class KeysTest : public WindowTest {
protected:
    KeysTest()
    {
        page.addImage({.id = back, .rect = row(0), .icon = icon::back, .tooltip = L"Back", .key = wux::imageKey::back});
        page.addImage({.id = refresh,
                       .rect = row(1),
                       .icon = icon::refresh,
                       .tooltip = L"Refresh",
                       .key = wux::imageKey::refresh});
        page.addEdit({.id = name, .rect = row(2), .cue = L"Name"});
        page.addButton({.id = ask, .rect = row(3), .caption = L"Ask"});
        page.addListview({.id = list,
                          .rect = row(4, 100),
                          .columns = {{L"Term", 150}},
                          .menu = {{edit, L"Edit Term", icon::menuEdit}}});
        page.fillList(list, {{L"Term 1"}});
    }
};

TEST_F(KeysTest, AltLeftAndTheMouseBackButtonGoBackAndF5RefreshesWhileTheirImagesCanBeClicked)
{
    run();
    // Selecting the row sends the list's own id, which is why `list` stands between `refresh` and
    // the second `back`.
    user.click("Name").press("Alt+Left").press("F5").select("Term 1").pressMouseBack();
    EXPECT_THAT(sent(), ElementsAre(back, refresh, list, back));

    page.enable({back, refresh}, false);
    user.press("Alt+Left").press("F5").pressMouseBack();
    EXPECT_THAT(sent(), IsEmpty());

    const wux::Page other{window, L"Other"};
    other.add(procedure);
    other.create();
    // With the images enabled again, the other page being shown is all that can keep the keys
    // silent.
    page.enable({back, refresh}, true);
    other.show();
    user.press("Alt+Left").press("F5").pressMouseBack();
    EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(KeysTest, EscAnswersAQuestionNoAndClosesAMenu)
{
    std::vector<int> answers;
    on[ask] = [&](void*) {
        // The second box opens within the same command, once the first has its answer, so a
        // message is still open after the first Esc.
        answers.push_back(window.msgBox({L"Delete", L"Delete it?", wux::msgBoxType::yesNo}));
        answers.push_back(window.msgBox({L"Deleted", L"It is gone."}));
    };
    run();
    user.click("Ask").press("Esc");
    EXPECT_TRUE(user.messageOpen());
    user.press("Esc");
    EXPECT_THAT(answers, ElementsAre(wux::msgBoxNo, wux::msgBoxOk));

    EXPECT_THAT(user.rightClick("Term 1").menuItems(), ElementsAre("Edit Term"));
    EXPECT_THAT(user.press("Esc").menuItems(), IsEmpty());
    // The right click on the row accounts for `list`; `edit` is absent because Esc closed the menu
    // without a choice.
    EXPECT_THAT(sent(), ElementsAre(ask, list));
}

} // namespace
