// The program's one logging category: failures the user is not shown (a step
// of the shut-down that could not run, a rollback that failed after the
// failure it undoes, a menu's own event handling that failed, an engine
// answer dropped because the user moved on) are written here instead of
// vanishing.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTolvarine)

// Writes the failure being handled (call it inside a catch block) with what
// was under way when it happened.
void LogCurrentFailure(const char* whatWasUnderWay);
