// What one Save of the marks form costs, with the list's refresh and the return to it, beside one bare update of a
// row, and whether that grows with the class.

#include "Trelna/core/statements.h"
#include "Trelna/tables/marks/marks.h"
#include "local_client/local_client.h"
#include "measure/measure.h"
#include "platform/system/text.h"
#include "sample_school/sample_school.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int rounds = 5;
constexpr int savesPerRound = 6; ///< Each a new mark of another student, so that a class of 40 suffices.

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

/// The times of each kind, in seconds.
struct Times {
    std::vector<double> newSaves;
    std::vector<double> editSaves;
    std::vector<double> updates;
};

/// One class with marks in its first term. The form saves into the second, which has none yet.
class MarksClass {
public:
    explicit MarksClass(int size) : size{size}
    {
        server.connectClient();
        school = fillSampleSchool(options());
    }

    /// Signs in anew and lists the class; the other client must have stopped.
    void open()
    {
        user = &client.signIn(SampleSchool::instructor, options().password);
        user->click("Marks").click("Manage Marks");
        user->choose("Year", toNarrow(school.year))
            .choose("Term", toNarrow(school.termIDs[1]))
            .choose("Class", toNarrow(school.classIDs[0]))
            .choose("Course", course);
        require(std::ssize(user->rows("Student ID")) == size, L"The class was not all listed");
    }

    void close() { client.user.stop(); }

    /// A new mark for the next student, the same mark changed, and a bare update beside each.
    void saveNext(Times& times)
    {
        const auto student = studentIDs().at(next++);
        user->select(toNarrow(student)).click("Click to add new marks to the database");
        user->type("Paper 1", "40").type("Paper 2", "60");
        times.newSaves.push_back(secondsOf([&] { user->click("Save"); }));
        requireSaved(student, "56.0%");
        times.updates.push_back(secondsOf([&] { updateBare(); }));
        user->click("Click to edit the selected marks").type("Paper 2", "80");
        times.editSaves.push_back(secondsOf([&] { user->click("Save"); }));
        requireSaved(student, "68.0%");
        times.updates.push_back(secondsOf([&] { updateBare(); }));
    }

private:
    SampleSchoolOptions options() const { return {.students = size, .studentsPerClass = size, .termsWithMarks = 1}; }

    std::vector<std::wstring> studentIDs() const
    {
        std::vector<std::wstring> studentIDs;
        for (const auto& row : user->rows("Student ID"))
            studentIDs.push_back(toWide(row.at(3)));
        return studentIDs;
    }

    void requireSaved(const std::wstring& student, const std::string& result) const
    {
        const auto rows = user->rows("Student ID");
        const auto row = std::ranges::find(rows, toNarrow(student), [](const auto& cells) { return cells.at(3); });
        require(user->page() == "Manage Marks" && row != rows.end() && row->back() == "yes" &&
                    user->screen().find(result) != std::string::npos,
                L"The saved mark was not shown");
    }

    /// One statement that changes one stored row of the same table, as the form's update does.
    void updateBare()
    {
        const std::wstring markID = makeMarkId(school.termIDs[0], toWide(course), L"ST-0001", school.classIDs[0]);
        std::string error;
        require(
            updateColumns(error, "Marks06", {"MarkID", markID}, {{"Comments", L"Run " + std::to_wstring(++updates)}}),
            error);
    }

    int size;
    const std::string course = "Mathematics (MATH)";
    LocalServer server;
    SampleSchool school;
    LocalClient client{server};
    WindowDriver* user = nullptr;
    std::size_t next = 0;
    int updates = 0;
};

} // namespace

int main()
{
    MarksClass small{40}, large{400};
    Times smallTimes, largeTimes;
    // The two sizes take turns, so that both meet the same load.
    for (int round = 0; round < rounds; ++round)
        for (auto [marks, times] : {std::pair{&small, &smallTimes}, {&large, &largeTimes}}) {
            marks->open();
            for (int save = 0; save < savesPerRound; ++save)
                marks->saveNext(*times);
            marks->close();
        }

    // A new mark and a changed one are both "one Save"; the dearer of the two counts.
    const double update = median(smallTimes.updates);
    report("mark_save_vs_update", std::max(median(smallTimes.newSaves), median(smallTimes.editSaves)) / update);
    report("mark_save_growth", std::max(median(largeTimes.newSaves) / median(smallTimes.newSaves),
                                        median(largeTimes.editSaves) / median(smallTimes.editSaves)));
}
