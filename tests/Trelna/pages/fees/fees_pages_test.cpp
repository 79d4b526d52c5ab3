/*
 * Checks the fee structures of streams, classes and students, the discounts, and the Fees page
 * that adds them up into what each student owes. The tests fill the editors through the window
 * driver, or store records directly as another client would, and then compare messages, computed
 * amounts and stored rows. Many of them let another user change something between the opening of a
 * form and its write, by a hook on the request or by SQL: the Save is refused, the form keeps what
 * was typed, and a further Save can store it. Structures build on each other from stream to class
 * to student, so the order in which they are stored matters.
 */
#include "Trelna/core/texts.h"
#include "Trelna/pages/fees/structure_ids.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/discounts.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/payments.h"
#include "Trelna/tables/student_move.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

using namespace testing;

namespace {

// The editors of all three levels use this title; the discount page has another.
constexpr const char* savingFailed = "Saving Fee Structure Failed";

/// Two classes of three students in the stream "Form 1".
class FeesPagesTest : public ClientTest {
protected:
    // Six students at three per class make two classes of one stream, so a test can set the class
    // it works on against a neighbour under the same stream structure.
    FeesPagesTest() : ClientTest{{.students = 6, .studentsPerClass = 3, .termsWithMarks = 0}}
    {
        // GoogleTest's fatal assertions cannot be used in a constructor, so a failed read is
        // reported and the test still runs, with an empty class.
        EXPECT_TRUE(CClass::readClass(school.classIDs[0], classInfo, error)) << toNarrow(error);
    }

    // The school holds its IDs as wide text, while the driver and the SQL take narrow text; these
    // helpers convert them for the first term and the first class.
    std::string year() const { return toNarrow(school.year); }
    std::string term() const { return toNarrow(school.termIDs[0]); }
    std::string classID() const { return toNarrow(school.classIDs[0]); }
    // Counts from 0 in the order in which the class lists its students, so 0 to 2 are valid here.
    std::string studentID(int index) const { return toNarrow(classInfo.students[index].studentID); }

    void goHome()
    {
        // Steps back until a page offers no way back. The helpers below start from the Admin
        // button there, so they work from whatever page a test was left on, even an editor with a
        // refused save.
        while (user.shows("Go to previous page"))
            user.click("Go to previous page");
    }

    WindowDriver& openStreamPage()
    {
        // Ends with the year and term chosen but no stream selected, because callers go on to
        // select, right-click or look at the bare page.
        goHome();
        return user.click("Admin")
            .click("School")
            .click("Stream Fee Structure")
            .choose("Year", year())
            .choose("Term", term());
    }

    WindowDriver& openFees()
    {
        // Selecting the class makes the page compute its fees, so calling this again also picks up
        // what was stored meanwhile. Without a structure for the stream or the class, it ends with
        // a message instead.
        goHome();
        user.click("Admin").click("Fees").choose("Year", year()).choose("Term/Semester", term());
        return user.select(classID());
    }

    /// Tuition 1000 and Levy 250.50, 20 per course, in three instalments.
    void addStreamStructure()
    {
        // Goes through the editor and not the table, so the structure is stored with the plan of
        // instalments that the editor made.
        openStreamPage().select("Form 1").click("Click to add a new fee structure to the database");
        EXPECT_THAT(user.layoutProblems(), IsEmpty());
        user.type("e.g. US$", "US$").toggle("Charge per Course", true).type("e.g. 20.55", "20");
        // The count comes first, since it brings up the rows that the names and amounts are typed
        // into.
        setItemCount(2);
        user.type("e.g. Tuition", "Tuition").type(byId(editor::itemAmount), "1000");
        // The amount boxes have consecutive ids, so the second item's is one above the first's.
        user.type("e.g. Levy", "Levy").type(byId(editor::itemAmount + 1), "250.50");
        // Split Fixed Items stays off: the fixed 1250.50 falls due whole in the first instalment,
        // and just the course charges are spread over the three.
        setSplit(3);
        // 1000 + 250.50 = 1250.50. The charge for courses shows as a question mark because
        // students of a stream take different numbers of courses.
        EXPECT_TRUE(user.shows("Total per Student = US$ 1250.50 + ?"));
        EXPECT_THAT(user.column("Amount"), ElementsAre("1250.50 + ?", "?", "?"));
        user.click("Save");
        // The editor closes only when the save succeeded, so the page on show is the proof of it.
        EXPECT_EQ(user.page(), "Stream Fee Structure");
    }

    // Adds or removes item rows, so it has to come before typing into them.
    void setItemCount(int count) { user.type(byId(editor::itemCount), std::to_string(count)); }
    void setSplit(int count) { user.type(byId(editor::split), std::to_string(count)); }

    // Stores a payment of the student for this class and term without any window. A Fees page that
    // is already open shows it only after the class is selected again.
    void pay(int student, double amount, const std::wstring& currency = L"US$")
    {
        // Six decimals keep an amount that is finer than a cent, such as 744.975, as it is; it is
        // stored as 744.975000.
        CStudentPayments::studentPayment payment{.studentID = classInfo.students[student].studentID,
                                                 .year = classInfo.classYear,
                                                 .termID = school.termIDs[0],
                                                 .programmeID = textInParentheses(classInfo.programme),
                                                 .streamID = classInfo.stream,
                                                 .classID = classInfo.classID,
                                                 .description = L"Fees",
                                                 .category = L"Student Fees",
                                                 .amount = formatFixed(amount, 6),
                                                 .currency = currency,
                                                 .createdBy = L"admin"};
        // The insert hands back two texts through these, which no test here looks at.
        std::wstring number, receipt;
        ASSERT_OK(CStudentPayments::insertStudentPayment(payment, number, receipt, error));
    }

    // How many courses the student is charged for: those of the whole class and those listed for
    // him alone. With seven class courses and two student courses that name him, it returns 9.
    int coursesOf(int student) const
    {
        const auto& id = classInfo.students[student].studentID;
        int courses = static_cast<int>(classInfo.courses.size());
        // Student courses carry their own list of students; one that does not name him adds 0.
        for (const auto& course : classInfo.studentCourses)
            courses += static_cast<int>(std::ranges::count(course.students, id, &CClass::student::studentID));
        return courses;
    }

    std::vector<std::string> rowOf(int student)
    {
        // Looks a student up by the fourth column, his ID, so tests do not depend on the order of
        // the rows.
        for (const auto& row : user.rows("Student ID"))
            if (row[3] == studentID(student))
                return row;
        // An empty row matches none of the expected rows, so a missing student fails the
        // comparison and not the access to a column.
        return {};
    }

    // A structure for this term in US$, with the given items and no dates of the term. It holds no
    // instalments either, so a reader has to plan them.
    FeeStructure feesOf(std::vector<FeeStructure::fixedFeeItem> items) const
    {
        FeeStructure fees;
        fees.year = school.year;
        fees.termID = school.termIDs[0];
        fees.currency = L"US$";
        fees.fixedFeeItems = std::move(items);
        return fees;
    }

    // Structures stored without the windows, as another client stores them.

    void storeStreamStructure()
    {
        // The stream's level: 1000 for each student of "Form 1", in both classes.
        require(CStreamFeeStructure::insertStreamFeeStructure(
                    {feesOf({{L"Tuition", L"1000"}}), feeStructureKey(school.termIDs[0], L"Form 1"), L"Form 1"}, error),
                error);
    }

    // The class's level: 100 more. The class is a parameter because some tests need a structure in
    // the neighbouring class instead of, or next to, the one they work on.
    void storeClassStructure(const std::wstring& classID)
    {
        require(
            CClassFeeStructure::insertClassFeeStructure(
                {feesOf({{L"Trip", L"100"}}), feeStructureKey(school.termIDs[0], classID), classID, L"Form 1"}, error),
            error);
    }

    // The student's level: 300 more. The key joins term, class and student, so the structure
    // belongs to him in this class only. It can be stored here even when the class has no
    // structure.
    void storeStudentStructure(int student)
    {
        const auto& id = classInfo.students[student].studentID;
        require(CStudentFeeStructure::insertStudentFeeStructure(
                    {feesOf({{L"Boarding", L"300"}}), studentFeeKey(school.termIDs[0], classInfo.classID, id),
                     classInfo.classID, id},
                    error),
                error);
    }

