// From two empty machines to a term report in a parent's inbox, by clicking and typing alone.

#include "Confix/settings.h"
#include "Trelna/app/entry/main.h"
#include "TrelnaSvr/app/program.h"
#include "people_steps.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/text.h"
#include "processes/processes.h"
#include "support/documents/documents.h"
#include "support/installed/installed.h"
#include "support/mail/smtp_server.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <csignal>

namespace fs = std::filesystem;
using namespace steps;
using namespace testing;

namespace {

/// The server as its operator leaves it running: the real program, in a process of its own.
class ServerProcess {
public:
    // Returns once the server has said that it listens, so whoever creates this object can rely on
    // the port being open. An empty line counts as the end of the program. The lines read so far
    // are kept in the log, for the exception here or for the check in the destructor.
    ServerProcess()
    {
        for (std::string line; !contains(line, "Server started on port 50145 with TLS"); log += line)
            if ((line = program.readLine()).empty())
                throw std::runtime_error{"The server has ended:\n" + log};
    }

    ~ServerProcess()
    {
        // SIGTERM asks the server to end by itself, and exit code 0 shows that it did so in good
        // order. A failure prints what it wrote at its start together with the rest.
        EXPECT_TRUE(signalOwn(id, SIGTERM)) << id;
        const auto [exitCode, rest] = program.finish();
        EXPECT_EQ(exitCode, 0) << log << rest;
    }

private:
    // The shell prints its process ID and is then replaced by the launcher, which keeps that ID.
    // The path after the command text is what the shell sees as $0, so it needs no quoting of its
    // own.
    Program program{"sh", {"-c", "echo $$; exec \"$0\" /autostart /quiet", programFolder() / serverLauncherName}};
    // The first line of output is the ID. This member must come after program, which it reads
    // from, and it takes its line before the constructor looks for the start message.
    pid_t id = std::stoi(program.readLine());
    std::string log;
};

class MainRoadTest : public Test {
protected:
    ~MainRoadTest() override
    {
        // The program has to end before its settings are cleared, since it may still read them.
        user.stop();
        forgetLastProgram();
    }

    /// A process keeps the settings of the first program that asks for them, and here two take turns.
    static void forgetLastProgram()
    {
        CSettings::SetAppName({});
        CSettings::SetRegistryPath({});
    }

    void start(std::function<void()> program)
    {
        // Clearing comes first, so that the new program sets its own name and path. Otherwise the
        // client would go on with the settings of the server program that ran before it in this
        // process.
        forgetLastProgram();
        user.start(std::move(program));
    }

    /// Gives the certificate that the clients need.
    fs::path setUpServer()
    {
        const std::string password = "granite-heron-teapot";
        // This runs the server's program inside the test, driven through its window, to create the
        // database and the certificates. The server that the client later talks to is a
        // ServerProcess.
        start(runServerProgram);
        user.click("New Database").type("School Name", "Riverside High School");
        user.type("Password", password).type("Confirm Password", password);
        user.click("Create Database").chooseFile(scratchPath(L"riverside.tndb"));
        acknowledge(user.click("Create Certificates"), "Certificates Created");
        const fs::path certificate = user.text("Certificate for Clients");
        // The program must be gone before the same driver starts the client. The certificate's
        // path was read from the window before it closed.
        EXPECT_FALSE(user.closeWindow().running());
        return certificate;
    }

    /// Nobody clicks Connect or types an address: the server's announcement does it.
    void connectAsFirstAdministrator(const fs::path& certificate)
    {
        const std::string password = "marble-otter-lantern";
        start([this] { CTrelna::main(restart); });
        user.waitFor("Options").click("Options").click("Select CA Certificate").chooseFile(certificate);
        user.click("Go to previous page");
        // The server starts when the client already has its certificate. The constructor waits
        // until the server listens, and from then on the client has to find it and offer to create
        // the first user.
        server.emplace();
        user.waitFor("Create User").type("Username:", "office");
        user.type("Password:", password).type("Confirm Password:", password).click("Create User");
        user.waitFor("office (Administrator)");
    }

