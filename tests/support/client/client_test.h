#pragma once

#include "local_client/local_client.h"
#include "sample_school/sample_school.h"
#include "support/server/server_test.h"

/// The main window on its home page, with the Administrator signed in to a real server. Between the user's steps a
/// test may call the table modules, `server.sql` and `server.stop()`.
class ClientTest : public ServerTest {
protected:
    /// A new school that has nothing but the sample school's four users. None of them belongs to an instructor.
    ClientTest();

    /// The sample school. Small is quick: `ClientTest{{.students = 12, .studentsPerClass = 6, .termsWithMarks = 1}}`.
    explicit ClientTest(const SampleSchoolOptions& options);

    /// Starts the client afresh, on its home page: `signIn(SampleSchool::instructor)`. Settings are read again.
    WindowDriver& signIn(const std::wstring& userName) { return client.signIn(userName, password); }

    CAppState& state() { return client.state(); }

    std::wstring password = SampleSchoolOptions{}.password;
    SampleSchool school; ///< Empty for a new school.
    LocalClient client{server};
    WindowDriver& user = client.user;
};

/// `EXPECT_THAT(user.lastMessage(), isMessage("Saving Term/Semester Failed", "Please select the Year"))`
testing::Matcher<WindowDriver::Message> isMessage(testing::Matcher<std::string> title,
                                                  testing::Matcher<std::string> text);

void PrintTo(const WindowDriver::Message& message, std::ostream* stream);
