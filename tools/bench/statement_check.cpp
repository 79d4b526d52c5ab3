// What the server's check of a client's text costs before the engine sees it: a text as long as a message, of tokens
// that the check once kept every one of.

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
}
