#pragma once

#include <QLoggingCategory>

// What the window tells about its system queries.
Q_DECLARE_LOGGING_CATEGORY(lcFeedback)
