// Whether a class register and a term's overview take more requests as the class and the term grow.

#include "Trelna/tables/class_registers.h"
#include "Trelna/tables/classes.h"
#include "local_client/local_client.h"
#include "measure/measure.h"
#include "platform/system/text.h"
#include "sample_school/sample_school.h"

namespace {

// A server of its own with one sample class, and a client to look at it.
struct School {
    // As many students per class as there are students puts everybody into one class, so the first
    // class ID stands for the whole school.
    explicit School(int students)
    {
        server.connectClient();
        options = {.students = students, .studentsPerClass = students, .termsWithMarks = 0};
        sample = fillSampleSchool(options);
    }

    /// Registers of the first class on the first days of the first term, everybody present but every tenth.
    void keepRegisters(int days) const
    {
        std::wstring error;
        CClass::classInfo record;
        require(CClass::readClass(sample.classIDs.front(), record, error), error);
        for (int day = 0; day < days; ++day) {
            // Day 0 gives the very date that registerRequests picks on the page; the later days
            // follow it one by one.
            CClassRegister::classRegister daily{.year = sample.year,
                                                .termID = sample.termIDs.front(),
                                                .classID = record.classID,
                                                .date = dateToText(addDays({12, 1, std::stoi(sample.year)}, day))};
            // Indexes 0, 10, 20 and so on are absent, so a class of 40 has 4 absent students.
            for (std::size_t index = 0; index < record.students.size(); ++index)
                daily.attendance.push_back({record.students[index].studentID, {index % 10 != 0, {}}});
            daily.attendanceRatio = attendanceRatio(daily.attendance);
            require(CClassRegister::insertClassRegister(daily, error), error);
        }
    }

    // Leaves the class unchosen, so that a caller can choose it either before the counting starts
    // or within it.
    WindowDriver& chooseClass(const std::string& page)
    {
        return client.signIn(SampleSchool::administrator, options.password)
            .click("Classes")
            .click(page)
            .choose("Year", toNarrow(sample.year))
            .choose("Term", toNarrow(sample.termIDs.front()));
    }

    // The client is built from the server and so must be declared after it; it is then also
    // destroyed first.
    const LocalServer server;
    SampleSchoolOptions options;
    SampleSchool sample;
    LocalClient client{server};
};

// The steps must check that their result has arrived, or requests still to come would be missed.
double requestsFor(const std::function<void()>& steps)
{
    const auto before = requestCount();
    steps();
    return static_cast<double>(requestCount() - before);
}

/// Showing one day's register, editing it and saving it.
double registerRequests(int students)
{
    // The class is chosen before the counting, so the count starts with picking the date.
    School school{students};
    school.keepRegisters(1);
    WindowDriver& user = school.chooseClass("Class Register").choose("Class", toNarrow(school.sample.classIDs.front()));
    return requestsFor([&] {
        user.pickDate("Register Date", {12, 1, std::stoi(school.sample.year)});
        // Rounds up as the attendance does: 40 students give 49 / 10 = 4 absent, and 41 would give
        // 5.
        require(std::ssize(user.rows({"Reason"})) == (students + 9) / 10, L"The absent students were not listed");
        user.click("Edit").select(user.column("Student ID", {"Name", 0}).back()).click("Move to absent list");
        user.click("Save");
        require(!user.notifications().empty() && user.notifications().back().title == "Update Successful",
                L"The register was not saved");
    });
}

double overviewRequests(int students, int days)
{
    School school{students};
    school.keepRegisters(days);
    WindowDriver& user = school.chooseClass("Register Overview");
    // Here choosing the class is itself what is measured, since that lists the overview.
    return requestsFor([&] {
        user.choose("Class", toNarrow(school.sample.classIDs.front()));
        require(std::ssize(user.rows("Attendance")) == students, L"The students were not all listed");
    });
}

} // namespace

int main()
{
    // The difference is reported, not the ratio: it is 0 when ten times the students take no
    // further request.
    const double small = registerRequests(40);
    report("register_page_extra_requests", registerRequests(400) - small);
    // Students and days both grow tenfold, so a request for each student or for each day would
    // show.
    const double shortTerm = overviewRequests(40, 6);
    report("register_overview_extra_requests", overviewRequests(400, 60) - shortTerm);
}