    // The first class as the constructor read it. It is not read again when a test changes the
    // class, which lets tests write it back with updateClass to undo what another user did.
    CClass::classInfo classInfo;
};

TEST_F(FeesPagesTest, StructuresAtThreeLevelsAndADiscountMakeWhatEachStudentOwes)
{
    // The stream comes first, because a class structure is refused while its stream has none.
    addStreamStructure();

    openFees();
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    user.rightClick(classID()).click("Add Class Fee Structure");
    EXPECT_EQ(user.page(), "Add Class Fee Structure");
    // The currency is not typed here: it is taken from the stream's structure.
    EXPECT_TRUE(user.shows("US$"));
    setItemCount(1);
    user.type("e.g. Tuition", "Trip").type(byId(editor::itemAmount), "100").click("Save");
    EXPECT_EQ(user.page(), "Fees");

    user.select(studentID(1)).rightClick(studentID(1)).click("Add Student Fee Structure");
    setItemCount(1);
    user.type("e.g. Tuition", "Boarding").type(byId(editor::itemAmount), "300").click("Save");

    user.select(studentID(0)).rightClick(studentID(0)).click("Student Discount");
    EXPECT_EQ(user.page(), "Student Discount");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    // Ten per cent, to be taken off the stream's and the class's fees alike.
    user.click("Percentage").type("e.g. 5", "10").type("Discount Description:", "Sibling").click("Save");
    EXPECT_EQ(user.page(), "Fees");

    // One student pays in part, one pays too much, and one pays in a currency that the fees are
    // not in. Selecting the class again then computes the fees with these payments.
    pay(0, 500);
    pay(1, 5000);
    pay(2, 99, L"EUR");
    user.select(classID());

    // By hand: the stream charges 1250.50 and 20 a course, the class 100; the first student has 10% off both.
    std::vector<double> totals;
    // The expected totals. A student with 10 courses would come to 1250.50 + 200 + 100 = 1550.50.
    for (int student = 0; student < 3; ++student)
        totals.push_back(1250.50 + 20 * coursesOf(student) + 100);
    // With 10 courses: 1550.50 less 10% is 1395.45, and 895.45 is owed after the 500 paid.
    totals[0] *= 0.9;
    totals[1] += 300;
    const double owed0 = totals[0] - 500;
    // The last four columns are the total, what was paid, what is still owed and what was paid too
    // much.
    EXPECT_THAT(rowOf(0),
                ElementsAre("1", _, _, studentID(0), "partial", std::to_string(coursesOf(0)),
                            toNarrow(formatFixed(totals[0], 2)), "500.00", toNarrow(formatFixed(owed0, 2)), "0.00"));
    // 5000 is more than he owes, so nothing is owed and the rest stands in the last column.
    EXPECT_THAT(rowOf(1), ElementsAre("2", _, _, studentID(1), "paid", _, toNarrow(formatFixed(totals[1], 2)),
                                      "5000.00", "0.00", toNarrow(formatFixed(5000 - totals[1], 2))));
    // The 99 EUR are not counted against fees in US$, so he has paid nothing.
    EXPECT_THAT(rowOf(2), ElementsAre("3", _, _, studentID(2), "not paid", _, toNarrow(formatFixed(totals[2], 2)),
                                      "0.00", toNarrow(formatFixed(totals[2], 2)), "0.00"));
    EXPECT_TRUE(user.shows("Currency: US$"));
    EXPECT_TRUE(user.shows(toNarrow(formatFixed(totals[0] + totals[1] + totals[2], 2))));
    // 500 + 5000; the payment in EUR is left out of the sum too.
    EXPECT_TRUE(user.shows("5500.00"));
    // What the class still owes is the sum of the debts. The second student's surplus is not set
    // off against the others.
    EXPECT_TRUE(user.shows(toNarrow(formatFixed(owed0 + totals[2], 2))));

    EXPECT_EQ(state().fees.combinedFees.students.size(), 3U);
    EXPECT_EQ(user.resize(1000, 600).layoutProblems(), WindowDriver::Texts{});
}

TEST_F(FeesPagesTest, TheEditorKeepsTheInstalmentsItShowsAndRefusesWhatIsMissing)
{
    // Saving the empty form asks for what is missing one thing at a time: the currency first, and
    // then, with no charge per course, an item.
    openStreamPage().select("Form 1").click("Click to add a new fee structure to the database").click("Save");
    EXPECT_THAT(user.lastMessage(), isMessage(savingFailed, "Please specify the currency"));
    user.type("e.g. US$", "US$").click("Save");
    EXPECT_EQ(user.lastMessage().text,
              "If the fee structure does not involve charging per Course, please define at least one Fixed Item");
    setItemCount(2);
    // Puts the focus on the currency, from where Tab has to walk through the fields in the order
    // they are read, with both item rows between the count and the split.
    user.click("e.g. US$");
    for (const Target& next :
         {Target{"Charge per Course"}, byId(editor::itemCount), Target{"e.g. Tuition"}, byId(editor::itemAmount),
          Target{"e.g. Levy"}, byId(editor::itemAmount + 1), byId(editor::split), Target{"Split Fixed Items"}})
        EXPECT_TRUE(user.press("Tab").focused(next)) << next.name;
    // The second row is still empty, and one incomplete row is enough to refuse the whole
    // structure.
    user.type("e.g. Tuition", "Tuition").type(byId(editor::itemAmount), "100").click("Save");
    EXPECT_EQ(user.lastMessage().text, "One or more fixed items has either a missing Name or a missing Amount");

    user.type("e.g. Levy", "Levy").type(byId(editor::itemAmount + 1), "50").toggle("Split Fixed Items", true);
    setSplit(3);
    // With the fixed items split, the instalments are (100 + 50) / 3 = 50.
    EXPECT_THAT(user.column("Amount"), ElementsAre("50.00", "50.00", "50.00"));
    // A save that cannot reach the server leaves the editor open with its contents, so that the
    // same button works, with nothing typed again, once the server is back.
    server.stop();
    EXPECT_EQ(user.click("Save").lastMessage().title, savingFailed);
    EXPECT_EQ(user.page(), "Add Fee Structure");
    server.start();
    user.click("Save");
    EXPECT_EQ(user.page(), "Stream Fee Structure");
    EXPECT_TRUE(user.shows("Total per Student = US$ 150.00")) << user.screen();

    CStreamFeeStructure::streamFeeStructure stored;
    ASSERT_OK(CStreamFeeStructure::readStreamFeeStructure(school.termIDs[0] + L" <Form 1>", stored, error));
    EXPECT_EQ(stored.split, 3);
    ASSERT_EQ(stored.paymentItems.size(), 3U);
    // The plan is stored along with the items, with the same amounts as the editor showed.
    EXPECT_DOUBLE_EQ(stored.paymentItems[0].amount, 50);

    user.rightClick("Form 1").click("Edit Fee Structure");
    EXPECT_EQ(user.page(), "Edit Fee Structure");
    EXPECT_THAT(user.column("Amount"), ElementsAre("50.00", "50.00", "50.00"));
    // The stored plan must follow the new amount: (100 + 80) / 3 = 60.
    user.type(byId(editor::itemAmount + 1), "80").click("Save");
    ASSERT_OK(CStreamFeeStructure::readStreamFeeStructure(school.termIDs[0] + L" <Form 1>", stored, error));
    EXPECT_EQ(stored.fixedFeeItems.back().amount, L"80");
    EXPECT_DOUBLE_EQ(stored.paymentItems[0].amount, 60);
}

TEST_F(FeesPagesTest, AFileOfAnEarlierReleaseWithAmountsOfMoreDecimalsOpensAsItWasAndAddsUp)
{
    // As an earlier release stored them: the items and the payment as typed, the instalments as exact quotients.
    CStreamFeeStructure::streamFeeStructure fees;
    fees.year = school.year;
    fees.termID = school.termIDs[0];
    fees.currency = L"US$";
    // Together 1489.945, half a cent over a whole number of cents, which is what the rounding
    // below turns on.
    fees.fixedFeeItems = {{L"Tuition", L"1000"}, {L"Levy", L"489.945"}};
    fees.split = 4;
    fees.splitFixed = true;
    CTerm::term term;
    ASSERT_OK(CTerm::readTerm(fees.termID, term, error));
    // With its dates, unlike the structures from feesOf, so that the plan built next is a complete
    // one.
    fees.termStart = term.termStart;
    fees.termEnd = term.termEnd;
    fees.paymentItems = buildInstalmentPlan(fees);
    // Replaces the planned amounts by the plain quotient 372.48625. Four times its rounded text
    // 372.49 would make 1489.96, so the pages cannot simply show the text and still add up.
    for (auto& instalment : fees.paymentItems) {
        instalment.amount = 1489.945 / 4;
        instalment.amountText = L"372.49";
    }
    ASSERT_OK(CStreamFeeStructure::insertStreamFeeStructure({fees, fees.termID + L" <Form 1>", L"Form 1"}, error));
    pay(0, 744.975);
    // Items, instalments and payment as one text, to compare before and after: looking at old
    // amounts must not rewrite them.
    const auto storedValues = [&] {
        return scalar("SELECT StreamFeeStructFixedFeeItems || StreamFeeStructPaymentItems FROM StreamFeeStructure01") +
               " " + scalar("SELECT Amount FROM StudentPayments01");
    };
    const std::string before = storedValues();
    // Makes sure that the half cent really was stored, or the checks below would prove nothing.
    ASSERT_THAT(before, EndsWith(" 744.975000"));

    openFees();
    // Total and payment are rounded first and subtracted then: 1489.95 - 744.98 = 744.97, so the
    // row adds up as it is shown.
    EXPECT_THAT(rowOf(0), ElementsAre("1", _, _, studentID(0), "partial", _, "1489.95", "744.98", "744.97", "0.00"));
    EXPECT_THAT(rowOf(1), ElementsAre("2", _, _, studentID(1), "not paid", _, "1489.95", "0.00", "1489.95", "0.00"));
    // These three are sums of the rounded rows: 3 x 1489.95 = 4469.85, then 744.98 alone, then
    // 744.97 + 2 x 1489.95 = 3724.87.
    EXPECT_EQ(user.text(byId(23032)), "4469.85");
    EXPECT_EQ(user.text(byId(23034)), "744.98");
    EXPECT_EQ(user.text(byId(23038)), "3724.87");

    openStreamPage().select("Form 1");
    EXPECT_TRUE(user.shows("489.95"));
    EXPECT_TRUE(user.shows("Total per Student = US$ 1489.95"));
    // 148995 cents in four parts are 37248 with 3 left over, so the first three instalments get a
    // cent more and the sum is exactly 1489.95.
    EXPECT_THAT(user.column("Amount"), ElementsAre("372.49", "372.49", "372.49", "372.48"));

    // Saved again only once what was typed is in cents.
    user.rightClick("Form 1").click("Edit Fee Structure");
    EXPECT_THAT(user.column("Amount"), ElementsAre("372.49", "372.49", "372.49", "372.48"));
    // The Levy of 489.945 is still in the form, so even an unchanged save is refused, and the
    // stored values stay as they were.
    user.click("Save");
    EXPECT_THAT(user.lastMessage(), isMessage(savingFailed, "An amount of money can have at most two decimals"));
    EXPECT_EQ(storedValues(), before);
    // 148994 cents leave a remainder of 2, so now two instalments are a cent higher than the other
    // two.
    user.type(byId(editor::itemAmount + 1), "489.94").click("Save");
    EXPECT_EQ(user.page(), "Stream Fee Structure");
    EXPECT_THAT(user.column("Amount"), ElementsAre("372.49", "372.49", "372.48", "372.48"));
}

TEST_F(FeesPagesTest, TheFeesPageAsksForOneClassAndHidesWhatItCannotCompute)
{
    // No structure is stored yet, so selecting the class has nothing to compute from: it says so
    // and hides the totals.
    openFees();
    EXPECT_THAT(user.lastMessage(),
                isMessage("Calculating Fees Failed",
                          "Neither the Stream nor the Class Fee Structure is defined for the selected Class."));
    EXPECT_FALSE(user.shows("Total Expected:"));
    // A class adds to its stream, so the editor does not open while the stream has nothing to add
    // to.
    user.rightClick(classID()).click("Add Class Fee Structure");
    EXPECT_THAT(user.lastMessage(), isMessage("Adding Fee Structure Failed", HasSubstr("The Stream has no fee")));

    CStreamFeeStructure::streamFeeStructure fees;
    fees.year = school.year;
    fees.termID = school.termIDs[0];
    fees.currency = L"US$";
    fees.fixedFeeItems = {{L"Tuition", L"100"}};
    // Stored behind the page's back, so the class has to be selected once more before the totals
    // appear.
    ASSERT_OK(CStreamFeeStructure::insertStreamFeeStructure({fees, fees.termID + L" <Form 1>", L"Form 1"}, error));
    user.select(classID());
    EXPECT_TRUE(user.shows("Total Expected:"));
    // Two classes hide the totals without a word, since several may be selected for other actions.
    // A message comes only from an action that needs a single one.
    user.selectRows({classID(), toNarrow(school.classIDs[1])});
    EXPECT_FALSE(user.messageOpen()) << "Selecting several classes is no mistake";
    EXPECT_FALSE(user.shows("Total Expected:"));
    user.rightClick(classID()).click("View Fees Status");
    EXPECT_EQ(user.lastMessage().text, "Please select a single Class");
    user.rightClick(classID()).click("Add Class Fee Structure");
    EXPECT_EQ(user.lastMessage().text, "Check to make sure a single Class is selected in the list");
}

TEST_F(FeesPagesTest, AStreamStructureWithClassStructuresStaysAndADeletionRecomputes)
{
    // A stream structure with one class structure on top of it, the least that blocks its
    // deletion.
    addStreamStructure();
    openFees();
    user.rightClick(classID()).click("Add Class Fee Structure");
    setItemCount(1);
    user.type("e.g. Tuition", "Trip").type(byId(editor::itemAmount), "100").click("Save");

    // Deleting it would leave the class structure without the one it adds to, so it is refused
    // even after the user said Yes.
    openStreamPage().select("Form 1").click("Click to delete the selected fee structure").click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Deleting Fee Structure Failed",
                                              "The Fee Structure currently has 1 Class Fee Structure that inherits "
                                              "from it."));

    // Once the class structure is gone, the page has to fall back to the stream's fees alone
    // without being asked to.
    openFees().rightClick(classID()).click("Delete Class Fee Structure").click("Yes");
    EXPECT_EQ(user.lastMessage().title, "Fee Structure Deleted");
    EXPECT_EQ(state().fees.combinedFees.students.size(), 3U) << "The Fees page was computed again";
    // The fees of the class's own structure are emptied, while the combined ones still cover its
    // three students.
    EXPECT_TRUE(state().fees.classFees.students.empty());
}

