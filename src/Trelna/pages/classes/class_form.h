#pragma once

#include "Trelna/pages/classes/class_edits.h"
#include "Trelna/pages/common/action.h"

/// New Class or Edit Class: a light handle. The class is held as a record until it is saved, and the lists only show
/// it.
class ClassForm {
public:
    enum class Kind { newClass, editClass };

    ClassForm(wux_raw& window, Kind kind);

    /// Makes the page the first time. Its Save button calls `save`.
    void build(void (*save)(const ClassForm&)) const;

    /// New Class only. What is chosen stays chosen, if the school still has it.
    void offer(const std::vector<std::wstring>& streams, const std::vector<std::wstring>& programmes) const;

    /// Sets the switch "Exclude students in other classes" as it was last left on that form.
    void restoreFilterOf(Kind form) const;
    bool excludesPlacedStudents() const;

    /// Replaces all that the form holds, and what it was opened with.
    void fill(const CClass::classInfo& record) const;

    /// After a change, show the list that it concerns.
    CClass::classInfo& record() const;
    /// The class as the form was filled with it: what a save tells the user's changes from.
    const CClass::classInfo& opened() const;
    void showCourses() const;
    void showStudents() const;

    /// After a save that another user's change refused: takes the class as it is stored now as the one the form
    /// opened with, and holds the user's changes made in it, so that a second Save writes them.
    void rebaseOn(const CClass::classInfo& stored) const;

    /// New Class: the IDs of the classes that were stored as the form opened, and those that it stored since.
    std::vector<std::wstring>& knownClassIds() const;

    Students selectedStudents() const;

    /// The record as it is to be stored. The user hears of the first field that is missing.
    std::optional<CClass::classInfo> completeRecord(const Action& action) const;

    /// What a running command disables.
    static const std::vector<int> commands;
    static const int progressId;

    const Kind kind;
    const wux::Page page;

private:
    bool isNew() const { return kind == Kind::newClass; }

    void addControls() const;
    void addNameFields(wux::Rect left, wux::Rect right) const;
    void addCourseSide(wux::Rect area) const;
    void addStudentSide(wux::Rect area) const;
    void addFooter(wux::Rect row) const;

    void handle(int command, const void* data) const;
    void takeYearAndProgramme() const;
    void setInstructor(const CClass::instructor& instructor) const;
    void editCourse() const;
    void deleteCourses() const;
    void deleteStudents() const;
    void moveStudent() const;
    void addNewStudent() const;
};
