#include "support/hostile_sql.h"

std::string unstoppableStatement(int columns, int comparisons)
{
    std::string chain = "(x = x";
    for (int count = 1; count < comparisons; ++count)
        chain += " AND x = x";
    chain += ")";
    std::string select;
    for (int column = 0; column < columns; ++column)
        select += (column ? ", " : "") + chain + " AS c" + std::to_string(column);
    return "WITH t(x) AS (SELECT randomblob(100000000)) SELECT " + select + " FROM t";
}
