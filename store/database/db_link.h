// DBLink: one connection to one database file. It runs one statement at a
// time and hands back its whole result as a RecordSet, keeps at most one open
// transaction, waits out other connections' locks (see lock_wait.h), and forms
// the SQL literals for texts and dates. Every failure is a StoreError.
#pragma once

#include "platform/sqlite/ags_sqlite.h"
#include "store/database/record_set.h"
#include "store/database/store_error.h"

#include <QDateTime>
#include <QString>

class DBLink {
 public:
  DBLink() = default;
  // Rolls back an open transaction and closes the connection; never fails.
  ~DBLink();
  DBLink(const DBLink&) = delete;
  DBLink& operator=(const DBLink&) = delete;

  // Closes an open connection, then opens the file (created when missing).
  void ConnectSQLite(const QString& strDBPath);

  // Transactions do not nest: a second BeginTrans fails. Without a connection
  // these do nothing.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();

  // Runs one statement. strRecordSet receives its result: a table, or the
  // empty result when it yields no data rows (and on failure).
  void ExecSQL(const QString& strSQL, RecordSet& strRecordSet);
  void ExecSQL(const QString& strSQL);

  // The text as an SQL literal: spaces around it removed, single quotes doubled, quoted.
  static QString StringParam(const QString& strParam);
  // The date as a quoted 'yyyy-mm-dd hh:nn:ss' literal; an invalid date fails with "Type mismatch".
  static QString DateParam(const QDateTime& dtParam);
  // The user's name with the spaces around it removed, or "common".
  static QString UserID();

 private:
  // Runs the text once; returns the adapter's message ("" on success).
  QString RunOnce(const QString& sql, SqliteTable* table);
  // Runs COMMIT or ROLLBACK; a lock conflict that leaves the transaction open
  // is tried again up to lockRetries times, without running messages.
  void EndTransaction(const QString& sql, int lockRetries);
  void Disconnect();

  SqliteHandle m_hDB = 0;
  qint16 m_nTransCount = 0;
};

// Removes spaces (only spaces) at both ends.
QString TrimSpaces(const QString& text);