TEST_F(FeesPagesTest, AStreamStructureSavedBeforeAClassIsChosenOnTheFeesPageAsksNothingThere)
{
    // Leaves the Fees page behind with no class chosen. Saving a structure makes that page compute
    // again where it can, and here it must not ask for a class on a page the user is not looking
    // at.
    user.click("Admin").click("Fees");
    addStreamStructure();
    EXPECT_FALSE(user.messageOpen()) << "The Fees page has nothing to compute again";

    // The same with two classes selected: the last message has to be the one about the deletion,
    // not a request for a single class.
    openFees().selectRows({classID(), toNarrow(school.classIDs[1])});
    openStreamPage().select("Form 1").click("Click to delete the selected fee structure").click("Yes");
    EXPECT_EQ(user.lastMessage().title, "Fee Structure Deleted");
}

TEST_F(FeesPagesTest, AStudentsOwnStructureChargesHisCourses)
{
    addStreamStructure();
    // A student's structure adds to his class's, so the class needs one first.
    openFees().rightClick(classID()).click("Add Class Fee Structure");
    setItemCount(1);
    user.type("e.g. Tuition", "Trip").type(byId(editor::itemAmount), "100").click("Save");
    user.select(studentID(0)).rightClick(studentID(0)).click("Add Student Fee Structure");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    setItemCount(1);
    user.type("e.g. Tuition", "Music").type(byId(editor::itemAmount), "150");
    user.toggle("Charge per Course", true).type("e.g. 20.55", "10");
    // The fixed 150 stays in the first of two instalments, and only the course charges are halved.
    setSplit(2);
    const int courses = coursesOf(0);
    // For one student the courses are known, so there is no question mark. With 8 courses the
    // total is 150 + 80 = 230, in instalments of 190 and 40.
    EXPECT_TRUE(user.shows("Total per Student = US$ " + toNarrow(formatFixed(150 + 10 * courses, 2))));
    EXPECT_THAT(user.column("Amount"),
                ElementsAre(toNarrow(formatFixed(150 + 5 * courses, 2)), toNarrow(formatFixed(5 * courses, 2))));
    user.click("Save");

    user.rightClick(studentID(0)).click("View Student Fee Structure");
    EXPECT_EQ(user.page(), "Student Fee Structure");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    // The viewing page has to reach the total that the editor showed from what was stored.
    EXPECT_TRUE(user.shows("Total per Student = US$ " + toNarrow(formatFixed(150 + 10 * courses, 2))));
}

// A class's structure adds to its stream's, and a student's to his class's. Another client may delete or add one of
// them at any moment between what this one found and what it does.

TEST_F(FeesPagesTest, AStructureThatOneIsAddedToJustBeforeItsDeleteStays)
{
    // The second level runs with the rows of the first still stored, as none of its deletes went
    // through. The class table therefore holds the neighbour's structure too, and the count of
    // kept rows is narrowed to this class.
    const struct {
        std::function<void()> store;     ///< The structure to delete
        std::function<void()> addTo;     ///< What another client adds to it
        std::function<void()> askDelete; ///< On the page, up to the question
        std::string table;
        std::string kept; ///< Its row
        std::string refusal;
    } levels[]{
        {[&] { storeStreamStructure(); }, [&] { storeClassStructure(school.classIDs[1]); },
         [&] { openStreamPage().select("Form 1").click("Click to delete the selected fee structure"); },
         "StreamFeeStructure01", "StreamFeeStructure01",
         "The Fee Structure currently has 1 Class Fee Structure that inherits from it."},
        {[&] { storeClassStructure(classInfo.classID); }, [&] { storeStudentStructure(0); },
         [&] { openFees().rightClick(classID()).click("Delete Class Fee Structure"); }, "ClassFeeStructure01",
         "ClassFeeStructure01 WHERE ClassFeeStructClassID = '" + classID() + "'",
         "The Class Fee Structure currently has 1 Student Fee Structure that inherits from it."},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.table);
        level.store();
        // The question is opened while nothing inherits from the structure, so the page has no
        // reason to refuse yet.
        level.askDelete();
        // Another client adds to it after this one found it, as the delete goes out.
        beforeTheRequestWith("DELETE FROM " + level.table, level.addTo);
        EXPECT_THAT(user.click("Yes").lastMessage(), isMessage("Deleting Fee Structure Failed", level.refusal));
        // The refusal alone would not do: the row itself has to be there still.
        EXPECT_EQ(rowCount(level.kept), 1);
    }
}

TEST_F(FeesPagesTest, AStructureIsNotAddedToOneDeletedWhileItsEditorWasOpen)
{
    // Everything here rests on the stream's structure. The second level also needs the class
    // structure that the first one's Save leaves stored.
    storeStreamStructure();
    const struct {
        std::function<void()> openAdd;
        std::string table; ///< Of what it adds to
        std::function<void()> storeAgain;
        std::string added; ///< The table that the editor adds to
        std::string refusal;
    } levels[]{
        {[&] { openFees().rightClick(classID()).click("Add Class Fee Structure"); }, "StreamFeeStructure01",
         [&] { storeStreamStructure(); }, "ClassFeeStructure01", "The Fee Structure of Stream Form 1 no longer exists"},
        {[&] { openFees().select(studentID(0)).rightClick(studentID(0)).click("Add Student Fee Structure"); },
         "ClassFeeStructure01", [&] { storeClassStructure(classInfo.classID); }, "StudentFeeStructure01",
         "The Fee Structure of Class " + classID() + " no longer exists"},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.added);
        level.openAdd();
        // Remembered to prove that a refused save leaves the user in the same editor.
        const std::string editorPage = user.page();
        setItemCount(1);
        user.type("e.g. Tuition", "Laboratory").type(byId(editor::itemAmount), "80");
        // Another client deletes it as the new structure goes out.
        beforeTheRequestWith("INSERT INTO " + level.added, [&] { server.sql("DELETE FROM " + level.table); });
        // The number of notifications must not grow: a refused save may not be announced as done.
        const auto notified = user.notifications().size();
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage(savingFailed, level.refusal));
        EXPECT_EQ(user.notifications().size(), notified);
        EXPECT_EQ(rowCount(level.added), 0);
        EXPECT_EQ(user.page(), editorPage);
        EXPECT_EQ(user.text("e.g. Tuition"), "Laboratory");

        // Once it is back, the same Save stores what was typed.
        level.storeAgain();
        // Nothing is typed again here, so the form must have kept its whole content.
        user.click("Save");
        EXPECT_EQ(user.page(), "Fees");
        EXPECT_EQ(rowCount(level.added), 1);
    }
}

TEST_F(FeesPagesTest, AnEditOfAStructureDeletedMeanwhileIsNotReportedAsSaved)
{
    // One structure per level, so that each of the three editors has one to open.
    storeStreamStructure();
    storeClassStructure(classInfo.classID);
    storeStudentStructure(0);
    const struct {
        std::function<void()> openEdit;
        std::string table;
        std::string refusal;
    } levels[]{
        // From the lowest level up, so that the Fees page still lists the class's students.
        {[&] { openFees().select(studentID(0)).rightClick(studentID(0)).click("Edit Student Fee Structure"); },
         "StudentFeeStructure01", "The Fee Structure of Student " + studentID(0) + " no longer exists"},
        {[&] { openFees().rightClick(classID()).click("Edit Class Fee Structure"); }, "ClassFeeStructure01",
         "The Fee Structure of Class " + classID() + " no longer exists"},
        {[&] { openStreamPage().select("Form 1").rightClick("Form 1").click("Edit Fee Structure"); },
         "StreamFeeStructure01", "The Fee Structure of Stream Form 1 no longer exists"},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.table);
        // The editor has read the structure by the time it is deleted, and has no sign of that
        // until it saves.
        level.openEdit();
        const std::string editorPage = user.page();
        user.type(byId(editor::itemAmount), "90");
        server.sql("DELETE FROM " + level.table); // by another client
        const auto notified = user.notifications().size();
        // An update that finds no row changes nothing. The editor must report that and not take it
        // for a success, nor store the structure anew.
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage(savingFailed, level.refusal));
        EXPECT_EQ(user.notifications().size(), notified);
        EXPECT_EQ(rowCount(level.table), 0);
        EXPECT_EQ(user.page(), editorPage);
        EXPECT_EQ(user.text(byId(editor::itemAmount)), "90");
    }
}

