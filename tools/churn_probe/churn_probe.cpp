// Many clients of one school at once, each on a connection of its own, through a server that is killed now and then
// and a line that now and then loses a reply. They add and delete preset comments, move the same students between the
// classes of a stream, edit the other fields of those students and write their term comments and marks; they pay
// those students' fees, write teaching logs and scheme-of-work entries of one class, move those entries between weeks
// and move the start and the end of a term. While they
// work, at each kill and at short outages of the line, and once they stop, with the server up and quiet, it checks that
// each student is in exactly one class of the year with his marks and comments under it, that nothing is stored
// twice, that each payment has its receipt and the numbers are each given once, that no week has two entries, and that
// the term starts before it ends; at the end also that every save that a client was told of holds.
//
// Usage: churn_probe [--clients N] [--seconds N] [--kill-every MIN MAX] [--lose PERCENT] [--check-every N] [--seed N]
// Run it inside a network that has only loopback; it exits 1 where a check failed.

#include "Trelna/core/texts.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/terms.h"
#include "checks.h"
#include "clients.h"
#include "local_server/local_server.h"
#include "platform/system/text.h"
#include "relay.h"
#include "sample_school/sample_school.h"
#include "server_program.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Options {
    int clients = 10;
    int seconds = 180;
    int killAfterMin = 10, killAfterMax = 20; ///< seconds between kills
    double lossRate = 0.05;
    int checkEvery = 5; ///< seconds between the checks made while the clients work, with the line cut; 0 for none
    std::uint32_t seed = 1;
};

/// The checks that hold whatever the clients sent, made on their own connection to the server while no client reaches
/// it. Each violation is named with the moment. Where one shows, they are made again a second later, when whatever
/// the server still ran of the clients' requests has surely ended, and that second look is what counts: a check reads
/// in several requests, and a write between them would show what was never stored at once.
void checkQuiet(const School& school, const Before& before, int port, const fs::path& caFile, const std::string& when,
                Checks& checks)
{
    std::string reason;
    require(connectToServer(localClientSettings(port, caFile), reason), reason);
    Checks quiet;
    for (int look = 0; look < 2 && (look == 0 || !quiet.violations.empty()); ++look) {
        if (look > 0)
            std::this_thread::sleep_for(std::chrono::seconds{1});
        quiet = {};
        checkList(school, before, nullptr, quiet);
        checkClassesAndRecords(school, before, nullptr, quiet);
        checkNewMarks(school, nullptr, quiet);
        checkNumberedRecords(school, nullptr, quiet);
    }
    disconnectFromServer();
    checks.held += quiet.held;
    for (const auto& violation : quiet.violations)
        checks.violations.push_back(when + ": " + violation);
}

Options readOptions(int argc, char** argv)
{
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string name = argv[index];
        const auto next = [&] {
            require(index + 1 < argc, "A value is missing after " + name);
            return std::string{argv[++index]};
        };
        if (name == "--clients")
            options.clients = std::stoi(next());
        else if (name == "--seconds")
            options.seconds = std::stoi(next());
        else if (name == "--kill-every") {
            options.killAfterMin = std::stoi(next());
            options.killAfterMax = std::stoi(next());
        } else if (name == "--lose")
            options.lossRate = std::stod(next()) / 100;
        else if (name == "--check-every")
            options.checkEvery = std::stoi(next());
        else if (name == "--seed")
            options.seed = static_cast<std::uint32_t>(std::stoul(next()));
        else
            require(false, "Unknown option " + name);
    }
    require(options.clients >= 1 && options.killAfterMin >= 1 && options.killAfterMax >= options.killAfterMin &&
                options.checkEvery >= 0,
            "Give at least one client, kill intervals of a second or more, and no negative check interval");
    return options;
}

