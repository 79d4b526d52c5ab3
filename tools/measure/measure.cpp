/*
 * Times work, reads the memory of processes from /proc and prints the results. The timings are
 * medians, so that a few slow runs do not shift them. `ResidentRise` takes a starting level when
 * made and compares the kernel's recorded peak with it later, so it must be made before the work
 * that it measures.
 */
#include "measure/measure.h"

#include "processes/processes.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy to sort. Of an even number it gives the upper middle one: of four values, the third
// smallest. There must be at least one, so callers need `runs` above 0.
double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

double medianSeconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
        times.push_back(secondsOf(work));
    return median(times);
}

double medianRatio(int runs, const std::function<void()>& measured, const std::function<void()>& baseline)
{
    std::vector<double> measuredTimes, baselineTimes;
    for (int run = 0; run < runs; ++run) {
        measuredTimes.push_back(secondsOf(measured));
        baselineTimes.push_back(secondsOf(baseline));
    }
    // The ratio of the two medians, not the median of each pair's ratio.
    return median(measuredTimes) / median(baselineTimes);
}

double residentMegabytes(pid_t process)
{
    double totalPages = 0, residentPages = 0;
    // The first two numbers in statm count pages: with pages of 4096 bytes, 256 resident ones make
    // 1 MB. For a process that is gone the result is 0.
    std::ifstream{"/proc/" + std::to_string(process) + "/statm"} >> totalPages >> residentPages;
    return residentPages * getpagesize() / (1024 * 1024);
}

double residentMegabytesWithChildren(pid_t process)
{
    double total = residentMegabytes(process);
    for (const pid_t child : childrenOf(process))
        total += residentMegabytesWithChildren(child);
    return total;
}

ResidentRise::ResidentRise(pid_t process) : process{process}
{
    // The kernel's own record of the peak starts again from what is resident now.
    std::ofstream{"/proc/" + std::to_string(process) + "/clear_refs"} << "5";
    // Read after the reset, so that an earlier peak does not count as a rise.
    before = residentMegabytes(process);
}

double ResidentRise::megabytes() const
{
    std::ifstream status{"/proc/" + std::to_string(process) + "/status"};
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024 - before;
    // Without a peak line, as when the process has ended, there is no rise to tell.
    return 0;
}

void report(std::string_view name, double value)
{
    std::cout << name << ' ' << std::round(value * 100) / 100 << std::endl;
}

std::string randomBytes(std::size_t count)
{
    static std::mt19937_64 generator{std::random_device{}()};
    // Rounded up past `count` so that whole 8-byte words fit: for 10 bytes it makes 16, fills them
    // with two words and cuts the rest off below.
    std::string bytes(count / 8 * 8 + 8, '\0');
    for (std::size_t at = 0; at < bytes.size(); at += 8) {
        const std::uint64_t word = generator();
        std::memcpy(bytes.data() + at, &word, sizeof word);
    }
    bytes.resize(count);
    return bytes;
}
