// The settings: one column each of the single-row tables Options, Settings and
// StationInfo. A read of a missing row gives a fixed fallback; a write is an
// UPDATE without WHERE, so a missing row stays missing.
#include "platform/shell/shell.h"
#include "store/options/class_options.h"
#include "store/options/member_transaction.h"

namespace {

// How a NULL column reads: keep the fallback, or convert NULL like any value (0 or "").
constexpr bool kNullKeepsFallback = true;
constexpr bool kNullConverts = false;

}  // namespace

// Runs the query in its own transaction and starts from the fallback. That fallback is replaced
// only when FirstValue yields a value and that value is not a NULL that nullKeepsFallback
// protects. Example: with no Settings row, Volume gets no value and returns 40.
qint32 classOptions::ReadNumberSetting(const QString& sql, qint32 fallback, bool nullKeepsFallback) {
  qint32 result = fallback;
  RunInTransaction(m_DB, [&](DBLink& db) {
    const auto value = FirstValue(db, sql);
    if (value && !(nullKeepsFallback && IsNull(*value))) result = ToLong(*value);
  });
  return result;
}

// Works the same way as ReadNumberSetting, but converts with ToText. For example, ScreenPosition
// with a NULL column keeps its empty fallback.
QString classOptions::ReadTextSetting(const QString& sql, const QString& fallback, bool nullKeepsFallback) {
  QString result = fallback;
  RunInTransaction(m_DB, [&](DBLink& db) {
    const auto value = FirstValue(db, sql);
    if (value && !(nullKeepsFallback && IsNull(*value))) result = ToText(*value);
  });
  return result;
}

// The column name is concatenated into the SQL as given. With no Options row the result is
// shell::TempFolder(). A NULL column converts to text rather than falling back to the temp folder.
QString classOptions::ReadFolderSetting(const QString& column) {
  QString folder =
      ReadTextSetting(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM Options"), shell::TempFolder(),
                      kNullConverts);
  // An empty value stays empty and does not become "/". Any other value ends with exactly one
  // slash, so "/srv/music" becomes "/srv/music/" and "/srv/music/" is left as it is.
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  return folder;
}

// All statements run inside one RunInTransaction call, in list order. This is how
// SetNumHistoryStations stores its limit and trims the history together.
void classOptions::WriteSetting(const QStringList& statements) {
  RunInTransaction(m_DB, [&](DBLink& db) {
    for (const QString& sql : statements) db.ExecSQL(sql);
  });
}

qint32 classOptions::Volume() {
  return ReadNumberSetting(QStringLiteral("SELECT CurrentVolumeLevel FROM Settings"), 40, kNullKeepsFallback);
}

void classOptions::SetVolume(qint32 lNewValue) {
  WriteSetting({QStringLiteral("UPDATE Settings SET CurrentVolumeLevel = ") + SqlNumber(lNewValue)});
}

// The value is read as text and parsed, so "1", " 1 " and 1.0 all count as on. A missing row,
// NULL, "yes" and 2 all read as off.
bool classOptions::RecordMode() {
  bool on = false;
  RunInTransaction(m_DB, [&](DBLink& db) {
    const auto value = FirstValue(db, QStringLiteral("SELECT RecordMode FROM Settings"));
    if (!value || IsNull(*value)) return;
    // On exactly when the stored value is the number 1; anything else is off.
    bool isNumber = false;
    const double number = ToText(*value).trimmed().toDouble(&isNumber);
    on = isNumber && number == 1.0;
  });
  return on;
}

void classOptions::SetRecordMode(bool bNewValue) {
  // Stores 1 or 0, the two values RecordMode reads back as on and off.
  WriteSetting({QStringLiteral("UPDATE Settings SET RecordMode = ") + SqlNumber(bNewValue ? 1 : 0)});
}

QString classOptions::ScreenPosition() {
  return ReadTextSetting(QStringLiteral("SELECT ScreenPosition FROM Settings"), QString(), kNullKeepsFallback);
}

