#include "feedback/FeedbackLog.h"

// Warnings only, unless QT_LOGGING_RULES asks for more ("lumbrel.feedback.debug=true").
Q_LOGGING_CATEGORY(lcFeedback, "lumbrel.feedback", QtWarningMsg)
