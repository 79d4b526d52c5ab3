/*
 * Routes a command by its number: opening first, as it also lies below lastOfLog, then the Log
 * page's range, then each form's.
 */
#include "Trelna/pages/logs/logs.h"

void instructorLogPage(wux_raw& window, int command, void* data)
{
    if (command == id::open)
        return openLogPage(window);
    if (command < id::lastOfLog)
        return logPageCommand(window, command, data);
    for (const LogFormKind kind : {LogFormKind::add, LogFormKind::edit})
        if (command >= firstOf(kind) && command < firstOf(kind) + formId::count)
            return logFormCommand(window, kind, command, data);
}