void classOptions::SetScreenPosition(const QString& strNewValue) {
  // The text passes through DBLink::StringParam before it joins the statement.
  WriteSetting({QStringLiteral("UPDATE Settings SET ScreenPosition = ") + DBLink::StringParam(strNewValue)});
}

// The value is in megabytes. A missing row or a NULL column reads as 20.
qint32 classOptions::MaxRewindSpace() {
  return ReadNumberSetting(QStringLiteral("SELECT MaxRewindSpaceMB FROM Options"), 20, kNullKeepsFallback);
}

void classOptions::SetMaxRewindSpace(qint32 lNewValue) {
  WriteSetting({QStringLiteral("UPDATE Options SET MaxRewindSpaceMB = ") + SqlNumber(lNewValue)});
}

QString classOptions::WorkingDirectory() { return ReadFolderSetting(QStringLiteral("WorkingDirectory")); }

void classOptions::SetWorkingDirectory(const QString& strNewValue) {
  WriteSetting({QStringLiteral("UPDATE Options SET WorkingDirectory = ") + DBLink::StringParam(strNewValue)});
}

QString classOptions::RecordDirectory() { return ReadFolderSetting(QStringLiteral("MusicDirectory")); }

void classOptions::SetRecordDirectory(const QString& strNewValue) {
  WriteSetting({QStringLiteral("UPDATE Options SET MusicDirectory = ") + DBLink::StringParam(strNewValue)});
}

// Here only a missing row gives the fallback 1; a NULL column is handed to ToInteger like any
// other value.
qint16 classOptions::OutputFormat() {
  qint16 format = 1;
  RunInTransaction(m_DB, [&](DBLink& db) {
    if (const auto value = FirstValue(db, QStringLiteral("SELECT OutputFormat FROM Options"))) format = ToInteger(*value);
  });
  return format;
}

void classOptions::SetOutputFormat(qint16 nNewValue) {
  WriteSetting({QStringLiteral("UPDATE Options SET OutputFormat = ") + SqlNumber(nNewValue)});
}

// The text is returned as stored, with no date parsing. A missing row gives an empty string.
QString classOptions::LastMenuRefreshDate() {
  return ReadTextSetting(QStringLiteral("SELECT LastRefreshDate FROM StationInfo"), QString(), kNullConverts);
}

// Both a missing row and a NULL column read as 0.
qint32 classOptions::MaxBroadcastingRate() {
  return ReadNumberSetting(QStringLiteral("SELECT MaxBroadcastingRate FROM StationInfo"), 0, kNullConverts);
}

void classOptions::SetMaxBroadcastingRate(qint32 lMaxRate) {
  WriteSetting({QStringLiteral("UPDATE StationInfo SET MaxBroadcastingRate = ") + SqlNumber(lMaxRate)});
}

qint32 classOptions::NumConfiguredStations() {
  // A station listed under several sub-genres counts once.
  return ReadNumberSetting(
      QStringLiteral("SELECT count(*) FROM ( SELECT distinct StationName, Bitrate FROM Stations )"), 0,
      kNullConverts);
}

// This is the recent list's length. With no Options row it reads 0.
qint32 classOptions::NumHistoryStations() {
  return ReadNumberSetting(QStringLiteral("SELECT MaxHistoryStations FROM Options"), 0, kNullConverts);
}

// A missing Options row is not created, but the delete still runs. Example: lowering the limit
// from 10 to 3 removes indexes 4 to 10, and a limit of 0 empties the history.
void classOptions::SetNumHistoryStations(qint32 lMaxStations) {
  WriteSetting({QStringLiteral("UPDATE Options SET MaxHistoryStations = ") + SqlNumber(lMaxStations),
                QStringLiteral("DELETE FROM StationHistory WHERE StationIndex > ") + SqlNumber(lMaxStations)});
}
