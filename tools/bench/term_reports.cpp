// What a stream's results cost beyond reading its records, and a student's PDF file or a teaching log's beyond an empty
// one.

#include "Trelna/reports/documents/student_report/student_report.h"
#include "Trelna/reports/documents/teaching_log/log_document.h"
#include "Trelna/reports/results/term_records.h"
#include "blank_pdf.h"
#include "local_server/local_server.h"
#include "local_server/server_process.h"
#include "measure/measure.h"
#include "sample_school/sample_school.h"

#include <algorithm>
#include <thread>

namespace {

using Stream = CTermReportEngine::streamResult;

/// A school whose students are all in one stream.
class OneStream {
public:
    explicit OneStream(int students) : students{students}
    {
        connect();
        school = fillSampleSchool({.students = students, .studentsPerClass = students / 5, .termsWithMarks = 1});
    }

    const SampleSchool& sampleSchool() const { return school; }

    /// There is one connection, and a second school takes it over.
    void connect() const
    {
        disconnectFromServer();
        server.connectClient();
    }

    void read() const
    {
        TermRecords records;
        std::wstring error;
        require(readRecordsOfStream(school.streams.front(), school.termIDs.front(), records, error), error);
    }

    Stream collect() const
    {
        Stream result;
        std::wstring error;
        const CTermReportEngine engine{false};
        require(engine.CollectStream(school.streams.front(), school.termIDs.front(), {}, result, {}, error), error);
        require(result.studentCount == students, L"The stream lacks some of the students");
        return result;
    }

    std::size_t requests() const
    {
        connect();
        const auto before = requestCount();
        collect();
        return requestCount() - before;
    }

    /// The mean of so many collections in a row.
    double seconds(int runs) const
    {
        connect();
        const auto collectAll = [&] {
            for (int run = 0; run < runs; ++run)
                collect();
        };
        return medianSeconds(1, collectAll) / runs;
    }

private:
    int students;
    LocalServer server;
    SampleSchool school;
};

/// The two take turns of about the same length, so that both meet the same load.
double growth(const OneStream& large, const OneStream& small)
{
    std::vector<double> ratios(15);
    std::ranges::generate(ratios, [&] { return large.seconds(1) / small.seconds(10); });
    std::ranges::sort(ratios);
    return ratios[ratios.size() / 2];
}

/// The report is the only one of its batch, and so also pays for fetching the school, the logo and the schemes.
double pdfAgainstBlank(const Stream& stream)
{
    Letterhead letterhead;
    std::wstring error;
    require(letterhead.read(error), error);
    const TempFolder folder{L"Reports_"};
    const auto file = folder.file(L"report.pdf");
    const auto& ofClass = stream.classes.front();
    return medianRatio(
        21,
        [&] {
            require(CPDFStudentStreamReport{}.Create(file, ofClass.students.front(), &ofClass, &stream, error), error);
        },
        [&] { writeBlankPdf(file, letterhead.logo().value().file); });
}

/// A lesson of the stream's first class whose description takes ten pages. Each log is a document of its own, which
/// fetches the school, its logo, the course, the class and the instructor.
double logPdfAgainstBlank(const SampleSchool& school)
{
    CLog::log lesson{.TermID = school.termIDs.front(), .ClassID = school.classIDs.front(), .CourseID = L"MATH"};
    lesson.LessonDate = L"12-Jan-2026";
    lesson.LessonTitle = L"Fractions";
    for (int line = 1; line <= 600; ++line)
        lesson.Description += L"Line " + std::to_wstring(line) + L" of what the class did in the lesson.\n";

    Letterhead letterhead;
    std::wstring error;
    require(letterhead.read(error), error);
    const TempFolder folder{L"Logs_"};
    const auto file = folder.file(L"log.pdf");
    std::vector<std::filesystem::path> pages;
    require(CPrintLog{}.Preview(folder.path(), pages, lesson, error), error);
    require(pages.size() == 10, L"The log does not take ten pages");
    return medianRatio(
        21, [&] { require(CPDFLog{}.Create(file, lesson, error), error); },
        [&] { writeBlankPdf(file, letterhead.logo().value().file, 10); });
}

/// A minute after the server has sent a stream's records, which are its largest replies.
double serverMemoryAfterStreamReport(const ServerProcess& server)
{
    disconnectFromServer();
    std::string error;
    require(connectToServer(server.clientSettings(), error), error);
    const int students = 2000;
    const SampleSchool school = fillSampleSchool({.students = students, .studentsPerClass = 400, .termsWithMarks = 1});
    Stream result;
    std::wstring reason;
    require(
        CTermReportEngine{false}.CollectStream(school.streams.front(), school.termIDs.front(), {}, result, {}, reason),
        reason);
    require(result.studentCount == students, L"The stream lacks some of the students");
    disconnectFromServer();
    std::this_thread::sleep_for(std::chrono::minutes{1});
    return residentMegabytesWithChildren(server.id());
}

} // namespace

int main()
{
    const ServerProcess server{{}}; // it forks, before any thread starts
    report("server_rss_after_big_report_mb", serverMemoryAfterStreamReport(server));
    const OneStream large{2000}, small{200};
    report("stream_report_requests", static_cast<double>(std::max(large.requests(), small.requests())));
    small.connect();
    report("stream_report_vs_reads", medianRatio(
                                         31, [&] { small.collect(); }, [&] { small.read(); }));
    report("stream_report_growth", growth(large, small));
    small.connect();
    report("report_pdf_vs_blank", pdfAgainstBlank(small.collect()));
    report("log_pdf_vs_blank", logPdfAgainstBlank(small.sampleSchool()));
    disconnectFromServer();
}
