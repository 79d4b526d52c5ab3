#pragma once

/// The server, by its command line:
///
///     FILE.tndb, FILE.tnbk    opens that database
///     /autostart              starts serving at once, with the settings of the last start
///     /quiet                  for a server that nobody watches: the activity log also goes to standard output, and
///                             a failed /autostart ends the program instead of showing a message
///
/// SIGTERM and SIGINT stop the server and end the program.
class CTrelnaSvr {
public:
    CTrelnaSvr() = delete;

    /// Never asks for a restart.
    static bool main(bool& restart);
};
