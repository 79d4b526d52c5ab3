#pragma once

/// The updater, by its command line:
///
///     /makeupdate FOLDER        makes an update package of a program folder, and prints its path
///     PACKAGE                   applies the package to the installation
///     /waitfortrelna PACKAGE    waits for the client to end, applies the package and starts the client again
///     /fileassoc                registers the file types for this user
///     /quiet                    with any of these: shows no message box
class CTrelnaUpd {
public:
    CTrelnaUpd() = delete;

    /// Never asks for a restart.
    static bool main(bool& restart);
};
