#include "engine/EngineLog.h"

// Warnings only, unless QT_LOGGING_RULES asks for more ("lumbrel.engine.debug=true").
Q_LOGGING_CATEGORY(lcEngine, "lumbrel.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLibvlc, "lumbrel.engine.libvlc", QtWarningMsg)
