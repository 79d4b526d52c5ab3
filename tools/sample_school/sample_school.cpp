/*
 * Fills a database with a made-up school by calling the table modules in order: grading schemes,
 * the school's record, terms, courses, staff, then one class after another with its students and
 * marks. The builder collects the ids of terms, streams and classes as it goes, and later steps
 * look them up there. Variation comes from pick with the student's number among the seeds, so it
 * repeats from run to run. The first failed call ends the work with an exception, and what was
 * stored before it is not undone here.
 */
#include "sample_school/sample_school.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/marks/auto_fill_comments.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/preset_lists.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/users.h"
#include "local_server/local_server.h"
#include "platform/system/numbers.h"
#include "sample_school/logo.h"
#include "sample_school/people.h"

#include <algorithm>

namespace {

using Texts = std::vector<std::wstring>;

const Texts classNames{L"Acacia", L"Baobab", L"Cedar", L"Dogwood", L"Elm"};
constexpr int instructorCount = 12;

// In each scheme the bands rise from the lowest grade to the highest and end at 100.
const CGrading::gradingScheme standardScheme{
    L"Standard",
    L"50",
    {{{40, L"F", L"0"}, {50, L"E", L"1"}, {60, L"D", L"2"}, {70, L"C", L"3"}, {80, L"B", L"4"}, {100, L"A", L"5"}}}};
const CGrading::gradingScheme seniorScheme{
    L"Senior", L"45", {{{45, L"U", L"0"}, {60, L"C", L"2"}, {75, L"B", L"4"}, {90, L"A", L"6"}, {100, L"A+", L"7"}}}};
const CGrading::gradingScheme practicalScheme{
    L"Practical", L"50", {{{50, L"Fail", L"0"}, {65, L"Pass", L"2"}, {80, L"Merit", L"4"}, {100, L"Dist.", L"5"}}}};

// The programmes and courses below take ids from the schemes, so they must stay after them:
// objects in one file are initialised from top to bottom.
const CSchool::programme ordinaryLevel{L"Ordinary Level", L"OL", standardScheme.id};
const CSchool::programme advancedLevel{L"Advanced Level", L"AL", seniorScheme.id};

/// Every class takes all of them, but only some of its students take the last.
const std::vector<CCourse::course> courses{
    {L"Mathematics", L"MATH", L"", false, {{L"Paper 1", L"80", L"40"}, {L"Paper 2", L"100", L"60"}}},
    {L"English Language",
     L"ENG",
     L"",
     false,
     {{L"Essay", L"50", L"50"}, {L"Reading", L"40", L"30"}, {L"Oral", L"20", L"20"}}},
    {L"Biology", L"BIO", L"", false, {{L"Theory", L"80", L"62.5"}, {L"Practical", L"40", L"37.5"}}},
    {L"Chemistry", L"CHEM", L"", false, {{L"Theory", L"80", L"70"}, {L"Practical", L"40", L"30"}}},
    {L"Physics", L"PHY", L"", false, {{L"Theory", L"80", L"70"}, {L"Practical", L"40", L"30"}}},
    {L"Geography", L"GEO", L"", false, {{L"Paper 1", L"60", L""}, {L"Fieldwork", L"40", L""}}},
    {L"History", L"HIST", L"", false, {{L"Examination", L"100", L""}}},
    {L"Computer Science", L"CS", L"", false, {{L"Theory", L"75", L"60"}, {L"Project", L"50", L"40"}}},
    {L"Art and Design", L"ART", practicalScheme.id, false, {{L"Portfolio", L"100", L"100"}}},
    {L"French", L"FRE", L"", false, {{L"Written", L"60", L""}, {L"Oral", L"30", L""}}},
};

// From the weakest work to the best.
const Texts markComments{L"Needs to revise regularly", L"Can do better with more effort", L"Steady progress this term",
                         L"Good work; keep it up", L"An excellent result"};
// The mark, instructor and head comments are all indexed with the result of levelOf, so each list
// needs five entries in the same order, from weakest to best.
const Texts instructorComments{L"Must take schoolwork more seriously", L"Is trying, and should ask for help sooner",
                               L"A pleasant and dependable member of the class", L"Works hard and helps others",
                               L"An example to the whole class"};
const Texts headComments{L"Please arrange to meet the class instructor", L"More effort is needed next term",
                         L"A fair result to build on", L"A good term's work. Well done",
                         L"An outstanding term. Congratulations"};

/// Which of the five comments fits a percentage.
int levelOf(double percentage)
{
    // Steps of 12 from 30 upwards: below 42 is level 0, 42 gives 12 / 12 = 1, 54 gives 2, 66 gives
    // 3, and 78 or more gives 4. The clamp catches both ends, as 100 would give 70 / 12 = 5.
    return std::clamp(static_cast<int>(percentage - 30) / 12, 0, 4);
}

// Goes round the twelve instructors, so number 12 is T-01 again. Just the id is filled in.
CClass::instructor instructorNumber(int number)
{
    return {.instructorID = sampleInstructor(number % instructorCount).instructorID};
}

// Holds the state that the steps share: the school found so far and the text of the last error. It
// is meant for a single build, since a second one would add to the same lists, and it keeps a
// reference to the options, which must outlive it.
class Builder {
public:
    explicit Builder(const SampleSchoolOptions& options) : options{options} {}

