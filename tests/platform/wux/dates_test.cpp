/*
 * Types into a date field as a user would and compares the date it holds with the text it shows.
 * The two differ while a date is being typed; leaving the field or pressing Enter settles it,
 * either with a new date and one command or with the old date and a notification.
 */
#include "window_fixture.h"

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

namespace {

enum { start = 1, other };

class DatesTest : public WindowTest {
protected:
    DatesTest()
    {
        page.addText({.rect = row(0), .text = L"Start Date"});
        // Has no caption of its own, so the tests find it by the label above it.
        page.addDate({.id = start, .rect = row(1), .date = Date{5, 9, 2026}});
        page.addEdit({.id = other, .rect = row(2), .cue = L"Other"});
    }

    Date shown() const { return page.date(start); }
    std::string screenText() const { return user.text("Start Date"); }
};

TEST_F(DatesTest, TakesADateTypedWhole)
{
    run();
    user.type("Start Date", "14-Mar-2013").click("Other");
    EXPECT_EQ(shown(), (Date{14, 3, 2013}));
    EXPECT_EQ(user.text("Start Date"), "14-Mar-2013");
    EXPECT_THAT(sent(), ElementsAre(start));
}

TEST_F(DatesTest, TakesADateTypedPartByPartOrOverASelectionInAnyCase)
{
    run();
    // The hyphens are not typed: the field moves on to the next part by itself.
    user.click("Start Date").press("Home").typeKeys("14").typeKeys("Mar2013").press("Enter");
    EXPECT_EQ(shown(), (Date{14, 3, 2013}));
    user.click("Start Date").press("Ctrl+A").typeKeys("3-jUN-2014").press("Enter");
    EXPECT_EQ(shown(), (Date{3, 6, 2014}));
    EXPECT_EQ(user.text("Start Date"), "03-Jun-2014");
    EXPECT_THAT(sent(), ElementsAre(start, start));
}

TEST_F(DatesTest, RefusesWhatIsNoDateWhereItIsTypedAndSaysSoWhenOneIsLeftUnfinished)
{
    run();
    user.type("Start Date", "31-Feb-2013");
    // February has no 31st in any year, but the text is refused only at the digit that would
    // complete it.
    EXPECT_EQ(screenText(), "31-Feb-201");
    user.type("Start Date", "4x-May");
    EXPECT_EQ(screenText(), "4-May");
    user.click("Other");
    EXPECT_EQ(shown(), (Date{5, 9, 2026}));
    EXPECT_EQ(user.text("Start Date"), "05-Sep-2026");
    EXPECT_THAT(user.notifications(),
                ElementsAre(FieldsAre("Not a Date", "\"4-May\" is not a date, so the field keeps 05-Sep-2026.")));
    EXPECT_THAT(sent(), IsEmpty());
}

} // namespace
