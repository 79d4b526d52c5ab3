#pragma once

#include "Trelna/tables/users.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"
#include "support/documents/documents.h"
#include "support/scratch.h"
#include "support/worked_example/worked_example.h"

/// The worked example, and the ways to its students' reports.
class StudentReportsTest : public ClientTest {
protected:
    StudentReportsTest() { workedExample::store(); }

    /// From the home page to "Student Term Reports", "Class Term Reports" or "Stream Term Reports", with the term.
    WindowDriver& openTerm(const std::string& kind)
    {
        user.click("Reports").click("Click to make term reports").click("Click to make " + kind + " term reports");
        return user.choose("Year", "2026").choose("Term", "2026 Term 1");
    }

    WindowDriver& listEast() { return openTerm("student").choose("Class", "2026 Form 1 East"); }
    WindowDriver& viewEast() { return openTerm("class").choose("Class", "2026 Form 1 East").click("Generate"); }
    WindowDriver& viewStream() { return openTerm("stream").choose("Stream", "Form 1").click("Generate"); }

    WindowDriver& useMenu(const WindowDriver::Texts& rows, const std::string& item)
    {
        return user.selectRows(rows).rightClick(rows.front()).click(item);
    }

    /// T1 leads East. T2 only teaches there.
    void signInAsInstructor(const std::wstring& instructorID)
    {
        require(CUser::insertUser(L"user" + instructorID, password, L"Instructor", instructorID, error), error);
        signIn(L"user" + instructorID);
    }

    static std::string textOf(const std::filesystem::path& file) { return join(pdfLines(file), " "); }

    const std::filesystem::path pdf = scratchPath(L"report.pdf");
};