    SampleSchool build()
    {
        // Later steps name what earlier ones stored: programmes and courses refer to schemes, and
        // classes refer to courses, programmes and instructors.
        addSchemes();
        addSchoolRecord();
        addTerms();
        for (const auto& course : courses)
            check(CCourse::insertCourse(course, error));
        addStaff();
        // The last class takes the remainder: 90 students at 40 a class give 0 to 39, 40 to 79 and
        // 80 to 89. With no students there are no classes, and no streams either.
        for (int first = 0; first < options.students; first += options.studentsPerClass)
            addClass(first, std::min(first + options.studentsPerClass, options.students));
        return school;
    }

private:
    // The table call runs while the argument is being worked out, so `error` already holds its
    // message when it is read here.
    void check(bool succeeded) const { require(succeeded, error); }

    void addSchemes()
    {
        check(CGrading::insertGrading(SchemeKind::school, standardScheme, error));
        check(CGrading::insertGrading(SchemeKind::school, seniorScheme, error));
        // This one is stored for courses, not for the school, because it is a course that refers
        // to it, Art and Design, and neither programme does.
        check(CGrading::insertGrading(SchemeKind::course, practicalScheme, error));
    }

    void addSchoolRecord()
    {
        CSchool::school record;
        // Starts from the record already in the database, so that fields not set below keep their
        // values. Its schoolID is also needed further down for the comments and reasons.
        check(CSchool::readSchoolInformation(record, error));
        record.email = L"office@hillcrest.example";
        record.website = L"www.hillcrest.example";
        record.address = L"14 Jacaranda Avenue, Hillcrest";
        record.postalAd = L"P.O. Box 212, Hillcrest";
        record.phone1 = L"+44 1632 960 212";
        record.phone2 = L"+44 1632 960 213";
        record.paymentOptions = {{L"Hillcrest Savings Bank", L"Account 0123 4567, High Street branch"}};

        // Declared before the save and in the same scope, so that the folder object still exists
        // when the logo is read from it.
        const TempFolder folder{L"SampleSchool_"};
        writeSampleLogo(folder.file(L"logo.png"));
        check(CSchool::saveSchoolInformation(record, true, folder.file(L"logo.png"), {}, error));

        for (const auto& programme : {ordinaryLevel, advancedLevel})
            check(CSchool::addProgramme(programme.name, programme.id, programme.gradingScheme, error));
        check(CComments::insertCommentList(record.schoolID, markComments, error));
        check(CReason::insertReasons(record.schoolID, {L"Illness", L"Family matter", L"School trip"}, error));
    }

    void addTerms()
    {
        // Each term starts on the 12th and ends on the 4th three months later, in steps of four
        // months: January to April, May to August, September to December.
        for (int term = 0; term < 3; ++term) {
            const std::wstring name = L"Term " + std::to_wstring(term + 1);
            // The new id, such as the year followed by "Term 1", goes into the result first, and
            // the reference stays good because the list does not grow again in this round.
            const std::wstring& termID = school.termIDs.emplace_back(school.year + L" " + name);
            check(CTerm::insertTerm(
                {termID, school.year, name, dateToText({12, 4 * term + 1, year}), dateToText({4, 4 * term + 4, year})},
                error));
        }
    }