School fillSchool(int port, const fs::path& caFile)
{
    std::string reason;
    require(connectToServer(localClientSettings(port, caFile), reason), reason);
    const SampleSchool sample = fillSampleSchool({.students = 40, .studentsPerClass = 8, .termsWithMarks = 1});
    School school{.year = sample.year,
                  .stream = sample.streams.front(),
                  .commentsTerm = sample.termIDs.at(1),
                  .marksTerm = sample.termIDs.at(0),
                  .datesTerm = sample.termIDs.at(2)};
    CSchool::school record;
    std::wstring error;
    CTerm::term term;
    require(CTerm::readTerm(school.commentsTerm, term, error), error);
    school.commentsStart = storedDate(term.termStart);
    require(CTerm::readTerm(school.datesTerm, term, error), error);
    school.datesStart = storedDate(term.termStart);
    school.datesEnd = storedDate(term.termEnd);
    require(CSchool::readSchoolInformation(record, error), error);
    school.schoolID = record.schoolID;
    for (const auto& classID : sample.classIDs) {
        CClass::classInfo info;
        require(CClass::readClass(classID, info, error), error);
        if (info.stream != school.stream)
            continue;
        school.classIDs.push_back(classID);
        school.programmeID = textInParentheses(info.programme);
        // Two of each class: moved to and fro, they meet in every class.
        for (std::size_t index = 0; index < 2 && index < info.students.size(); ++index)
            school.contested.push_back(info.students[index].studentID);
    }
    // The courses that every one of those students takes, as their marks show them.
    std::vector<CMarks::mark> marks;
    require(CMarks::readMarksOfTerm(school.marksTerm, school.classIDs, marks, error), error);
    std::map<std::wstring, std::set<std::wstring>> takers; // by course ID
    for (const auto& mark : marks)
        if (std::ranges::count(school.contested, mark.StudentID) > 0 &&
            takers[mark.course.courseID].insert(mark.StudentID).second &&
            takers[mark.course.courseID].size() == school.contested.size())
            school.courses.push_back(mark.course);
    require(!school.courses.empty(), "The sample school has no marks to follow");
    school.planCourse = school.courses.front().courseID;
    return school;
}

