// Steps of a tear-down that must all run: a failure of one goes to the log,
// and the next runs all the same.
#pragma once

#include "store/failure_log.h"

#include <utility>

namespace player {

template <typename Step>
void LoggingFailures(const char* what, Step&& step) {
  try {
    std::forward<Step>(step)();
  } catch (...) {
    LogCurrentFailure(what);
  }
}

}  // namespace player
