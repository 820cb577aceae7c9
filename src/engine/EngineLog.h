#pragma once

#include <QLoggingCategory>

// What the helper tells about the disc and libVLC.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
// What libVLC itself says, every level of it.
Q_DECLARE_LOGGING_CATEGORY(lcLibvlc)
