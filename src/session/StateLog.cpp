#include "session/StateLog.h"

// Quiet unless QT_LOGGING_RULES asks for it ("lumbrel.state.debug=true"):
// playing never depends on the state file.
Q_LOGGING_CATEGORY(lcState, "lumbrel.state", QtWarningMsg)