/// Another user saves the class's structure while its editor is open here. The structure was stored without the term's
/// dates, so the editor shows its instalments planned anew.
TEST_F(FeesPagesTest, AnEditKeepsWhatAnotherUserSavedMeanwhileAndNamesWhatBothChanged)
{
    storeStreamStructure();
    storeClassStructure(classInfo.classID);
    const std::wstring key = feeStructureKey(school.termIDs[0], classInfo.classID);
    // Plays the other user. It edits a copy of the record as stored, and not the one prepared for
    // showing, so the plan worked out on reading does not get written along with the change.
    const auto theirEdit = [&](const std::function<void(FeeStructure&)>& change) {
        CClassFeeStructure::classFeeStructure shown, stored;
        ASSERT_OK(CClassFeeStructure::readClassFeeStructure(key, shown, error, &stored));
        auto edited = stored;
        change(edited);
        ASSERT_OK(CClassFeeStructure::updateClassFeeStructure(stored, edited, {}, error));
    };
    // Reads afresh on each call, so the checks see what is in the server at that moment.
    const auto storedFees = [&] {
        CClassFeeStructure::classFeeStructure stored;
        EXPECT_TRUE(CClassFeeStructure::readClassFeeStructure(key, stored, error)) << toNarrow(error);
        return stored;
    };

    openFees().rightClick(classID()).click("Edit Class Fee Structure");
    // This user changes the split and the other one a description. These do not touch each other,
    // so the Save keeps both without asking.
    user.toggle("Split Fixed Items", true);
    setSplit(2);
    theirEdit([](FeeStructure& fees) { fees.fixedFeeItems[0].description = L"Excursion"; });
    user.click("Save");
    ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;
    EXPECT_EQ(storedFees().fixedFeeItems.front().description, L"Excursion");
    // A description has no influence on the plan, so the two instalments made here still fit.
    EXPECT_EQ(storedFees().paymentItems.size(), 2U);

    openFees().rightClick(classID()).click("Edit Class Fee Structure");
    // Now both change the amount of the same item, 90 here and 80 there, and neither may silently
    // replace the other.
    user.type(byId(editor::itemAmount), "90");
    theirEdit([](FeeStructure& fees) { fees.fixedFeeItems[0].amount = L"80"; });
    // The refusal quotes the other user's items as they are now, so this user can decide before
    // saving again.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage(savingFailed, "The Fixed Items of the Fee Structure of Class " + classID() +
                                            " was changed by another user meanwhile to \"Excursion 80\". Nothing is "
                                            "saved: Save again to store what you typed."));
    EXPECT_EQ(user.page(), "Edit Class Fee Structure");
    EXPECT_EQ(user.text(byId(editor::itemAmount)), "90");
    // Nothing was written by the refused save: theirs is still the stored one.
    EXPECT_EQ(storedFees().fixedFeeItems.front().amount, L"80");

    // Saved again, knowing theirs: the items as typed here.
    user.click("Save");
    ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;
    EXPECT_EQ(storedFees().fixedFeeItems.front().amount, L"90");
    EXPECT_EQ(storedFees().paymentItems.size(), 2U);
}

/// The instalments are planned from the split, the charge and the items' total: one user's change of one and another's
/// of another are not merged into a plan that neither made, which would split the fees otherwise than it says.
TEST_F(FeesPagesTest, AnEditIsNotMergedWithAnotherUsersIntoInstalmentsThatDoNotFollowTheirSplit)
{
    storeStreamStructure();
    storeClassStructure(classInfo.classID);
    // The class structure is the one that both users edit, so this key is used throughout.
    const std::wstring key = feeStructureKey(school.termIDs[0], classInfo.classID);
    const auto storedFees = [&] {
        CClassFeeStructure::classFeeStructure stored;
        EXPECT_TRUE(CClassFeeStructure::readClassFeeStructure(key, stored, error)) << toNarrow(error);
        return stored;
    };

    // Stored with its plan, as the editor stores it.
    asAnotherClient([&] {
        CClassFeeStructure::classFeeStructure shown, stored;
        ASSERT_OK(CClassFeeStructure::readClassFeeStructure(key, shown, error, &stored));
        ASSERT_OK(CClassFeeStructure::updateClassFeeStructure(stored, shown, {}, error));
    });

    // Split Fixed Items on, into one instalment: the plan stays as it was.
    openFees().rightClick(classID()).click("Edit Class Fee Structure");
    // Changes the toggle only. With one instalment there is nothing to divide, so the instalments
    // on this side are the same as the stored ones.
    user.toggle("Split Fixed Items", true);
    asAnotherClient([&] {
        CClassFeeStructure::classFeeStructure shown, stored;
        ASSERT_OK(CClassFeeStructure::readClassFeeStructure(key, shown, error, &stored));
        // Starts from the record as shown, whose plan is complete, and plans again after the
        // charge and the split are changed, so the other user's record agrees with itself.
        auto edited = shown;
        edited.chargePerCourse = true;
        edited.chargePerCourseAmount = L"20";
        edited.split = 3;
        edited.paymentItems = buildInstalmentPlan(edited);
        ASSERT_OK(CClassFeeStructure::updateClassFeeStructure(stored, edited, {}, error));
    });
    // No single field was changed by both, yet a merge would join this user's toggle to a plan of
    // three instalments made without it. So the refusal names each part of the plan that the other
    // one changed.
    const auto refusal = user.click("Save").lastMessage();
    EXPECT_EQ(refusal.title, savingFailed);
    for (const char* named : {"The Charge per Course of the Fee Structure of Class",
                              "changed by another user meanwhile "
                              "to \"20\"",
                              "The Split Fees Into of", "to \"3\"", "The Instalments of"})
        EXPECT_THAT(refusal.text, HasSubstr(named));
    EXPECT_EQ(user.page(), "Edit Class Fee Structure");
    // The other user's record stands as it was saved, with none of this user's toggle in it.
    EXPECT_FALSE(storedFees().splitFixed);
    EXPECT_EQ(storedFees().paymentItems.size(), 3U);

    // Saved again, knowing theirs: the plan as this editor made it, whole.
    user.click("Save");
    ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;
    // The second Save takes this editor's plan as a whole: the other user's charge is gone
    // although this user never touched that field.
    const auto fees = storedFees();
    EXPECT_TRUE(fees.splitFixed);
    EXPECT_FALSE(fees.chargePerCourse);
    // Planning again from the stored fields gives the stored instalments, so the record does not
    // contradict itself.
    EXPECT_EQ(fees.paymentItems, buildInstalmentPlan(fees));
}

/// A toggle that another user switched is named as the editor shows it, and a charge that they switched off as off.
TEST_F(FeesPagesTest, AClashOverThePlanNamesTheTogglesAsTheEditorShowsThem)
{
    storeStreamStructure();
    storeClassStructure(classInfo.classID);
    const std::wstring key = feeStructureKey(school.termIDs[0], classInfo.classID);
    // Plans again after the change, as the other user's editor would, so that the stored
    // instalments follow the fields.
    const auto theirEdit = [&](const std::function<void(FeeStructure&)>& change) {
        asAnotherClient([&] {
            CClassFeeStructure::classFeeStructure shown, stored;
            ASSERT_OK(CClassFeeStructure::readClassFeeStructure(key, shown, error, &stored));
            auto edited = shown;
            change(edited);
            edited.paymentItems = buildInstalmentPlan(edited);
            ASSERT_OK(CClassFeeStructure::updateClassFeeStructure(stored, edited, {}, error));
        });
    };
    // Makes a change that sets the four fields of the plan at once. The returned function copies
    // its arguments, since it is run after this call has ended. Without a charge the amount is
    // blank.
    const auto plan = [](bool charge, bool splitFixed, int split) {
        return [=](FeeStructure& fees) {
            fees.chargePerCourse = charge;
            fees.chargePerCourseAmount = charge ? L"20" : L"";
            fees.splitFixed = splitFixed;
            fees.split = split;
        };
    };
    // The state both users start from, what the other one saves, what is typed here, and the words
    // the refusal must contain. In the second case the charge is switched off, which has to read
    // as Off and not as an empty amount.
    const struct {
        std::function<void(FeeStructure&)> before, theirs;
        std::function<void()> mine;
        std::string named;
    } cases[]{
        {plan(false, false, 1), plan(false, true, 3),
         [&] {
             user.toggle("Charge per Course", true).type("e.g. 20.55", "20");
             setSplit(2);
         },
         "The Split Fixed Items of the Fee Structure of Class " + classID() +
             " was changed by another user meanwhile to \"On\""},
        {plan(true, false, 1), plan(false, false, 1),
         [&] {
             user.toggle("Split Fixed Items", true);
             setSplit(2);
         },
         "The Charge per Course of the Fee Structure of Class " + classID() +
             " was changed by another user meanwhile to \"Off\""},
    };
    for (const auto& clash : cases) {
        SCOPED_TRACE(clash.named);
        // Sets the starting state whatever the case before left stored. The order matters: the
        // editor has to be opened on this state and filled before the other user saves.
        theirEdit(clash.before);
        openFees().rightClick(classID()).click("Edit Class Fee Structure");
        clash.mine();
        theirEdit(clash.theirs);
        const auto refusal = user.click("Save").lastMessage();
        EXPECT_EQ(refusal.title, savingFailed);
        EXPECT_THAT(refusal.text, HasSubstr(clash.named));
        EXPECT_EQ(user.page(), "Edit Class Fee Structure");
    }
}

} // namespace

/// The stream's structure, and one of their own for the first two students, stored without the windows.
class StoredFeesTest : public FeesPagesTest {
protected:
    // Runs after the fixture's constructor, which has read the class by then. With no class
    // structure, the first two students owe 1000 + 300 = 1300 and the third 1000; he is the one
    // used to add a structure or a discount.
    void SetUp() override
    {
        storeStreamStructure();
        storeStudentStructure(0);
        storeStudentStructure(1);
    }
};

TEST_F(StoredFeesTest, SeveralStudentsSelectedAreNoMistakeAndOneShowsHisStructure)
{
    // No student is selected yet, so there is no structure to show.
    openFees();
    EXPECT_FALSE(user.shows("Student Fee Structure"));
    user.select(studentID(0));
    EXPECT_TRUE(user.shows("Student Fee Structure"));
    // Several students may be selected for a common action, so their structure is hidden without a
    // message. The message comes when one is to be viewed.
    user.selectRows({studentID(0), studentID(2)});
    EXPECT_FALSE(user.messageOpen());
    EXPECT_FALSE(user.shows("Student Fee Structure"));
    user.rightClick(studentID(0)).click("View Student Fee Structure");
    EXPECT_THAT(user.lastMessage(), isMessage("Reading Fee Structure Failed",
                                              "Check to make sure a single Student is selected in the list"));
    // The third student is the one for whom the fixture stores nothing.
    user.select(studentID(2)).rightClick(studentID(2)).click("View Student Fee Structure");
    EXPECT_EQ(user.lastMessage().text, "The selected Student has no Fee Structure defined");
}

