/*
 * Sets up the school that the marks tests share, opens the page for managing marks and gives short
 * ways to act on it. The choosing helpers build on one another and return the driver, so that
 * calls can be chained, while storedMaths and breakTable go past the page to the stored data. A
 * derived fixture can pass another number of terms with marks.
 */
#pragma once

#include "Trelna/tables/marks/marks.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using Texts = WindowDriver::Texts;

/// Two classes of three, ST-0001 to ST-0006. Only the first term has marks, and ST-0002 takes no French.
class MarksTest : public ClientTest {
protected:
    explicit MarksTest(int termsWithMarks = 1)
        : ClientTest{{.students = 6, .studentsPerClass = 3, .termsWithMarks = termsWithMarks}}
    {
        open();
    }

    WindowDriver& open() { return user.click("Marks").click("Manage Marks"); }

    WindowDriver& openAs(const std::wstring& userName)
    {
        signIn(userName);
        return open();
    }

    std::string year() const { return toNarrow(school.year); }
    // Numbers count from 1, so term(1) is termIDs.at(0); a number out of range makes at() throw.
    std::string term(int number) const { return toNarrow(school.termIDs.at(number - 1)); }
    std::string classID(int number) const { return toNarrow(school.classIDs.at(number - 1)); }

    WindowDriver& chooseClass(int termNumber, int classNumber = 1)
    {
        // The term must come before the class, since the page answers a class without a term with
        // an error message.
        return user.choose("Year", year()).choose("Term", term(termNumber)).choose("Class", classID(classNumber));
    }

    WindowDriver& chooseMaths(int termNumber) { return chooseClass(termNumber).choose("Course", maths); }

    // Gives one text for each listed student: "yes", "no", blank where no mark applies, or "-"
    // when it is unknown.
    Texts exists() const { return user.column("Exists", "Exists"); }

    // Looks in the first class alone, so the student must be one of ST-0001 to ST-0003.
    CMarks::mark storedMaths(int termNumber, const std::wstring& studentID)
    {
        CMarks::mark mark;
        const auto markID = makeMarkId(toWide(term(termNumber)), toWide(maths), studentID, school.classIDs[0]);
        require(CMarks::readMark(markID, mark, error), error);
        return mark;
    }

    /// Makes every read of the table fail, by taking away a column that all of them name.
    void breakTable(const std::string& table)
    {
        server.sql("DROP TABLE " + table);
        server.sql("CREATE TABLE " + table + " (Other TEXT)");
    }

    WindowDriver::Message lastNotification() const
    {
        // Calling back() on an empty list is undefined, so without a notification the caller gets
        // an empty message to compare.
        return user.notifications().empty() ? WindowDriver::Message{} : user.notifications().back();
    }

    const std::string maths = "Mathematics (MATH)"; ///< Paper 1 is out of 80 and weighs 40, Paper 2 is out of 100.
    const std::string singleStudent = "Check to make sure a single Student is selected in the list";
    const std::string addMarks = "Click to add new marks to the database";
    const std::string editMarks = "Click to edit the selected marks";
    const std::string deleteMarks = "Click to delete the selected marks";
};
