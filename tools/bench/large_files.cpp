// What a large file costs to store and read back: against the bare network, and in the server's memory; and what the
// server holds while it refuses a value that no reply could hold.

#include "Trelna/core/executor.h"
#include "Trelna/core/statements.h"
#include "bare_echo.h"
#include "local_server/server_process.h"
#include "measure/measure.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t fileBytes = 90'000'000;

void storeAndReadBack(const std::string& file)
{
    std::string error, back;
    require(putBlob("file$scan", file, error), error);
    require(getBlob(back, error, "file$scan"), error);
    require(back == file, "The file came back changed");
}

/// The most that the server and its engine hold together while the work runs, looked at every few milliseconds.
double peakMegabytesWhile(const ServerProcess& server, const std::function<void()>& work)
{
    std::atomic<double> most = 0;
    std::jthread watch{[&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            most = std::max(most.load(), residentMegabytesWithChildren(server.id()));
            std::this_thread::sleep_for(std::chrono::milliseconds{5});
        }
    }};
    work();
    watch.request_stop();
    watch.join();
    return most;
}

/// How far the server alone rises above what it held, the median of three, while a text longer than any reply may
/// hold, which a statement stored, is selected and refused. Its engine holds the text; the server, nothing of it.
double tooLargeReadExtraMegabytes(const ServerProcess& server)
{
    std::string error;
    require(executeStatement(error, "CREATE TABLE texts(x TEXT)"), error);
    require(executeStatement(error, "INSERT INTO texts SELECT printf('%.*c', 250000000, 'a')"), error);
    std::vector<double> rises;
    for (int run = 0; run < 3; ++run) {
        const ResidentRise rise{server.id()};
        Rows rows;
        require(!executeSql(rows, error, "SELECT x FROM texts") && error == CDatabase::tooLargeText,
                "The 250 MB text was not refused as too large: " + error);
        rises.push_back(rise.megabytes());
    }
    std::ranges::sort(rises);
    return rises[1];
}

} // namespace

int main()
{
    const ServerProcess server{{}}; // it forks, before any thread starts
    std::string error;
    ConnectionSettings settings = server.clientSettings();
    settings.sendReceiveTimeOut = 20; // as the client waits
    require(connectToServer(settings, error), error);
    require(executeStatement(error, "CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)"), error);

    const std::string file = randomBytes(fileBytes);
    BareEcho echo{fileBytes};
    double ratio = 0;
    const double peak = peakMegabytesWhile(server, [&] {
        ratio = medianRatio(
            3, [&] { storeAndReadBack(file); }, [&] { echo.exchange(); });
    });
    report("large_file_round_trip_vs_copy", ratio);
    report("large_file_peak_rss_mb", peak);
    report("too_large_read_extra_mb", tooLargeReadExtraMegabytes(server));
    disconnectFromServer();
}
