#include "support/hostile_sql.h"

std::string unstoppableStatement(int columns)
{
    std::string comparisons = "(x = x";
    for (int count = 1; count < 900; ++count)
        comparisons += " AND x = x";
    comparisons += ")";
    std::string select;
    for (int column = 0; column < columns; ++column)
        select += (column ? ", " : "") + comparisons + " AS c" + std::to_string(column);
    return "WITH t(x) AS (SELECT randomblob(100000000)) SELECT " + select + " FROM t";
}
