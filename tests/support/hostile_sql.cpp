#include "support/hostile_sql.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int mostComparisons = 900;
/// Of the value that unstoppableFor compares: made within a moment, and long enough that a statement of most of a
/// limit has few columns, whose compiling the engine's watch could stop.
constexpr int valueMegabytes = 30;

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
    // A column's comparisons are doubled until they take a while, and a comparison's time is the difference between
    // the last two, which made the value alike: an engine under a sanitizer takes many times as long over each.
    const auto statement = [](int columns, int comparisons) {
        return unstoppableStatement(columns, comparisons, valueMegabytes);
    };
    int comparisons = 8;
    double before = secondsOf(statement(1, comparisons)), now = before;
    while (comparisons * 2 <= mostComparisons && now - before < 0.25) {
        comparisons *= 2;
        before = now;
        now = secondsOf(statement(1, comparisons));
    }
    const double each = std::max(now - before, 0.001) / (comparisons / 2);
    const double made = std::max(now - comparisons * each, 0.0);
    const double all = std::max(time.count() - made, 0.0) / each;
    const int columns = std::max(1, static_cast<int>(std::ceil(all / mostComparisons)));
    return {statement(columns, std::max(1, static_cast<int>(all / columns))), columns};
}

std::string Unstoppable::tableColumns() const
{
    std::string names;
    for (int column = 0; column < columns; ++column)
        names += (column ? ", c" : "c") + std::to_string(column) + " text";
    return names;
}
