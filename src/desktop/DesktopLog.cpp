#include "desktop/DesktopLog.h"

// Warnings only, unless QT_LOGGING_RULES asks for more ("lumbrel.desktop.debug=true").
Q_LOGGING_CATEGORY(lcDesktop, "lumbrel.desktop", QtWarningMsg)
