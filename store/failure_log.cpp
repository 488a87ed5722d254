#include "store/failure_log.h"

#include <exception>

Q_LOGGING_CATEGORY(lcTolvarine, "tolvarine")

void LogCurrentFailure(const char* whatWasUnderWay) {
  try {
    throw;
  } catch (const std::exception& failure) {
    qCWarning(lcTolvarine, "%s failed: %s", whatWasUnderWay, failure.what());
  } catch (...) {
    qCWarning(lcTolvarine, "%s failed with an unknown error", whatWasUnderWay);
  }
}
