#pragma once

/// A program to launch. It prints its process id and its arguments, each followed by "|", on one line. It asks for a
/// restart as long as it finds a file "restart*" beside it to remove, and fails when given "/fail".
struct Probe {
    static bool main(bool& restart);
};
