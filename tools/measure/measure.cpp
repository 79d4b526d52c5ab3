#include "measure/measure.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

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
    return median(measuredTimes) / median(baselineTimes);
}

double residentMegabytes(pid_t process)
{
    double totalPages = 0, residentPages = 0;
    std::ifstream{"/proc/" + std::to_string(process) + "/statm"} >> totalPages >> residentPages;
    return residentPages * getpagesize() / (1024 * 1024);
}

void report(std::string_view name, double value)
{
    std::cout << name << ' ' << std::round(value * 100) / 100 << std::endl;
}