    void addStaff()
    {
        // The instructors must exist before the users, since two of the accounts are tied to one:
        // the head to the last, T-12, and the teacher to the first, T-01.
        for (int number = 0; number < instructorCount; ++number)
            check(CInstructor::insertInstructor(sampleInstructor(number), {}, error) == Inserted::all);
        const auto addUser = [&](const std::wstring& name, userPosition position, const std::wstring& instructorID) {
            check(CUser::insertUser(name, options.password, positionName(position), instructorID, error));
        };
        addUser(SampleSchool::administrator, userPosition::administrator, {});
        addUser(SampleSchool::head, userPosition::head, instructorNumber(instructorCount - 1).instructorID);
        addUser(SampleSchool::registrar, userPosition::registrar, {});
        addUser(SampleSchool::instructor, userPosition::instructor, instructorNumber(0).instructorID);
    }

    // Adds the next form, numbered by how many there are, with head comments chosen by percentage.
    void addStream(const std::wstring& gradingScheme)
    {
        const std::wstring& name = school.streams.emplace_back(L"Form " + std::to_wstring(school.streams.size() + 1));
        check(CSchool::addStream(name, gradingScheme, error));
        CStreamAutoFillComments::entry autoFill;
        // Each threshold is the upper end of a level, so the level is taken one below it: 42 gives
        // levelOf(41) = 0 and 54 gives levelOf(53) = 1. These numbers must change together with
        // levelOf.
        for (const int threshold : {42, 54, 66, 78, 100})
            autoFill.autoFillComments.push_back({threshold, headComments[levelOf(threshold - 1)]});
        check(CStreamAutoFillComments::insertStreamAutoFillComments(name, autoFill, error));
    }

    /// The students from number `first` up to `end`, with their marks.
    void addClass(int first, int end)
    {
        // Classes are counted through the whole school, five to a form: class 7 has form 7 / 5 =
        // 1, the second stream, and name 7 % 5 = 2, Cedar. Forms 0 to 3 follow the ordinary
        // programme, later ones the advanced.
        const int number = static_cast<int>(school.classIDs.size());
        const int form = number / static_cast<int>(classNames.size());
        const CSchool::programme& programme = form < 4 ? ordinaryLevel : advancedLevel;
        // True just for the first class of a form, because the stream added here raises the count
        // past `form`. The record below relies on the last stream being this class's own.
        if (form == static_cast<int>(school.streams.size()))
            addStream(programme.gradingScheme);

        CClass::classInfo record{.classYear = school.year,
                                 .stream = school.streams.back(),
                                 .className = classNames[number % classNames.size()],
                                 .programme = programme.displayText(),
                                 .classInstructor = instructorNumber(number)};
        record.classID = school.classIDs.emplace_back(makeClassId(record.classYear, record.stream, record.className));
        // The position in the course list decides the teacher, the same in each class: Mathematics
        // gets T-01 and French, the tenth, gets T-10.
        for (int teacher = 0; const auto& course : courses)
            record.courses.push_back({nameWithId(course.courseName, course.courseID), instructorNumber(teacher++)});
        // The last course moves from the whole class to a list of chosen students. It has to be
        // copied before pop_back removes it, or the course before it would be dropped from the
        // class as well.
        auto& optionalCourse = record.studentCourses.emplace_back(CClass::studentCourse{record.courses.back()});
        record.courses.pop_back();

        std::vector<CStudent::student> students;
        for (int student = first; student < end; ++student) {
            // The student's number runs through the whole school, so ids do not repeat between
            // classes. Ages go from 13 in the first form to 18 in the sixth and stay there.
            students.push_back(sampleStudent(student, year, 13 + std::min(form, 5), record.programme));
            record.students.push_back({students.back().studentID});
            if (takes(student, courses.back()))
                optionalCourse.students.push_back(record.students.back());
        }
        // The class refers to the students by id and the marks refer to both, hence students
        // first, then the class, then the marks.
        check(CStudent::insertStudents(students, error));
        check(CClass::insertClass(record, error));
        for (int term = 0; term < options.termsWithMarks; ++term)
            addMarks(record, first, term);
    }

