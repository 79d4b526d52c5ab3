/*
 * Routes one command of the register pages to its opener or to the handler whose id range holds
 * it.
 */
#include "Trelna/pages/registers/registers.h"

void classRegisterPage(wux_raw& window, int command, void* data)
{
    switch (command) {
    case id::open: return openClassRegister(window);
    case id::openEdit: return openEditRegister(window, data);
    case id::openOverview: return openRegisterOverview(window);
    }
    // Works by enum order: refresh to tabs lie below openEdit, editTerm to editTabs below
    // lastOfRegister.
    if (command < id::openEdit)
        classRegisterCommand(window, command, data);
    else if (command < id::lastOfRegister)
        editRegisterCommand(window, command, data);
    else
        registerOverviewCommand(window, command, data);
}
