#pragma once

#include "setup_steps.h"

/// What a registrar does to fill a school with students and classes. Like the steps that set it up, each starts and
/// ends on the home page, and throws a DriverError when the client does not confirm it.
namespace steps {

struct Student {
    struct Enrolment {
        std::string programme; ///< "O-Level (GCE-O)"
        Date start;
        Date end;
    };

    std::string id;
    std::string name;
    std::string surname;
    std::string gender;
    std::vector<Enrolment> enrolments;
    std::string guardianEmail;
    bool withPhoto = false;
};

void addStudent(WindowDriver& user, const Student& student);

struct Class {
    struct Course {
        std::string id;
        std::string instructorID;
        WindowDriver::Texts studentIDs; ///< None: the whole class takes it.
    };

    int year;
    std::string stream;
    std::string name;
    std::string programme; ///< "O-Level (GCE-O)"
    std::string instructorID;
    WindowDriver::Texts studentIDs;
    std::vector<Course> courses;

    std::string id() const { return std::to_string(year) + " " + stream + " " + name; }
};

void addClass(WindowDriver& user, const Class& schoolClass);

/// From the class's own form, which is then saved.
void addStudentToClass(WindowDriver& user, const std::string& classID, const Student& student);

/// Saves next year's class in that stream.
void upgradeClass(WindowDriver& user, const std::string& classID, const std::string& stream);

void moveStudent(WindowDriver& user, const std::string& studentID, const std::string& fromClassID,
                 const std::string& toClassID);

/// Ends on Manage Classes, with the class on show.
WindowDriver& showClass(WindowDriver& user, const std::string& classID);

} // namespace steps
