#pragma once

/// The whole server program, by the process's command line (see entry/main.h). Returns when its window has closed,
/// with the server stopped.
bool runServerProgram();
