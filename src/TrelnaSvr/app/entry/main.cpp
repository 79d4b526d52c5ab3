/*
 * Runs the server program and passes on its result, leaving the restart flag as the launcher set
 * it.
 */
#include "TrelnaSvr/app/entry/main.h"

#include "TrelnaSvr/app/program.h"

bool CTrelnaSvr::main(bool&)
{
    return runServerProgram();
}