TEST_F(StoredFeesTest, ADeletionThatFailsPartWayStillRecomputesTheFees)
{
    // The condition lets the first student's delete through and refuses the second's, so the
    // deletion stops half done.
    refuse("DELETE ON StudentFeeStructure01 WHEN old.StudentFeeStructStudentID = '" + studentID(1) + "'");
    openFees().selectRows({studentID(0), studentID(1)});
    user.rightClick(studentID(0)).click("Delete Student Fee Structure");
    EXPECT_EQ(user.lastMessage().text, "Are you sure you would like to delete the Fee Structures?");
    user.click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Deleting Fee Structure Failed", HasSubstr("Refused by the test")));
    // One of the two rows is gone, although the message reports a failure.
    EXPECT_EQ(rowCount("StudentFeeStructure01"), 1);
    const auto& fees = state().fees.combinedFees;
    // The fees were computed again in spite of the failure: 1000 for the first student, and still
    // 1000 + 300 for the second.
    EXPECT_DOUBLE_EQ(fees.find(classInfo.students[0].studentID)->totalFees, 1000) << "Its structure no longer counts";
    EXPECT_DOUBLE_EQ(fees.find(classInfo.students[1].studentID)->totalFees, 1300);
}

TEST_F(StoredFeesTest, AFixedDiscountComesOffTheWholeAndIsKeptOnce)
{
    openFees().select(studentID(2)).rightClick(studentID(2)).click("Student Discount");
    // The total is shown in cents while the amount typed has three decimals; the Save is what
    // refuses the amount.
    EXPECT_THAT(user.click("Fixed").type("e.g. 20", "150.005").text("Total Student Fees:"), "US$ 849.99");
    user.click("Save");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Saving Discount Options Failed", "An amount of money can have at most two decimals"));
    // The refusal comes so early that the table for discounts has not even been created, as
    // SQLite's own list of tables shows.
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name = 'StudentDiscount01'"), "0") << "Nothing stored";
    EXPECT_THAT(user.type("e.g. 20", "150").text("Total Student Fees:"), "US$ 850.00");
    EXPECT_TRUE(user.shows("Fixed amount of: US$"));
    user.click("Save");
    EXPECT_EQ(user.page(), "Fees");
    // 1000 - 150 = 850, computed on the return to the page without selecting the class again.
    EXPECT_DOUBLE_EQ(state().fees.combinedFees.find(classInfo.students[2].studentID)->totalFees, 850);

    user.select(studentID(2)).rightClick(studentID(2)).click("Student Discount");
    EXPECT_TRUE(user.isOn("Fixed"));
    // The page opens with the stored discount, so this Save changes that row. A second row would
    // take off 250 in all; instead 1000 - 100 = 900 is owed.
    user.type("e.g. 20", "100").click("Save");
    EXPECT_EQ(rowCount("StudentDiscount01"), 1);
    EXPECT_DOUBLE_EQ(state().fees.combinedFees.find(classInfo.students[2].studentID)->totalFees, 900);
}

/// Another user stores the student's discount while the page is open here, then changes it.
TEST_F(StoredFeesTest, ADiscountKeepsWhatAnotherUserSavedMeanwhileAndNamesWhatBothChanged)
{
    const auto& student = classInfo.students[2].studentID;
    // The other user's discount sets just a description, so it shares no changed field with what
    // is typed here.
    CStudentDiscount::studentDiscount theirs{.studentDiscountID =
                                                 studentFeeKey(school.termIDs[0], classInfo.classID, student),
                                             .year = classInfo.classYear,
                                             .termID = school.termIDs[0],
                                             .classID = classInfo.classID,
                                             .studentID = student,
                                             .currency = L"US$",
                                             .description = L"Sibling"};
    // Type, amount and description in one text, which shows at a glance whose value won in each
    // field.
    const auto stored = [&] {
        return scalar("SELECT StudentDiscountType || ' ' || StudentDiscountFixed || ' ' || StudentDiscountDescription "
                      "FROM StudentDiscount01");
    };
    openFees().select(studentID(2)).rightClick(studentID(2)).click("Student Discount");
    user.click("Fixed").type("e.g. 20", "150");
    // Stored after the page was opened without a discount. The Save has to join the two instead of
    // failing on a row that exists already.
    ASSERT_OK(CStudentDiscount::insertStudentDiscount(theirs, error));
    user.click("Save");
    ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;
    EXPECT_EQ(stored(), "fixed 150 Sibling");

    user.select(studentID(2)).rightClick(studentID(2)).click("Student Discount");
    user.type("e.g. 20", "100");
    // The amount clashes with the 100 typed here, while the description was left alone on this
    // page.
    server.sql("UPDATE StudentDiscount01 SET StudentDiscountFixed = '120', StudentDiscountDescription = 'Twins'");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Discount Options Failed",
                          "The Fixed amount of the Discount of " + studentID(2) +
                              " was changed by another user meanwhile to \"120\". Nothing is saved: Save again to "
                              "store what you typed."));
    EXPECT_EQ(user.page(), "Student Discount");
    EXPECT_EQ(user.text("e.g. 20"), "100");
    EXPECT_EQ(stored(), "fixed 120 Twins");
    user.click("Save");
    ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;
    // The second Save takes the amount typed here but keeps Twins, since this user did not change
    // the description.
    EXPECT_EQ(stored(), "fixed 100 Twins");
}

TEST_F(StoredFeesTest, AnInstructorAddsAClassStructureOnlyForTheClassHeLeads)
{
    signIn(SampleSchool::instructor);
    // An instructor can look at stream structures but not add, edit or delete them.
    openStreamPage();
    EXPECT_FALSE(user.shows("Click to add a new fee structure to the database"));
    EXPECT_THAT(user.rightClick("Form 1").menuItems(), ElementsAre("View Fee Structure"));
    // Closes the menu, which would otherwise still be open over the page.
    user.press("Esc");

    // The neighbouring class is led by someone else, so its editor does not open for him.
    openFees().select(toNarrow(school.classIDs[1])).rightClick(toNarrow(school.classIDs[1]));
    user.click("Add Class Fee Structure");
    EXPECT_THAT(user.lastMessage(), isMessage("Adding Fee Structure Failed",
                                              "Your clearance level does not permit access to this feature"));
    user.select(classID()).rightClick(classID()).click("Add Class Fee Structure");
    EXPECT_EQ(user.page(), "Add Class Fee Structure");

    // Another user gives the class to nobody as his structure goes out, and then as his edit of it does.
    setItemCount(1);
    user.type("e.g. Tuition", "Trip").type(byId(editor::itemAmount), "100");
    // Empties the instructor of all classes, so he leads none of them any longer.
    const std::string givenAway = "UPDATE Class06 SET ClassInstructor = ''";
    const std::string refusal =
        "The Class Instructor of the Class " + classID() + " was changed by another user meanwhile";
    // He led the class when the editor opened; by the time of the insert he does not. The write
    // has to depend on that, not on the check made on opening.
    beforeTheRequestWith("INSERT INTO ClassFeeStructure01", [&] { server.sql(givenAway); });
    EXPECT_THAT(user.click("Save").lastMessage(), isMessage(savingFailed, refusal));
    EXPECT_EQ(rowCount("ClassFeeStructure01"), 0);
    // The class is his again, and the editor still holds the structure, so the same Save stores
    // it.
    server.sql("UPDATE Class06 SET ClassInstructor = 'T-01'");
    user.click("Save");
    ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;

    user.rightClick(classID()).click("Edit Class Fee Structure").type(byId(editor::itemAmount), "90");
    // For the edit the class is taken away before Save is pressed, and the answer is the same.
    server.sql(givenAway);
    EXPECT_THAT(user.click("Save").lastMessage(), isMessage(savingFailed, refusal));
    EXPECT_EQ(user.page(), "Edit Class Fee Structure");
    CClassFeeStructure::classFeeStructure stored;
    ASSERT_OK(CClassFeeStructure::readClassFeeStructure(feeStructureKey(school.termIDs[0], classInfo.classID), stored,
                                                        error));
    // The refused 90 left the stored 100 alone.
    EXPECT_EQ(stored.fixedFeeItems.at(0).amount, L"100");
}

// The Administrator gives the class and all its courses to another instructor between the Instructor's opening of a
// student's structure and its write, as he adds one and as he edits one.
TEST_F(StoredFeesTest, AnInstructorStoresAStudentsStructureOnlyWhileHeStillTeachesInTheClass)
{
    // The editor for a student's structure needs a class structure to add to.
    storeClassStructure(classInfo.classID);
    // Takes away both kinds of courses as well as the lead, since teaching one course in the class
    // would be enough to let him change its students' fees.
    const auto giveAway = [&] {
        server.sql("UPDATE Class06 SET ClassInstructor = 'T-99', Courses = '', StudentCourses = '' WHERE ClassID = '" +
                   classID() + "'");
    };
    const auto refused =
        isMessage(savingFailed, "Another user gave the Class " + classID() +
                                    " or its Courses to another instructor meanwhile, and your clearance level does "
                                    "not permit you to change the fees of its students any more. Nothing is saved.");
    signIn(SampleSchool::instructor);
    openFees().select(studentID(2)).rightClick(studentID(2)).click("Add Student Fee Structure");
    setItemCount(1);
    user.type("e.g. Tuition", "Music").type(byId(editor::itemAmount), "150");
    // The page has let him open the editor by now, so the insert is what has to find out that the
    // class was given away.
    beforeTheRequestWith("INSERT INTO StudentFeeStructure01", giveAway);
    EXPECT_THAT(user.click("Save").lastMessage(), refused);
    EXPECT_EQ(user.page(), "Add Student Fee Structure");
    EXPECT_EQ(user.text("e.g. Tuition"), "Music");
    // The two rows of the fixture, and none for the third student.
    EXPECT_EQ(rowCount("StudentFeeStructure01"), 2);

    // Writes the class back as the constructor read it, which returns the lead and the courses to
    // him in one step.
    require(CClass::updateClass(classInfo, {}, error), error);
    user.click("Save");
    ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;
    EXPECT_EQ(rowCount("StudentFeeStructure01"), 3);

    user.select(studentID(0)).rightClick(studentID(0)).click("Edit Student Fee Structure");
    user.type(byId(editor::itemAmount), "250");
    // The same for an update: the class is his while he opens and fills the form, and is lost as
    // the write goes out.
    beforeTheRequestWith("UPDATE StudentFeeStructure01", giveAway);
    EXPECT_THAT(user.click("Save").lastMessage(), refused);
    EXPECT_EQ(user.page(), "Edit Student Fee Structure");
    CStudentFeeStructure::studentFeeStructure stored;
    ASSERT_OK(CStudentFeeStructure::readStudentFeeStructure(
        studentFeeKey(school.termIDs[0], classInfo.classID, classInfo.students[0].studentID), stored, error));
    // Neither refusal nor retry may leave a part of the edit behind: the item still costs the 300
    // of the fixture.
    EXPECT_EQ(stored.fixedFeeItems.at(0).amount, L"300");
}