    // Even numbers take the last course, so ST-0001 does and ST-0002 does not. The course is
    // recognised by its address, so callers must pass an element of `courses` itself and not a
    // copy.
    static bool takes(int student, const CCourse::course& course)
    {
        return &course != &courses.back() || student % 2 == 0;
    }

    // Makes one term's marks and comments for a class. `firstStudent` must be the number of the
    // first student in the record, so that the seeds match the people. A term beyond the three
    // that exist makes at() throw.
    void addMarks(const CClass::classInfo& record, int firstStudent, int term)
    {
        const std::wstring& termID = school.termIDs.at(term);
        // The first of the term's last month, three days before the term ends: 1 April for the
        // first term.
        const std::wstring stamp = timeStampText({{1, 4 * term + 4, year}, 15, 30});
        const std::wstring& teacher = SampleSchool::instructor;
        const std::wstring& head = SampleSchool::head;

        std::vector<CMarks::mark> marks;
        std::vector<CStudentTermMarkComments::termComments> comments;
        for (int student = firstStudent; const auto& [studentID, name, surname] : record.students) {
            // From 36 to 90, with the middle more common because two picks are added. The term is
            // not a seed, so a student stays equally able all year.
            const int ability = 36 + pick(28, {student, 10}) + pick(28, {student, 11});
            for (int subject = 0; const auto& course : courses) {
                // Up to 10 points either side of the ability, so 26 to 100. The subject is counted
                // before the check below, so a skipped course still uses up its number.
                const int skill = ability - 10 + pick(21, {student, ++subject, 12});
                if (!takes(student, course))
                    continue;
                // The term is a seed here, which makes results differ between terms. Staying below
                // 2^30 leaves room for markedPapers to count upwards without overflow.
                const auto papers = markedPapers(course, skill, pick(1 << 30, {student, subject, term}));
                const int level = levelOf(coursePercentage(papers));
                const std::wstring courseText = nameWithId(course.courseName, course.courseID);
                marks.push_back({makeMarkId(termID, courseText, studentID, record.classID),
                                 termID,
                                 studentID,
                                 record.classID,
                                 markComments[level],
                                 teacher,
                                 stamp,
                                 teacher,
                                 stamp,
                                 std::to_wstring(level + 1),
                                 {course.courseName, course.courseID, papers}});
            }
            // The term's comments follow the student's ability, not an average of the marks, so
            // they can differ from the comment on a single course.
            const int level = levelOf(ability);
            comments.push_back({makeTermCommentsId(termID, studentID, record.classID), termID, studentID,
                                record.classID, instructorComments[level], teacher, stamp, teacher, stamp,
                                headComments[level], head, stamp, head, stamp});
            // Keeps the number in step with the record's list and must run once for each student.
            ++student;
        }
        // Saved in one call for the class and term, not mark by mark.
        check(CMarks::insertAllMarks(marks, error));
        check(CStudentTermMarkComments::insertAllTermComments(comments, error));
    }

    static std::vector<MarkedPaper> markedPapers(const CCourse::course& course, int skill, int luck)
    {
        std::vector<MarkedPaper> papers;
        for (const auto& [name, total, percentage] : course.papers) {
            // Each paper varies by up to 6 points around the skill, with its own luck value. The
            // mark is cut to a whole number: 67 percent of 80 is 5360 / 100 = 53.
            const int percent = std::clamp(skill - 6 + pick(13, {luck++}), 5, 100);
            papers.push_back({name, std::to_wstring(toInt(total) * percent / 100), total, percentage});
        }
        return papers;
    }

    const SampleSchoolOptions& options;
    // Must stay above `school`, whose initialiser uses it: members are initialised in the order of
    // their declaration.
    const int year = localTimeNow().date.year;
    SampleSchool school{.year = std::to_wstring(year)};
    std::wstring error;
};

} // namespace

SampleSchool fillSampleSchool(const SampleSchoolOptions& options)
{
    // A class size of zero would keep the loop in build from ever moving on.
    require(options.studentsPerClass > 0, L"A class needs at least one student");
    return Builder{options}.build();
}
