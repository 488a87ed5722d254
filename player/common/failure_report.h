// The windows' failure convention: an entry point that the user, a timer or an
// event reaches runs its work through ReportFailures, so that a failure shows
// the standard message ("An unexpected error occurred: " + description, or a
// text naming the activity) and never reaches the toolkit.
#pragma once

#include "player/common/message_box.h"
#include "player/window_helpers.h"

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace player {

// The standard message for a failure with this description.
void ShowFailure(QWidget* owner, const QString& description, const QString& prefix = kUnexpectedErrorPrefix);

// Runs work; a failure shows its message and returns false.
template <typename Work>
bool ReportFailures(QWidget* owner, Work&& work, const QString& prefix = kUnexpectedErrorPrefix) {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (const std::exception& failure) {
    ShowFailure(owner, QString::fromUtf8(failure.what()), prefix);
  } catch (...) {
    ShowFailure(owner, QStringLiteral("Unknown error"), prefix);
  }
  return false;
}

}  // namespace player