// The same for a student's discount, the first one stored and a change of it.
TEST_F(StoredFeesTest, AnInstructorSavesADiscountOnlyWhileHeStillTeachesInTheClass)
{
    // As for the structures, lead and courses go together, because either of them gives him
    // access.
    const auto giveAway = [&] {
        server.sql("UPDATE Class06 SET ClassInstructor = 'T-99', Courses = '', StudentCourses = '' WHERE ClassID = '" +
                   classID() + "'");
    };
    const auto refused = isMessage("Saving Discount Options Failed",
                                   "Another user gave the Class " + classID() +
                                       " or its Courses to another instructor meanwhile, and your clearance level "
                                       "does not permit you to change the discounts of its students any more. "
                                       "Nothing is saved.");
    // Joins the amounts of all rows, so one value also shows that there is one row; with no rows
    // the result reads as empty text.
    const auto stored = [&] { return scalar("SELECT group_concat(StudentDiscountFixed) FROM StudentDiscount01"); };
    signIn(SampleSchool::instructor);
    openFees().select(studentID(2)).rightClick(studentID(2)).click("Student Discount");
    user.click("Fixed").type("e.g. 20", "150");
    // Meets the first discount on its way to being inserted; the change of a stored one is met
    // further down.
    beforeTheRequestWith("INSERT INTO StudentDiscount01", giveAway);
    EXPECT_THAT(user.click("Save").lastMessage(), refused);
    EXPECT_EQ(user.page(), "Student Discount");
    EXPECT_EQ(user.text("e.g. 20"), "150");
    EXPECT_EQ(stored(), "");

    // Gives him the class back, after which the untouched form can be saved.
    require(CClass::updateClass(classInfo, {}, error), error);
    user.click("Save");
    ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;
    EXPECT_EQ(stored(), "150");

    user.select(studentID(2)).rightClick(studentID(2)).click("Student Discount").type("e.g. 20", "100");
    beforeTheRequestWith("UPDATE StudentDiscount01", giveAway);
    EXPECT_THAT(user.click("Save").lastMessage(), refused);
    EXPECT_EQ(user.text("e.g. 20"), "100");
    // The stored amount is still the one from before the refused change.
    EXPECT_EQ(stored(), "150");
}

// Another user moves the student to the other class of the stream between the page's check and its write: nothing of
// his is stored, nor changed, under the class that he left, whose Fees page no longer lists him.
TEST_F(StoredFeesTest, AStudentsFeesAreSavedOnlyWhileHisClassListsHim)
{
    // Needed before a structure can be added for a student.
    storeClassStructure(classInfo.classID);
    // The amount of the student's first item, or empty text if he has no structure. It asks first
    // whether there is one, because the third student has none until the first case stores it.
    const auto structureOf = [&](int student) {
        const std::wstring key =
            studentFeeKey(school.termIDs[0], classInfo.classID, classInfo.students[student].studentID);
        Presence presence{};
        CStudentFeeStructure::studentFeeStructure fees;
        EXPECT_TRUE(CStudentFeeStructure::probeStudentFeeStructure(key, presence, error));
        if (presence == Presence::present) {
            EXPECT_TRUE(CStudentFeeStructure::readStudentFeeStructure(key, fees, error));
        }
        return fees.fixedFeeItems.empty() ? std::string{} : toNarrow(fees.fixedFeeItems[0].amount);
    };
    const auto discount = [&] { return scalar("SELECT group_concat(StudentDiscountFixed) FROM StudentDiscount01"); };
    // What to open, for whom, what to type, the request to step in before, and the stored value
    // expected after the refusal and after the second Save.
    const struct {
        const char* what;
        int student;
        std::function<void()> fill;
        std::string request;
        const char* title;
        std::function<std::string()> stored;
        std::string before, after;
    } saves[]{
        {"Add Student Fee Structure", 2,
         [&] {
             setItemCount(1);
             user.type("e.g. Tuition", "Music").type(byId(editor::itemAmount), "150");
         },
         "INSERT INTO StudentFeeStructure01", savingFailed, [&] { return structureOf(2); }, "", "150"},
        {"Edit Student Fee Structure", 0, [&] { user.type(byId(editor::itemAmount), "250"); },
         "UPDATE StudentFeeStructure01", savingFailed, [&] { return structureOf(0); }, "300", "250"},
        {"Student Discount", 2, [&] { user.click("Fixed").type("e.g. 20", "150"); }, "INSERT INTO StudentDiscount01",
         "Saving Discount Options Failed", discount, "", "150"},
        {"Student Discount", 2, [&] { user.type("e.g. 20", "100"); }, "UPDATE StudentDiscount01",
         "Saving Discount Options Failed", discount, "150", "100"},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.request);
        const std::wstring& student = classInfo.students[save.student].studentID;
        openFees().select(studentID(save.student)).rightClick(studentID(save.student)).click(save.what);
        const std::string page = user.page();
        save.fill();
        // The field whose content has to survive the refusal: the discount's amount, or the first
        // item's amount in an editor.
        const Target field = save.request.ends_with("Discount01") ? Target{"e.g. 20"} : byId(editor::itemAmount);
        const std::string typed = user.text(field);
        // The move takes place after the page has found the student in the class and before the
        // write arrives. Stored under the old class, his fees would belong to a class that does
        // not list him.
        beforeTheRequestWith(save.request, [&] {
            require(moveStudent({student, school.classIDs[0], school.classIDs[1]}, {}, error), error);
        });
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage(save.title, "The Student " + toNarrow(student) + " is no longer listed in the Class " +
                                              classID() + ": another user moved or removed the student meanwhile"));
        EXPECT_EQ(user.page(), page);
        EXPECT_EQ(user.text(field), typed);
        // Empty for the two that add something, and the old amount for the two that change it.
        EXPECT_EQ(save.stored(), save.before);

        // Back in the class, a second Save stores what was typed.
        require(moveStudent({student, school.classIDs[1], school.classIDs[0]}, {}, error), error);
        user.click("Save");
        EXPECT_EQ(user.page(), "Fees") << user.lastMessage().text;
        EXPECT_EQ(save.stored(), save.after);
    }
}

// Another user deletes the structure that a new one adds to, and stores it anew in another currency, as the new one
// goes out: a class's fees are never in another currency than its stream's, nor a student's than his class's.
TEST_F(StoredFeesTest, AStructureIsStoredOnlyInTheCurrencyOfTheOneItAddsTo)
{
    // Gives the class table a row of the neighbouring class, so rows are counted from what is
    // there and not from zero.
    storeClassStructure(school.classIDs[1]);
    // For each level: the structure above, the column of its currency, the table added to, and how
    // the refusal names the one above. The second level uses the class structure that the first
    // one stores.
    const struct {
        std::function<void()> openAdd;
        std::string above, currency, added, aboveName;
    } levels[]{
        {[&] { openFees().rightClick(classID()).click("Add Class Fee Structure"); }, "StreamFeeStructure01",
         "StreamFeeStructCurrency", "ClassFeeStructure01", "Fee Structure of Stream Form 1"},
        {[&] { openFees().select(studentID(2)).rightClick(studentID(2)).click("Add Student Fee Structure"); },
         "ClassFeeStructure01", "ClassFeeStructCurrency", "StudentFeeStructure01",
         "Fee Structure of Class " + classID()},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.added);
        level.openAdd();
        // The editor took this currency from above when it opened, and the one above changes
        // afterwards.
        ASSERT_EQ(user.text(byId(editor::currency)), "US$");
        const int before = rowCount(level.added);
        setItemCount(1);
        user.type("e.g. Tuition", "Trip").type(byId(editor::itemAmount), "100");
        // Changing the currency in place leaves the same key with another currency, which is what
        // storing it anew amounts to. A check that the row exists would not notice.
        beforeTheRequestWith("INSERT INTO " + level.added,
                             [&] { server.sql("UPDATE " + level.above + " SET " + level.currency + " = 'EUR'"); });
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage(savingFailed, "Another user stored the " + level.aboveName +
                                                " anew meanwhile, in another currency than US$. Nothing is saved: "
                                                "please add this fee structure again, in its currency."));
        EXPECT_EQ(user.text("e.g. Tuition"), "Trip");
        EXPECT_EQ(rowCount(level.added), before);

        // With the currency back to what the form holds, the same Save is accepted and adds
        // exactly one row.
        server.sql("UPDATE " + level.above + " SET " + level.currency + " = 'US$'");
        user.click("Save");
        EXPECT_EQ(user.page(), "Fees") << user.lastMessage().text;
        EXPECT_EQ(rowCount(level.added), before + 1);
    }
}

// The server stores a save but its reply never comes: the page says that it cannot tell, and a second Save is told
// that it is saved, stored once.
TEST_F(StoredFeesTest, AStructureOrDiscountWhoseReplyIsLostIsToldSoAndStoredOnceWhenSavedAgain)
{
    storeClassStructure(classInfo.classID);
    // A discount of another student, so that the table has a row already and the counts below tell
    // one new row from a doubled one.
    CStudentDiscount::studentDiscount other{
        .studentDiscountID = studentFeeKey(school.termIDs[0], classInfo.classID, classInfo.students[0].studentID),
        .year = classInfo.classYear,
        .termID = school.termIDs[0],
        .classID = classInfo.classID,
        .studentID = classInfo.students[0].studentID,
        .currency = L"US$"};
    ASSERT_OK(CStudentDiscount::insertStudentDiscount(other, error));
    // The number of rows is the one after the second Save: the two structures of the fixture and
    // the new one make 3, the other student's discount and the new one make 2. Edits leave the
    // numbers as they are.
    const struct {
        const char* what;
        int student;
        std::function<void()> fill;
        std::string event, table;
        const char* title;
        int rows;
    } saves[]{
        {"Add Student Fee Structure", 2,
         [&] {
             setItemCount(1);
             user.type("e.g. Tuition", "Music").type(byId(editor::itemAmount), "150");
         },
         "INSERT ON StudentFeeStructure01", "StudentFeeStructure01", "Saving Fee Structure", 3},
        {"Edit Student Fee Structure", 1, [&] { user.type(byId(editor::itemAmount), "250"); },
         "UPDATE ON StudentFeeStructure01", "StudentFeeStructure01", "Saving Fee Structure", 3},
        {"Student Discount", 2, [&] { user.click("Fixed").type("e.g. 20", "150"); }, "INSERT ON StudentDiscount01",
         "StudentDiscount01", "Saving Discount Options", 2},
        {"Student Discount", 2, [&] { user.type("e.g. 20", "100"); }, "UPDATE ON StudentDiscount01",
         "StudentDiscount01", "Saving Discount Options", 2},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.event);
        openFees().select(studentID(save.student)).rightClick(studentID(save.student)).click(save.what);
        const std::string page = user.page();
        save.fill();
        // The write is carried out before its reply is dropped, so the second Save meets its own
        // record and must not take it for another user's.
        loseTheReplyTo(save.event, [&] { user.click("Save"); });
        const auto told = user.lastMessage();
        EXPECT_EQ(told.title, std::string{save.title} + ": No Reply from the Server");
        // The page cannot know what became of the write, so it tells the user what is certain:
        // pressing the button again does no harm.
        EXPECT_THAT(told.text, HasSubstr("press the same button again, and it is stored only once"));
        EXPECT_EQ(user.page(), page);

        user.click("Save");
        EXPECT_EQ(user.page(), "Fees") << user.lastMessage().text;
        // A write repeated blindly would show here as one row too many.
        EXPECT_EQ(rowCount(save.table), save.rows);
    }
    // Narrowed to the third student, since the other discount is in the table as well; both of his
    // saves ended up in the one row.
    EXPECT_EQ(scalar("SELECT group_concat(StudentDiscountFixed) FROM StudentDiscount01 WHERE StudentDiscountStudentID "
                     "= '" +
                     studentID(2) + "'"),
              "100");
}

