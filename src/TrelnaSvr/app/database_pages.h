#pragma once

#include "TrelnaSvr/app/server_settings.h"
#include "platform/wux/page.h"

/// The two forms through which the server gets its database. Each hands over a database that opens and is noted in the
/// settings.
class DatabasePages {
public:
    using Chosen = std::function<void(const DatabaseSettings&)>;

    DatabasePages(wux_raw& window, Chosen onChosen);

    void showNew();
    void showOpen();                                  ///< Asks for the file first.
    void showOpen(const std::filesystem::path& file); ///< Asks only for the password.

private:
    void buildNew();
    void buildOpen();
    void handle(int command);
    void showStrength();
    void create();
    void open();
    void choose(const DatabaseSettings& database);
    void leave();

    wux_raw& window;
    Chosen onChosen;
    const wux::Page newPage{window, L"New Database"};
    const wux::Page openPage{window, L"Open Database"};
    const pageProcedure procedure = [this](wux_raw&, int command, void*) { handle(command); };
    std::filesystem::path fileToOpen;
};
