/*
 * Drives the client's student pages for tests that begin with programmes but no students. The
 * constructor stores the programmes through the table classes, while the form helpers work through
 * the window driver and return it, so that calls chain. The read-back helpers bypass the window,
 * which lets a test compare what was stored with what is shown.
 */
#pragma once

#include "Trelna/tables/school.h"
#include "Trelna/tables/students.h"
#include "support/client/client_test.h"
#include "support/scratch.h"

using testing::ElementsAre;
using Texts = WindowDriver::Texts;

/// A new school with four programmes, and no student yet.
class StudentsFixture : public ClientTest {
protected:
    StudentsFixture()
    {
        // The first letter of the name is the second argument, so Arts is added with "A".
        for (const std::wstring name : {L"Arts", L"Business", L"Craft", L"Drama"})
            require(CSchool::addProgramme(name, name.substr(0, 1), L"Standard", error), error);
    }

    CStudent::student stored(const std::wstring& studentID)
    {
        CStudent::student student;
        require(CStudent::readStudent(studentID, student, error), error);
        return student;
    }

    /// Empty without one.
    std::string storedPhoto(const std::wstring& studentID)
    {
        const auto file = scratchPath(L"fetched");
        return CStudent::fetchPhoto(studentID, file, error) ? contentsOf(file) : "";
    }

    WindowDriver& typeStudent(const std::string& studentID)
    {
        user.type("Student ID", studentID).type({"Name", 0}, "Zoë").type({"Surname", 0}, "O'Brien-Dvořák");
        return user.choose("Gender", "Female");
    }

    WindowDriver& enrol(const std::string& programme, int firstYear = 2026, int lastYear = 2027)
    {
        user.click("Click to enroll the Student to a Programme").choose("Programme", programme);
        // Dates are day, month, year: by default 5 January 2026 to 4 December 2027.
        return user.pickDate("Start Date", {5, 1, firstYear}).pickDate("End Date", {4, 12, lastYear}).click("Enroll");
    }

    WindowDriver& choosePhoto(char grey)
    {
        // The header announces 8 by 8 pixels of one byte each, hence 64 bytes.
        const std::string greyMap = "P5 8 8 255\n" + std::string(64, grey);
        return user.click("Click to change the image").chooseFile(scratchFile(L"photo.png", greyMap));
    }

    bool showsPhoto() { return user.text("Student Image") == "picture"; }
};
