#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// The median, in seconds, of so many runs.
double medianSeconds(int runs, const std::function<void()>& work);

/// The median time of `measured` over that of `baseline`. The two take turns, so that both meet the same load.
double medianRatio(int runs, const std::function<void()>& measured, const std::function<void()>& baseline);

/// Of the process alone.
double residentMegabytes(pid_t process);

/// Of the process and those that it started and runs, such as a server and its database engine.
double residentMegabytesWithChildren(pid_t process);

/// How far the process alone rises, at its most, above what it holds when this is made: each short peak counts,
/// however brief.
class ResidentRise {
public:
    explicit ResidentRise(pid_t process);
    double megabytes() const;

private:
    pid_t process;
    double before;
};

/// Prints one "name value" line.
void report(std::string_view name, double value);

/// So many bytes that do not compress, as those of photos and scans, different at each call.
std::string randomBytes(std::size_t count);