int probe(const Options& options)
{
    const char* scratch = std::getenv("TMPDIR");
    const fs::path folder = scratch != nullptr ? scratch : fs::temp_directory_path();
    const fs::path caFile = folder / "probe-ca.crt";
    ServerProgram server{folder / "probe-school.tndb", caFile};
    int serverPort = server.start();
    const School school = fillSchool(serverPort, caFile);
    const Before before = readBefore(school);
    disconnectFromServer();

    std::cout << "clients " << options.clients << ", " << options.seconds << " s, a kill every " << options.killAfterMin
              << "-" << options.killAfterMax << " s, " << options.lossRate * 100 << "% of replies lost, seed "
              << options.seed << "\n"
              << "school: " << school.classIDs.size() << " classes of " << toNarrow(school.stream) << ", "
              << before.classOf.size() << " students, " << school.contested.size() << " moved by every client\n"
              << std::flush;

    Relay relay{options.lossRate, options.seed};
    relay.pointAt(serverPort);
    std::mt19937 random{options.seed};
    std::atomic<bool> stop = false;
    std::vector<std::vector<Attempt>> logs(static_cast<std::size_t>(options.clients));
    std::vector<std::thread> threads;
    for (int number = 0; number < options.clients; ++number)
        threads.emplace_back([&, number] {
            logs[static_cast<std::size_t>(number)] =
                runClient(number, options.clients, school, localClientSettings(relay.port(), caFile),
                          options.seed * 1000 + static_cast<std::uint32_t>(number), stop);
        });

    int kills = 0, outages = 0;
    Checks checks;
    const auto deadline = Clock::now() + std::chrono::seconds{options.seconds};
    for (;;) {
        const auto killAt =
            Clock::now() +
            std::chrono::seconds{std::uniform_int_distribution{options.killAfterMin, options.killAfterMax}(random)};
        // Between kills, and after the last, the line goes down now and then, for as long as a check takes.
        for (auto checkAt = Clock::now() + std::chrono::seconds{options.checkEvery};
             options.checkEvery > 0 && checkAt + std::chrono::seconds{1} < std::min(killAt, deadline);
             checkAt = Clock::now() + std::chrono::seconds{options.checkEvery}) {
            std::this_thread::sleep_until(checkAt);
            relay.pointAt(0);
            relay.cutAll();
            ++outages;
            // What the server had received before the cut runs to its end; it takes far less than this.
            std::this_thread::sleep_for(std::chrono::milliseconds{500});
            checkQuiet(school, before, serverPort, caFile, "in outage " + std::to_string(outages), checks);
            relay.pointAt(serverPort);
        }
        if (killAt >= deadline)
            break;
        std::this_thread::sleep_until(killAt);
        relay.pointAt(0);
        server.kill();
        ++kills;
        serverPort = server.start();
        // No client reaches the new server yet: what must hold at any quiet moment is checked now, on what the
        // clients left at the kill.
        checkQuiet(school, before, serverPort, caFile, "after kill " + std::to_string(kills), checks);
        relay.pointAt(serverPort);
        std::cout << "killed the server (" << kills << ") and started it again\n" << std::flush;
    }
    std::this_thread::sleep_until(deadline);
    stop = true;
    for (auto& thread : threads)
        thread.join();
    relay.setLossRate(0);

    std::vector<Attempt> log;
    for (const auto& ofClient : logs)
        log.insert(log.end(), ofClient.begin(), ofClient.end());
    std::sort(log.begin(), log.end(), [](const Attempt& one, const Attempt& other) { return one.start < other.start; });

    std::string reason;
    require(connectToServer(localClientSettings(serverPort, caFile), reason), reason);
    checkList(school, before, &log, checks);
    checkClassesAndRecords(school, before, &log, checks);
    checkNewMarks(school, &log, checks);
    checkNumberedRecords(school, &log, checks);
    checkMessages(log, checks);
    disconnectFromServer();

    struct Count {
        int saves = 0, resends = 0, acknowledged = 0, failed = 0;
    };
    std::map<int, Count> counts;
    std::map<std::string, int> failures;
    for (const auto& attempt : log) {
        Count& count = counts[static_cast<int>(attempt.kind)];
        ++count.saves;
        count.resends += attempt.resend ? 1 : 0;
        (attempt.acknowledged ? count.acknowledged : count.failed) += 1;
        if (!attempt.acknowledged)
            ++failures[std::string{kindNames[static_cast<int>(attempt.kind)]} + ": " + toNarrow(attempt.error)];
    }
    Count total;
    std::cout << "\nsaves sent (of them resends), acknowledged, failed:\n";
    for (const auto& [kind, count] : counts) {
        std::cout << "  " << kindNames[kind] << ": " << count.saves << " (" << count.resends << "), "
                  << count.acknowledged << ", " << count.failed << "\n";
        total.saves += count.saves;
        total.resends += count.resends;
        total.acknowledged += count.acknowledged;
        total.failed += count.failed;
    }
    std::cout << "  all: " << total.saves << " (" << total.resends << "), " << total.acknowledged << ", "
              << total.failed << "\n"
              << "server kills: " << kills << ", outages of the line with a check: " << outages
              << ", requests through the line: " << relay.requests() << ", replies lost: " << relay.lostReplies()
              << "\n"
              << "failures, by what the client was told:\n";
    for (const auto& [text, times] : failures)
        std::cout << "  " << times << " x " << text << "\n";
    std::cout << "checks held: " << checks.held << ", violations: " << checks.violations.size() << "\n";
    for (const auto& violation : checks.violations)
        std::cout << "  VIOLATION " << violation << "\n";
    return checks.violations.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 5 && std::string{argv[1]} == "--serve")
            serve(argv[2], argv[3], std::stoi(argv[4]));
        return probe(readOptions(argc, argv));
    } catch (const std::exception& failure) {
        std::cerr << "churn_probe: " << failure.what() << "\n";
        return 2;
    }
}
