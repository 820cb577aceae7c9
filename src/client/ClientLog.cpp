#include "client/ClientLog.h"

// Warnings only, unless QT_LOGGING_RULES asks for more ("lumbrel.client.debug=true").
Q_LOGGING_CATEGORY(lcClient, "lumbrel.client", QtWarningMsg)
