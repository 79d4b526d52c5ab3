#pragma once

/// The client, by its command line:
///
///     DATABASE.tndb                  hands the file to the server program, and ends
///     /forceinstance                 starts even when the client is running already
///     /cleanup                       removes the client's settings, and ends
///     /ignorepath, /ignoreinstall    leaves the file types as they are
class CTrelna {
public:
    CTrelna() = delete;

    /// True when the client did what it was started for. `restart` is written once the connect window has run.
    static bool main(bool& restart);
};