TEST_F(StoredFeesTest, AnInstructorDeletesOnlyTheStructuresOfClassesHeLeads)
{
    const std::wstring other = school.classIDs[1];
    // Stored for the class that the instructor does not lead, so the one structure there is lies
    // outside his reach.
    storeClassStructure(other);
    signIn(SampleSchool::instructor);
    openFees().select(toNarrow(other)).rightClick(toNarrow(other)).click("Delete Class Fee Structure");
    // He is not even asked whether to delete: the message comes straight after the click, and the
    // row stays.
    EXPECT_THAT(user.lastMessage(),
                isMessage("Deleting Fee Structure Failed",
                          "The selected Class(es) either have no Fee Structures defined or your clearance level does "
                          "not permit access to deleting them"));
    EXPECT_EQ(rowCount("ClassFeeStructure01"), 1);

    // The registrar takes the same steps and succeeds, so it was the instructor's clearance and
    // not the structure that stood in the way.
    signIn(SampleSchool::registrar);
    openFees().select(toNarrow(other)).rightClick(toNarrow(other)).click("Delete Class Fee Structure").click("Yes");
    EXPECT_EQ(user.lastMessage().title, "Fee Structure Deleted");
    EXPECT_EQ(rowCount("ClassFeeStructure01"), 0);
}

// Both users change the same two fields of a discount: one refusal names both, and one more Save stores what was typed.
TEST_F(StoredFeesTest, ADiscountEditThatClashesInTwoFieldsNamesBothAtOnce)
{
    openFees().select(studentID(2)).rightClick(studentID(2)).click("Student Discount");
    // Both fields are stored first, so that both users change existing values and not empty ones.
    user.click("Fixed").type("e.g. 20", "150").type("Discount Description:", "Sibling").click("Save");
    ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;

    user.select(studentID(2)).rightClick(studentID(2)).click("Student Discount");
    user.type("e.g. 20", "100").type("Discount Description:", "Twins");
    // A single statement changes the same two fields that are typed here, before the Save reads
    // them again.
    server.sql("UPDATE StudentDiscount01 SET StudentDiscountFixed = '120', StudentDiscountDescription = 'Bursary'");
    const std::string name = "the Discount of " + studentID(2);
    // One line for each field, joined by a line break. Naming only the first would send the user
    // through a refusal per field.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Discount Options Failed",
                          "The Fixed amount of " + name +
                              " was changed by another user meanwhile to \"120\". Nothing is saved: Save again to "
                              "store what you typed.\nThe Discount Description of " +
                              name +
                              " was changed by another user meanwhile to \"Bursary\". Nothing is saved: Save again "
                              "to store what you typed."));
    // Both clashes were told at once, so one more Save is enough for both.
    user.click("Save");
    ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;
    EXPECT_EQ(scalar("SELECT StudentDiscountFixed || ' ' || StudentDiscountDescription FROM StudentDiscount01"),
              "100 Twins");
}

// Another user chose another option meanwhile, which empties the amount that this user changed: the option is saved
// whole with its amount, so the refusal names what they chose as the page shows it, and a second Save stores the option
// and the amount as typed, never this user's amount under their option.
TEST_F(StoredFeesTest, ADiscountClashWithAnotherUsersOptionNamesItAndASecondSaveStoresTheOptionTyped)
{
    const std::string name = "the Discount of " + studentID(2);
    // The wording of the refusal for one field; a case with two clashes joins two of these.
    const auto changed = [&](const std::string& field, const std::string& value) {
        return "The " + field + " of " + name + " was changed by another user meanwhile to \"" + value +
               "\". Nothing is saved: Save again to store what you typed.";
    };
    // The option with its stored amount, the amount typed here, the other user's change as SQL,
    // and the refusal. In the last case the other user leaves option and amount alone and switches
    // off a toggle that belongs to the percentage.
    const struct {
        const char *option, *kind, *field;
        std::string stored, typed, theirs, refusal;
    } cases[]{
        {"Fixed", "fixed", "e.g. 20", "150", "100", "StudentDiscountType = 'none', StudentDiscountFixed = ''",
         changed("Discount Option", "No discount")},
        {"Percentage", "percentage", "e.g. 5", "10", "12",
         "StudentDiscountType = 'fixed', StudentDiscountFixed = '50', StudentDiscountPercentage = ''",
         changed("Discount Option", "Fixed") + "\n" + changed("Fixed amount", "50")},
        {"Percentage", "percentage", "e.g. 5", "10", "15", "StudentDiscountPercentageClassFeeStructure = 'false'",
         changed("Discount Class Fees", "Off")},
    };
    for (const auto& clash : cases) {
        SCOPED_TRACE(clash.refusal);
        // Each case first stores its own discount over the one that the case before left, so it
        // does not matter which option that was.
        openFees().select(studentID(2)).rightClick(studentID(2)).click("Student Discount");
        user.click(clash.option).type(clash.field, clash.stored).click("Save");
        ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;

        user.select(studentID(2)).rightClick(studentID(2)).click("Student Discount");
        user.type(clash.field, clash.typed);
        // The page still shows the old option, with the new amount typed under it, when the other
        // user's change is stored.
        server.sql("UPDATE StudentDiscount01 SET " + clash.theirs);
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Saving Discount Options Failed", clash.refusal));
        EXPECT_EQ(user.page(), "Student Discount");
        user.click("Save");
        ASSERT_EQ(user.page(), "Fees") << user.lastMessage().text;
        // Fixed amount and percentage are joined without a space, so an amount left over from the
        // other option would show: the second case expects "percentage 12 true", and the 50 must
        // be gone.
        EXPECT_EQ(
            scalar("SELECT StudentDiscountType || ' ' || StudentDiscountFixed || StudentDiscountPercentage || ' ' "
                   "|| StudentDiscountPercentageClassFeeStructure FROM StudentDiscount01"),
            std::string{clash.kind} + " " + clash.typed + " true");
    }
}

// Another user stores the stream's structure anew in another currency as a discount goes out: a discount in a currency
// that the fees no longer have would stop the class's fees from being computed at all.
TEST_F(StoredFeesTest, ADiscountIsStoredOnlyInTheCurrencyOfTheFees)
{
    openFees().select(studentID(2)).rightClick(studentID(2)).click("Student Discount");
    user.click("Fixed").type("e.g. 20", "150");
    // The discount was filled in against fees in US$, and the stream's structure turns to EUR as
    // the insert goes out.
    beforeTheRequestWith("INSERT INTO StudentDiscount01",
                         [&] { server.sql("UPDATE StreamFeeStructure01 SET StreamFeeStructCurrency = 'EUR'"); });
    // Here the user is told to open the page again, because the amount was meant in a currency
    // that no longer applies; the form still keeps it.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Discount Options Failed",
                          "Another user stored the Fee Structure of Stream Form 1 anew meanwhile, in another currency "
                          "than US$. Nothing is saved: please open the discount again from the Fees page."));
    EXPECT_EQ(user.page(), "Student Discount");
    EXPECT_EQ(user.text("e.g. 20"), "150");
    EXPECT_EQ(rowCount("StudentDiscount01"), 0);

    // Once the fees are in US$ again, the discount fits them and is stored from the same form.
    server.sql("UPDATE StreamFeeStructure01 SET StreamFeeStructCurrency = 'US$'");
    user.click("Save");
    EXPECT_EQ(user.page(), "Fees") << user.lastMessage().text;
    EXPECT_EQ(scalar("SELECT StudentDiscountCurrency || ' ' || StudentDiscountFixed FROM StudentDiscount01"),
              "US$ 150");
}

// The server stops while the form is filled: the page says which server does not answer, keeps what was typed, and
// stores it once the server is back.
TEST_F(StoredFeesTest, AStructureOrDiscountSavedWhileTheServerIsGoneIsToldSoAndStoredWhenItIsBack)
{
    // Lets the editor for a student's structure open, which the first case needs.
    storeClassStructure(classInfo.classID);
    const struct {
        const char* what;
        std::function<void()> fill;
        const char* title;
        std::string table;
    } saves[]{
        {"Add Student Fee Structure",
         [&] {
             setItemCount(1);
             user.type("e.g. Tuition", "Music").type(byId(editor::itemAmount), "150");
         },
         savingFailed, "StudentFeeStructure01"},
        {"Student Discount", [&] { user.click("Fixed").type("e.g. 20", "150"); }, "Saving Discount Options Failed",
         "StudentDiscount01"},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.what);
        openFees().select(studentID(2)).rightClick(studentID(2)).click(save.what);
        const std::string page = user.page();
        save.fill();
        // Stops after the form is filled, as opening and filling it need the server.
        server.stop();
        const auto told = user.click("Save").lastMessage();
        EXPECT_EQ(told.title, save.title);
        // Ends at the colon, so the check does not depend on the port that the server listens on.
        EXPECT_THAT(told.text, HasSubstr("Trelna cannot reach the server at 127.0.0.1:"));
        EXPECT_EQ(user.page(), page);
        server.start();
        user.click("Save");
        EXPECT_EQ(user.page(), "Fees") << user.lastMessage().text;
    }
    // The two of the fixture and the one saved at the second attempt.
    EXPECT_EQ(rowCount("StudentFeeStructure01"), 3);
    EXPECT_EQ(scalar("SELECT StudentDiscountFixed FROM StudentDiscount01"), "150");
}

