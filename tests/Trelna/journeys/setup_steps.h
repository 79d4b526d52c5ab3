#pragma once

#include "support/windows/window_driver.h"

/// What an administrator does to set up a school, through the windows alone. Each step starts and ends on the home
/// page, and throws a DriverError when the client does not confirm it.
namespace steps {

void goHome(WindowDriver& user);

/// Dismisses the message box, which must have this title.
void acknowledge(WindowDriver& user, const std::string& title);

/// Clicks a button that reports its success in a notification with this title.
void clickAndBeNotified(WindowDriver& user, const Target& button, const std::string& title);

// From the connect window to the home page

void createFirstAdministrator(WindowDriver& user, const std::string& name, const std::string& password);
void signIn(WindowDriver& user, const std::string& name, const std::string& password);

struct Scheme {
    struct Band {
        int upperLimit;
        std::string grade;
        std::string points; ///< All bands have them, or none.
    };

    std::string name;
    int passMark;
    std::vector<Band> bands;
};

void addGradingScheme(WindowDriver& user, const Scheme& scheme);
void addCourseGradingScheme(WindowDriver& user, const Scheme& scheme);

void addProgramme(WindowDriver& user, const std::string& name, const std::string& id, const std::string& scheme);
void addStream(WindowDriver& user, const std::string& name, const std::string& scheme);

/// Texts by the labels of their fields.
using Fields = std::vector<std::pair<std::string, std::string>>;

/// Also gives the school a logo.
void describeSchool(WindowDriver& user, const Fields& details);

/// Its ID is the year of its start, a blank and the name.
void addTerm(WindowDriver& user, const std::string& name, const Date& start, const Date& end);

struct Instructor {
    std::string id;
    std::string title;
    std::string name;
    std::string surname;

    /// As choice boxes offer it: "Ms. Ada Banda (T1)".
    std::string displayName() const { return title + " " + name + " " + surname + " (" + id + ")"; }
};

void addInstructor(WindowDriver& user, const Instructor& instructor);

struct Account {
    std::string name;
    std::string position;
    std::string password;
    std::string instructor; ///< A display name, or empty.
};

void addUser(WindowDriver& user, const Account& account);

struct Course {
    struct Paper {
        std::string name;
        std::string outOf;
        std::string percentage;
    };

    std::string name;
    std::string id;
    std::vector<Paper> papers;
    std::string scheme; ///< A course grading scheme, or empty.
};

void addCourse(WindowDriver& user, const Course& course);

} // namespace steps
