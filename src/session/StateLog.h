#pragma once

#include <QLoggingCategory>

// What the window tells about the state it keeps between runs.
Q_DECLARE_LOGGING_CATEGORY(lcState)
