// The program's one logging category: failures the user is not shown (a step
// of the shut-down that could not run, a rollback that failed after the
// failure it undoes, a menu's own event handling that failed) are written
// here as warnings instead of vanishing. Normal outcomes worth a note (an
// engine answer dropped because the user moved on) are info lines, which
// are not shown unless the logging rules ask for them.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTolvarine)

// Writes the failure being handled (call it inside a catch block) with what
// was under way when it happened.
void LogCurrentFailure(const char* whatWasUnderWay);
