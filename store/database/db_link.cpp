#include "store/database/db_link.h"

#include "platform/shell/shell.h"
#include "store/database/lock_wait.h"
#include "store/failure_log.h"

#include <QLocale>

namespace {

const QString kTwoLineBreaks = QStringLiteral("\n\n");
// Two seconds of 200 ms waits.
constexpr int kCommitLockRetries = 10;

bool IsLockConflict(const QString& message) {
  return message == QLatin1String(kSqliteLockedMessage) || message == QLatin1String(kSqliteSchemaChangedMessage);
}

QVariant ToVariant(const SqliteValue& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return QVariant(static_cast<qlonglong>(*number));
  if (const auto* real = std::get_if<double>(&value)) return QVariant(*real);
  if (const auto* text = std::get_if<std::string>(&value)) return QVariant(QString::fromStdString(*text));
  return QVariant();
}

RecordSet ToRecordSet(const SqliteTable& table) {
  QList<RecordSet::Row> rows;
  rows.reserve(static_cast<qsizetype>(table.size()));
  for (const SqliteRow& source : table) {
    RecordSet::Row row;
    row.reserve(static_cast<qsizetype>(source.size()));
    for (const SqliteValue& value : source) row.push_back(ToVariant(value));
    rows.push_back(std::move(row));
  }
  return RecordSet(std::move(rows));
}

}  // namespace

QString TrimSpaces(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

DBLink::~DBLink() {
  try {
    RollbackTrans();
  } catch (...) {
    LogCurrentFailure("Rolling back what was left open when the database link closed");
  }
  Disconnect();
}

void DBLink::Disconnect() {
  if (m_hDB != 0) sqlite_close(m_hDB);
  m_hDB = 0;
  // A transaction ends with its connection.
  m_nTransCount = 0;
}

void DBLink::ConnectSQLite(const QString& strDBPath) {
  Disconnect();
  std::string message;
  m_hDB = sqlite_open(strDBPath.toStdString(), 0, message);
  if (m_hDB == 0)
    throw StoreError(QStringLiteral("Unable to connect to database: ") + strDBPath + kTwoLineBreaks +
                     QString::fromStdString(message));
  RollbackTrans();
}

QString DBLink::RunOnce(const QString& sql, SqliteTable* table) {
  std::string message;
  SqliteTable result = ags_sqlite_get_table(m_hDB, sql.toStdString(), message);
  if (table) *table = std::move(result);
  return QString::fromStdString(message);
}

void DBLink::BeginTrans() {
  if (m_hDB == 0) return;
  if (m_nTransCount > 0) throw StoreError(QStringLiteral("Database is already in the middle of a transaction."));
  // IMMEDIATE takes the write lock now, so a conflict shows here, where
  // nothing has been done yet and the attempt can simply be repeated.
  const QString begin = QStringLiteral("BEGIN IMMEDIATE TRANSACTION");
  for (;;) {
    const QString message = RunOnce(begin, nullptr);
    if (message.isEmpty()) {
      m_nTransCount = 1;
      return;
    }
    if (!IsLockConflict(message)) throw StoreError(message);
    RunOnce(QStringLiteral("ROLLBACK TRANSACTION"), nullptr);
    WaitBeforeLockRetry();
  }
}

void DBLink::EndTransaction(const QString& sql, int lockRetries) {
  if (m_hDB == 0 || m_nTransCount <= 0) return;
  QString message = RunOnce(sql, nullptr);
  for (int retry = 0; retry < lockRetries && IsLockConflict(message) && ags_sqlite_in_transaction(m_hDB); ++retry) {
    // Holding the write lock, this thread lets no other handler in.
    const LockWaitWithoutMessages noMessages;
    WaitBeforeLockRetry();
    message = RunOnce(sql, nullptr);
  }
  // The database may have ended the transaction on its own (a failed COMMIT
  // can roll back), so the count follows its state rather than our guess.
  m_nTransCount = ags_sqlite_in_transaction(m_hDB) ? 1 : 0;
  if (!message.isEmpty()) throw StoreError(message);
}

// A commit must wait until no other connection reads the file. Readers (a
// database browser, another program's query) let go within moments, so the
// commit waits for them a while rather than fail and lose the transaction.
void DBLink::CommitTrans() { EndTransaction(QStringLiteral("COMMIT TRANSACTION"), kCommitLockRetries); }

void DBLink::RollbackTrans() { EndTransaction(QStringLiteral("ROLLBACK TRANSACTION"), 0); }

void DBLink::ExecSQL(const QString& strSQL, RecordSet& strRecordSet) {
  strRecordSet = RecordSet();
  if (m_hDB == 0) return;
  for (;;) {
    SqliteTable table;
    const QString message = RunOnce(strSQL, &table);
    if (message.isEmpty()) {
      if (ags_number_of_rows_from_last_call() > 0) strRecordSet = ToRecordSet(table);
      return;
    }
    if (!IsLockConflict(message)) throw StoreError(message + kTwoLineBreaks + strSQL);
    WaitBeforeLockRetry();
  }
}

void DBLink::ExecSQL(const QString& strSQL) {
  RecordSet dropped;
  ExecSQL(strSQL, dropped);
}

QString DBLink::StringParam(const QString& strParam) {
  QString text = TrimSpaces(strParam);
  text.replace(u'\'', QStringLiteral("''"));
  return u'\'' + text + u'\'';
}

QString DBLink::DateParam(const QDateTime& dtParam) {
  if (!dtParam.isValid()) throw StoreError(kTypeMismatch);
  return u'\'' + QLocale::c().toString(dtParam, QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\'';
}

QString DBLink::UserID() {
  const QString user = TrimSpaces(shell::UserName());
  return user.isEmpty() ? QStringLiteral("common") : user;
}