// The Administrator gives the class away between the Instructor's question and its delete: the structure stays.
TEST_F(StoredFeesTest, AnInstructorDeletesAStructureOnlyWhileHisClearanceForTheClassHolds)
{
    storeClassStructure(classInfo.classID);
    // The student's structure goes first: while it exists, the class structure cannot be deleted,
    // because a student's inherits from it.
    const struct {
        std::function<void()> askDelete;
        std::string table, refusal;
    } deletions[]{
        {[&] { user.select(studentID(0)).rightClick(studentID(0)).click("Delete Student Fee Structure"); },
         "StudentFeeStructure01",
         "Another user gave the Class " + classID() +
             " or its Courses to another instructor meanwhile, and your clearance level does not permit you to "
             "delete the fee structures of its students any more. Nothing is deleted."},
        {[&] { user.rightClick(classID()).click("Delete Class Fee Structure"); }, "ClassFeeStructure01",
         "Another user gave the Class " + classID() +
             " to another instructor meanwhile, and your clearance level does not permit you to delete its Fee "
             "Structure any more. Nothing is deleted."},
    };
    signIn(SampleSchool::instructor);
    for (const auto& deletion : deletions) {
        SCOPED_TRACE(deletion.table);
        // Leaves at most the first student's structure. The second one's would otherwise keep the
        // class structure from being deleted in the second round.
        server.sql("DELETE FROM StudentFeeStructure01 WHERE StudentFeeStructStudentID <> '" + studentID(0) + "'");
        const int before = rowCount(deletion.table);
        openFees();
        deletion.askDelete();
        // Runs after the user has confirmed and just before the delete arrives, when the check
        // made for the question is out of date.
        beforeTheRequestWith("DELETE FROM " + deletion.table, [&] {
            server.sql("UPDATE Class06 SET ClassInstructor = 'T-99', Courses = '', StudentCourses = '' WHERE "
                       "ClassID = '" +
                       classID() + "'");
        });
        EXPECT_THAT(user.click("Yes").lastMessage(), isMessage("Deleting Fee Structure Failed", deletion.refusal));
        EXPECT_EQ(rowCount(deletion.table), before);

        // With the class his again, the same steps go through, which shows that the refusal came
        // from the lost class alone. Opening the page anew selects the class once more.
        require(CClass::updateClass(classInfo, {}, error), error);
        openFees();
        deletion.askDelete();
        EXPECT_EQ(user.click("Yes").lastMessage().title, "Fee Structure Deleted");
        // One row was there in each round, so none is left.
        EXPECT_EQ(rowCount(deletion.table), before - 1);
    }
}

TEST_F(StoredFeesTest, EveryPageFitsTheSmallestWindowAndALargeOne)
{
    storeClassStructure(classInfo.classID);
    // Looks for layout problems at both sizes and ends at the smaller one, so the next page is
    // opened in the small window.
    const auto fits = [&](const std::string& where) {
        for (const auto& [width, height] : {std::pair{1000, 600}, {1920, 1040}})
            EXPECT_THAT(user.resize(width, height).layoutProblems(), IsEmpty()) << where << " at " << width;
        user.resize(1000, 600);
    };
    // Opens a page from a row's menu, checks it and returns. A failed ASSERT here leaves just this
    // function and not the test, so the visits after it would still run.
    const auto visit = [&](const std::string& row, const std::string& item, const std::string& where) {
        user.select(row).rightClick(row).click(item);
        ASSERT_EQ(user.page(), where);
        fits(where);
        user.click("Go to previous page");
    };

    openStreamPage().select("Form 1");
    fits("Stream Fee Structure");
    visit("Form 1", "Edit Fee Structure", "Edit Fee Structure");
    // The second term has no structure for the stream, so its menu offers to add one.
    user.choose("Term", toNarrow(school.termIDs[1]));
    visit("Form 1", "Add Fee Structure", "Add Fee Structure");

    openFees();
    fits("Fees");
    visit(classID(), "View Class Fee Structure", "Class Fee Structure");
    visit(classID(), "Edit Class Fee Structure", "Edit Class Fee Structure");
    visit(studentID(0), "View Student Fee Structure", "Student Fee Structure");
    visit(studentID(0), "Edit Student Fee Structure", "Edit Student Fee Structure");
    visit(studentID(2), "Add Student Fee Structure", "Add Student Fee Structure");
    visit(studentID(2), "Student Discount", "Student Discount");
    // The neighbouring class is the one without a structure of its own, so it is the one that can
    // be given one.
    visit(toNarrow(school.classIDs[1]), "Add Class Fee Structure", "Add Class Fee Structure");
}

namespace {

/// Two users store a student's first discount at once, each with the same field: the second is told, keeps what was
/// typed, and a second Save, made knowing it, stores it in place of theirs. Neither is doubled.
TEST_F(StoredFeesTest, AFirstDiscountStoredMeanwhileIsToldAndASecondSaveStoresWhatWasTyped)
{
    const auto& student = classInfo.students[2].studentID;
    // The same option as typed here but with 120, so the two discounts clash over the amount
    // although neither existed when the page was opened.
    CStudentDiscount::studentDiscount theirs{.studentDiscountID =
                                                 studentFeeKey(school.termIDs[0], classInfo.classID, student),
                                             .year = classInfo.classYear,
                                             .termID = school.termIDs[0],
                                             .classID = classInfo.classID,
                                             .studentID = student,
                                             .type = CStudentDiscount::discountType::fixed,
                                             .currency = L"US$",
                                             .fixedAmount = L"120"};
    openFees().select(studentID(2)).rightClick(studentID(2)).click("Student Discount");
    user.click("Fixed").type("e.g. 20", "150");
    // The page finds no discount before it sends its own, so the insert is the first to meet the
    // other user's row.
    beforeTheRequestWith("INSERT INTO StudentDiscount01",
                         [&] { ASSERT_OK(CStudentDiscount::insertStudentDiscount(theirs, error)); });
    // Two sentences: that there is a discount now, and which of its values differs from what was
    // typed.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Discount Options Failed",
                          "The Discount of " + studentID(2) + " was stored by another user meanwhile.\nThe Fixed " +
                              "amount of the Discount of " + studentID(2) +
                              " was changed by another user meanwhile to \"120\". Nothing is saved: Save again to "
                              "store what you typed."));
    EXPECT_EQ(user.page(), "Student Discount");
    EXPECT_EQ(user.text("e.g. 20"), "150");
    EXPECT_EQ(scalar("SELECT StudentDiscountFixed FROM StudentDiscount01"), "120");

    user.click("Save");
    EXPECT_EQ(user.page(), "Fees");
    // The second Save changed the row that the other user inserted and did not add another.
    EXPECT_EQ(rowCount("StudentDiscount01"), 1);
    EXPECT_EQ(scalar("SELECT StudentDiscountFixed FROM StudentDiscount01"), "150");
}

/// Another user stores the same structure while the Add page is open: the Save replaces nothing, keeps what was typed,
/// and a second Save stores it into theirs.
TEST_F(FeesPagesTest, AStructureStoredMeanwhileIsToldAndASecondSaveStoresWhatWasTyped)
{
    // Hides the fixture's term() here; the keys take the ID as wide text.
    const std::wstring term = school.termIDs[0];
    // Each level adds to the one before, which the level before leaves stored.
    const struct {
        // Opens the editor, stores the other user's structure, and reads the first item's name
        // back, which tells whose structure is in the table.
        std::function<void()> openAdd;
        std::function<void()> theirs;
        std::string table;
        std::string name;
        std::function<std::wstring()> storedItem;
    } levels[]{
        {[&] { openStreamPage().select("Form 1").click("Click to add a new fee structure to the database"); },
         [&] { storeStreamStructure(); }, "StreamFeeStructure01", "The Fee Structure of Stream Form 1",
         [&] {
             // Fails if there is no structure or no item, so a missing record cannot pass for the
             // other user's.
             CStreamFeeStructure::streamFeeStructure fees;
             EXPECT_TRUE(CStreamFeeStructure::readStreamFeeStructure(feeStructureKey(term, L"Form 1"), fees, error));
             return fees.fixedFeeItems.at(0).description;
         }},
        {[&] { openFees().rightClick(classID()).click("Add Class Fee Structure"); },
         [&] { storeClassStructure(classInfo.classID); }, "ClassFeeStructure01",
         "The Fee Structure of Class " + classID(),
         [&] {
             CClassFeeStructure::classFeeStructure fees;
             EXPECT_TRUE(
                 CClassFeeStructure::readClassFeeStructure(feeStructureKey(term, classInfo.classID), fees, error));
             return fees.fixedFeeItems.at(0).description;
         }},
        {[&] { openFees().select(studentID(0)).rightClick(studentID(0)).click("Add Student Fee Structure"); },
         [&] { storeStudentStructure(0); }, "StudentFeeStructure01", "The Fee Structure of Student " + studentID(0),
         [&] {
             CStudentFeeStructure::studentFeeStructure fees;
             EXPECT_TRUE(CStudentFeeStructure::readStudentFeeStructure(
                 studentFeeKey(term, classInfo.classID, classInfo.students[0].studentID), fees, error));
             return fees.fixedFeeItems.at(0).description;
         }},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.table);
        level.openAdd();
        const std::string editorPage = user.page();
        // Just the stream's editor asks for a currency; the other two take it from the structure
        // above.
        if (user.shows("e.g. US$"))
            user.type("e.g. US$", "US$");
        setItemCount(1);
        user.type("e.g. Tuition", "Laboratory").type(byId(editor::itemAmount), "80");
        // The other user's structure gets the key first, so this insert finds it taken.
        beforeTheRequestWith("INSERT INTO " + level.table, level.theirs);
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage(savingFailed, level.name + " was stored by another user meanwhile. Nothing is saved: "
                                                         "Save again to store what you typed in its place."));
        EXPECT_EQ(user.page(), editorPage);
        EXPECT_EQ(user.text("e.g. Tuition"), "Laboratory");
        EXPECT_EQ(rowCount(level.table), 1);
        // The structure in the table is the other user's, whose item has another name.
        EXPECT_NE(level.storedItem(), L"Laboratory");

        // Now the user knows of the other structure, and the Save replaces its content under the
        // same key, so there is still one row.
        user.click("Save");
        EXPECT_NE(user.page(), editorPage) << user.lastMessage().text;
        EXPECT_EQ(rowCount(level.table), 1);
        EXPECT_EQ(level.storedItem(), L"Laboratory");
    }
}

} // namespace