    void setUpSchool()
    {
        describeSchool(user, {{"Physical Address", "1 River Road"}});
        // Each number is where the next grade begins, and the last one is included: F is 0-49, C
        // 50-64, B 65-79 and A 80-100. So 74 is a B with 2 points and 85 an A with 3.
        addGradingScheme(user, {"Standard", 50, {{50, "F", "0"}, {65, "C", "1"}, {80, "B", "2"}, {100, "A", "3"}}});
        addProgramme(user, "Junior Certificate", "JC", "Standard");
        addStream(user, "Form 1", "Standard");
        addTerm(user, "Term 1", {12, 1, 2026}, {2, 4, 2026});
        // Mathematics gives its papers weights: 40 out of 80 at 40% counts 20, and 90 out of 100
        // at 60% counts 54. English has none, so its marks are added up and taken out of 80.
        addCourse(user, {"Mathematics", "MATH", {{"Algebra", "80", "40"}, {"Geometry", "100", "60"}}});
        addCourse(user, {"English", "ENG", {{"Essay", "50"}, {"Reading", "30"}}});
        addInstructor(user, {"T1", "Ms.", "Ada", "Banda"});
    }

    void addStudentsAndClass()
    {
        // The forms list a programme by its name with its ID in brackets, both as given in
        // setUpSchool.
        const std::string programme = "Junior Certificate (JC)";
        const Student::Enrolment enrolment{programme, {5, 1, 2026}, {4, 12, 2027}};
        // The address belongs to the guardian. It is the one the report must reach in the end.
        addStudent(user, {"S1", "Zoë", "Dvořák", "Female", {enrolment}, "dvorak@family.example"});
        addStudent(user, {"S2", "Ben", "O'Neil", "Male", {enrolment}, "oneil@family.example"});
        addStudent(user, {"S3", "Chipo", "Moyo", "Female", {enrolment}, "moyo@family.example"});
        addClass(user, {2026, "Form 1", "East", programme, "T1", {"S1", "S2", "S3"}, {{"MATH", "T1"}, {"ENG", "T1"}}});
    }

    WindowDriver& chooseClass()
    {
        // The class goes by year, stream and name, so this text must match what
        // addStudentsAndClass enters. Year comes first, then the term and the class.
        return user.choose("Year", "2026").choose("Term", "2026 Term 1").choose("Class", "2026 Form 1 East");
    }

    void addMark(const std::string& studentID, const Fields& fields)
    {
        // The page must already show the class and the course, as the mark goes to whatever is
        // chosen there.
        user.select(studentID).click("Click to add new marks to the database");
        for (const auto& [label, text] : fields)
            user.type(label, text);
        clickAndBeNotified(user, "Save", "Marks Saved");
    }

    ///          Mathematics               English                  Average
    ///   S1     20 + 54   = 74            (44 + 24) / 80 = 85      79.5
    ///   S2     36.5 + 51 = 87.5          (40 + 22) / 80 = 77.5    82.5
    ///   S3     15 + 27   = 42            (25 + 15) / 80 = 50      46
    ///   Class              67.83                          70.83   69.33
    void enterMarks()
    {
        user.click("Marks").click("Manage Marks");
        chooseClass().choose("Course", "Mathematics (MATH)");
        addMark("S1", {{"Algebra", "40"}, {"Geometry", "90"}, {"Comment", "Should practise algebra"}});
        addMark("S2", {{"Algebra", "73"}, {"Geometry", "85"}});
        addMark("S3", {{"Algebra", "30"}, {"Geometry", "45"}});
        // The class stays chosen, and just the course changes.
        user.choose("Course", "English (ENG)");
        addMark("S1", {{"Essay", "44"}, {"Reading", "24"}});
        addMark("S2", {{"Essay", "40"}, {"Reading", "22"}});
        addMark("S3", {{"Essay", "25"}, {"Reading", "15"}});

        // This is another page, where the class has to be chosen again. The comment is the head's
        // own, apart from the one that came with the mark in Mathematics.
        user.click("Class Instructor/Head");
        chooseClass().rightClick("S1").click("Head's comment").type("Comment", "A very good start");
        clickAndBeNotified(user, "Save", "Comments Saved");
        goHome(user);
    }

