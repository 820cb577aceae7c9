#pragma once

#include <QLoggingCategory>

// What the window tells about its engine helper.
Q_DECLARE_LOGGING_CATEGORY(lcClient)
