/*
 * Gives tests of the class pages sample classes and two routes to them: through the window, as a
 * user goes, and straight through CClass, to arrange or check what is stored.
 */
#pragma once

#include "Trelna/tables/students.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

/// Three classes of four. Acacia has ST-0001 to ST-0004, of whom the first and third take French; the sample
/// Instructor leads it.
class ClassesTest : public ClientTest {
protected:
    explicit ClassesTest(int termsWithMarks = 0)
        : ClientTest{{.students = 12, .studentsPerClass = 4, .termsWithMarks = termsWithMarks}}
    {
    }

    WindowDriver& openClasses() { return user.click("Classes").click("Manage Classes").choose("Year", year); }
    WindowDriver& edit(const std::string& classID) { return openClasses().rightClick(classID).click("Edit Class"); }

    CClass::classInfo stored(const std::string& classID)
    {
        CClass::classInfo record;
        require(CClass::readClass(toWide(classID), record, error), error);
        return record;
    }

    void store(const CClass::classInfo& record) { require(CClass::updateClass(record, {}, error), error); }

    // Must stay declared above the three class IDs: members are initialised in declaration order,
    // and each ID is built from the year. A year of 2024 gives "2024 Form 1 Acacia".
    const std::string year = toNarrow(school.year);
    const std::string acacia = year + " Form 1 Acacia";
    const std::string baobab = year + " Form 1 Baobab";
    const std::string cedar = year + " Form 1 Cedar";
    const std::string programme = "Ordinary Level (OL)";
    const std::string noClearance = "Your clearance level does not permit access to this feature";
};
