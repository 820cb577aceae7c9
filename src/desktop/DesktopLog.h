#pragma once

#include <QLoggingCategory>

// The window's desktop services: the drives' watch and the eject.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
