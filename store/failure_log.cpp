#include "store/failure_log.h"

#include <exception>

// Warnings and worse by default: the notes of normal outcomes (an answer
// dropped because the user moved on) show only when asked for, with
// QT_LOGGING_RULES="tolvarine.info=true".
Q_LOGGING_CATEGORY(lcTolvarine, "tolvarine", QtWarningMsg)

void LogCurrentFailure(const char* whatWasUnderWay) {
  try {
    throw;
  } catch (const std::exception& failure) {
    qCWarning(lcTolvarine, "%s failed: %s", whatWasUnderWay, failure.what());
  } catch (...) {
    qCWarning(lcTolvarine, "%s failed with an unknown error", whatWasUnderWay);
  }
}
