#pragma once

#include "platform/tovpub/printer.h"

#include <QPainter>
#include <QPrinter>

// For the sources of this library.

/// The open PDF file of a printer that takes every job. Qt writes a file per painting, so the painting goes on from one
/// job to the next, and ends when the last job and the last copy of the printer have gone.
struct Printer::Bound {
    explicit Bound(std::shared_ptr<QPrinter> file) : file{std::move(file)} {}
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
    ~Bound()
    {
        if (painter.isActive())
            painter.end();
    }

    std::shared_ptr<QPrinter> file;
    QPainter painter;
    bool hasPages = false;
    bool inJob = false;
};
