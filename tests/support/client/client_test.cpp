/*
 * Prepares a school on the fixture's server, either with four users only or with the sample data,
 * and then signs the Administrator in. It also lets expectations match and print message boxes.
 */
#include "support/client/client_test.h"

#include "Trelna/tables/users.h"

ClientTest::ClientTest()
{
    // All four users get the one password that signIn() uses later.
    const auto addUser = [&](const std::wstring& name, userPosition position) {
        require(CUser::insertUser(name, password, positionName(position), {}, error), error);
    };
    addUser(SampleSchool::administrator, userPosition::administrator);
    addUser(SampleSchool::head, userPosition::head);
    addUser(SampleSchool::registrar, userPosition::registrar);
    addUser(SampleSchool::instructor, userPosition::instructor);
    signIn(SampleSchool::administrator);
}

// The members are initialised in the order of their declaration, so the school is filled before
// the client is constructed.
ClientTest::ClientTest(const SampleSchoolOptions& options)
    : password{options.password}, school{fillSampleSchool(options)}
{
    signIn(SampleSchool::administrator);
}

testing::Matcher<WindowDriver::Message> isMessage(testing::Matcher<std::string> title,
                                                  testing::Matcher<std::string> text)
{
    return testing::AllOf(testing::Field("title", &WindowDriver::Message::title, title),
                          testing::Field("text", &WindowDriver::Message::text, text));
}

// GoogleTest calls this to show a message when an expectation fails.
void PrintTo(const WindowDriver::Message& message, std::ostream* stream)
{
    *stream << message.title << ": " << message.text;
}
