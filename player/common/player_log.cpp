/*
 * Warns in the player log which activity failed and why.
 */
#include "player/common/player_log.h"

#include <exception>

namespace player {

Q_LOGGING_CATEGORY(lcPlayer, "tolvarine.player")

void LogCurrentFailure(const char* whatWasUnderWay) {
  // Rethrowing recovers the exception in flight, so call this only inside a catch block.
  try {
    throw;
  } catch (const std::exception& failure) {
    qCWarning(lcPlayer, "%s failed: %s", whatWasUnderWay, failure.what());
  } catch (...) {
    qCWarning(lcPlayer, "%s failed with an unknown error", whatWasUnderWay);
  }
}

}  // namespace player
