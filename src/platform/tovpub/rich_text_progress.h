#pragma once

/// How far a rich text has got on its way over the pages. Start each text with a new one.
struct RichTextProgress {
    long position = 0; ///< The first character that is still to be drawn.
    bool done = false;
    double bottom = 0; ///< Where the text ended in the last rectangle; its top if nothing was drawn.
};