    void setUpEmail()
    {
        user.click("Tools").click("Options").click("Email").toggle("Use SSL/TLS encryption", true);
        // Port, user and password are taken from the test's own mail server, so the client's
        // settings can't differ from what that server expects.
        user.type("SMTP Server:", "localhost").type("Port:", std::to_string(smtp.options().port));
        user.type("Email Address:", "office@riverside.example").type("Display Name:", "School Office");
        user.type("Username:", toNarrow(smtp.options().user)).type("Password:", toNarrow(smtp.options().password));
        // With this switched on, the report later leaves the Outbox without another click.
        acknowledge(user.toggle("Send Outbox mail automatically", true).click("Save"), "Settings Saved");
        goHome(user);
    }

    static void expectZoesReport(const fs::path& pdf)
    {
        // The lines are joined because an expected text may run over several lines of the PDF.
        const std::string text = join(pdfLines(pdf), " ");
        // The figures follow from the table at enterMarks, rounded to one decimal: the class has
        // (74 + 87.5 + 42) / 3 = 67.83 in Mathematics, printed as 67.8. Zoë is second there behind
        // 87.5, first in English with 85, and second overall with 79.5 behind 82.5. Her points are
        // 2 + 3 = 5.
        for (const char* expected : {
                 "Riverside High School 1 River Road",
                 "2026 Term 1 report for: Zoë Dvořák",
                 "Class 2026 Form 1 East (Ms. A. Banda)",
                 "67.8 (B) 2 of 3 74.0 (B), 2 pts",
                 "70.8 (B) 1 of 3 85.0 (A), 3 pts",
                 "Should practise algebra",
                 "Student Average 79.5 (B) Student Points 5",
                 "Class Average 69.3 (B)",
                 "Class Position 2 of 3",
                 "School Head's Comments A very good start",
             })
            EXPECT_THAT(text, HasSubstr(expected)) << pdf;
    }

    // Members are destroyed from the last to the first: the user goes before the server that the
    // client talks to, and the mail server goes last. The flag also stands before the user,
    // because the client's program uses it while it runs.
    SmtpServer smtp{{.mode = SmtpMode::startTls}};
    std::optional<ServerProcess> server;
    bool restart = false;
    WindowDriver user;
};

TEST_F(MainRoadTest, LeadsFromANewDatabaseToATermReportInAParentsInbox)
{
    // The certificate from the server's setup is what the client needs to connect, so setUpServer
    // has to be finished first. Each later step builds on records of the one before.
    connectAsFirstAdministrator(setUpServer());
    setUpSchool();
    addStudentsAndClass();
    enterMarks();
    setUpEmail();

    const fs::path saved = scratchPath(L"saved.pdf");
    user.click("Reports").click("Term Reports").click("Class Term Reports");
    chooseClass().click("Generate").doubleClick("S1");
    user.click("Export student class term report to a PDF").chooseFile(saved).click("No");
    expectZoesReport(saved);

    // Just S1's report is open, so one mail is due. Waiting for the count makes sure that it has
    // been sent before the inbox is read.
    user.click("Email student class term report to parent/guardian").waitFor("1 of 1 sent");
    const auto inbox = smtp.received();
    // The lines below read the first mail, so an empty inbox has to end the test here.
    ASSERT_THAT(inbox, SizeIs(1));
    EXPECT_THAT(inbox[0].recipients, ElementsAre(L"dvorak@family.example"));
    EXPECT_THAT(inbox[0].from, ElementsAre(L"School Office <office@riverside.example>"));
    EXPECT_EQ(inbox[0].subject, L"Zoë Dvořák's Term Report - 2026 Term 1");
    ASSERT_THAT(inbox[0].attachments, SizeIs(1));
    // The attachment must pass the same checks as the file saved by hand.
    expectZoesReport(scratchFile(L"received.pdf", inbox[0].attachments[0].bytes));

    EXPECT_FALSE(user.closeWindow().click("Yes").running());
}

} // namespace
