// What the server's reading of a client's text costs before the engine sees it: its check, and its shape, which the
// server reads for every request. A text as long as a message, of tokens that the check once kept every one of, and a
// long list of values, which the shape reads to its end.

#include "TrelnaSvr/core/statement_grammar.h"
#include "measure/measure.h"

#include <string>

int main()
{
    const std::string opened = "SELECT " + std::string(250'000'000, '(');
    report("statement_check_250mb_ms", 1000 * medianSeconds(5, [&] {
                                           std::size_t bytes = 0;
                                           checkStatementGrammar(opened, bytes);
                                       }));
    report("statement_shape_250mb_ms", 1000 * medianSeconds(5, [&] { statementShape(opened); }));

    std::string list = "SELECT x FROM t WHERE x IN (";
    for (int value = 0; value < 5'000'000; ++value)
        list += "-12345, ";
    list += "0)";
    report("statement_shape_list_40mb_ms", 1000 * medianSeconds(5, [&] { statementShape(list); }));
}
