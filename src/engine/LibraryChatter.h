#pragma once

#include <QLoggingCategory>

// What the libraries under libVLC print straight to standard error (the VDPAU
// and VA-API loaders, Mesa, an X error): a user's terminal and journal stay
// quiet, and QT_LOGGING_RULES=lumbrel.engine.libraries.debug=true shows it.
// The helper's own messages keep the real standard error.
Q_DECLARE_LOGGING_CATEGORY(lcLibraries)

class LibraryChatter
{
public:
    // Takes standard error over for the rest of the process's life; call it
    // before any library has started a thread. Nothing happens when it
    // cannot be done.
    static void capture();
};
