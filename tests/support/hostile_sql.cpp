#include "support/hostile_sql.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int mostComparisons = 900;
/// Of the value that unstoppableFor compares: more columns of it, rather than a larger value, take longer.
constexpr int valueMegabytes = 10;

} // namespace

std::string unstoppableStatement(int columns, int comparisons, int megabytes)
{
    std::string chain = "(x = x";
    for (int count = 1; count < comparisons; ++count)
        chain += " AND x = x";
    chain += ")";
    std::string select;
    for (int column = 0; column < columns; ++column)
        select += (column ? ", " : "") + chain + " AS c" + std::to_string(column);
    return "WITH t(x) AS (SELECT randomblob(" + std::to_string(megabytes) + "000000)) SELECT " + select + " FROM t";
}

Unstoppable unstoppableFor(std::chrono::duration<double> time,
                           const std::function<double(const std::string& statement)>& secondsOf)
{
    // Columns of about a second each are measured, once a few comparisons tell how many make one: an engine under a
    // sanitizer takes twenty times as long over each.
    constexpr int few = 10;
    const auto statement = [](int columns, int comparisons) {
        return unstoppableStatement(columns, comparisons, valueMegabytes);
    };
    const double roughly = secondsOf(statement(1, few)) / few;
    const int measured = std::clamp(static_cast<int>(1.0 / roughly), few, mostComparisons);
    const double one = secondsOf(statement(1, measured));
    const double column = std::max(secondsOf(statement(2, measured)) - one, 0.001);
    const double comparisons = measured * std::max(time.count() - (one - column), 0.0) / column;
    const int columns = std::max(1, static_cast<int>(std::ceil(comparisons / mostComparisons)));
    return {statement(columns, std::max(1, static_cast<int>(comparisons / columns))), columns};
}

std::string Unstoppable::tableColumns() const
{
    std::string names;
    for (int column = 0; column < columns; ++column)
        names += (column ? ", c" : "c") + std::to_string(column) + " text";
    return names;
}
