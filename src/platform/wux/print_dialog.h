#pragma once

#include "platform/tovpub/printer.h"

/// Runs the print dialog over the window in front. Besides the system's printers it always offers a PDF printer that
/// writes a file, which is the choice when the system has no printer. Cancelling gives no printer and 0 copies. The
/// printer prints a job once: the copies are the caller's to make.
Printer choosePrinter(int& copies);
