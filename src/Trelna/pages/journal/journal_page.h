#pragma once

#include "Trelna/pages/common/class_chooser.h"
#include "Trelna/pages/common/class_roll.h"
#include "Trelna/pages/journal/commands.h"
#include "Trelna/pages/journal/journal_rules.h"

/// The Mark Journal page: its five boxes, the tests of the chosen interval, class and course, and the class's marks in
/// the selected test. A handle, like the page.
class JournalPage {
public:
    explicit JournalPage(wux_raw& window);

    void open() const;

    /// Keeps the boxes and the test tools disabled.
    Action begin(std::wstring failureTitle) const;

    void yearChosen() const;
    void termChosen() const;
    void intervalChosen() const;
    void classChosen() const;
    void courseChosen() const;
    void listTests() const;
    /// The tests again after a test was saved: false, with the error, where they cannot be read, so that the save is
    /// told as stored all the same.
    bool listTestsAfterSave(std::wstring& error) const;
    void showMarks() const;
    void viewStudent() const;
    void deleteMarks() const;
    void refuseTestDeletion() const;

    /// The one selected test's ID, as `singleKey` finds it.
    std::optional<std::wstring> selectedTest(const Action& action) const;

    /// The choice and the selected test, or nothing after telling the user what is missing.
    struct Selection {
        ClassChoice choice;
        std::wstring testID;
    };
    std::optional<Selection> requireTest(const Action& action) const;

    /// The marks of the class in the test, after a save of one of them; a grade that cannot be worked out stays empty.
    bool showMarksOf(const Selection& selection, std::wstring& error) const;

    const wux::Page page;
    const ClassChooser chooser;
    const ClassRoll students;

private:
    void addControls() const;
    void setMarksVisible(bool visible) const;
    bool fillTests(const ClassChoice& choice, std::wstring& error) const;

    /// Fills the marks of the class in the test. A scheme that cannot be read leaves the grades empty, and is reported
    /// in `gradeError`; the rest fails.
    bool fillMarks(const Selection& selection, std::wstring& gradeError, std::wstring& error) const;
};
