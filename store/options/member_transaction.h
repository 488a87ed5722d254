// The pattern every store member follows: one transaction around its
// statements; on any failure the transaction is rolled back (a failure of the
// rollback itself is logged) and the first failure is raised as StoreError.
#pragma once

#include "store/database/db_link.h"
#include "store/database/record_set.h"
#include "store/database/store_error.h"
#include "store/database/value_conversion.h"
#include "store/failure_log.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>

template <class Body>
void RunInTransaction(const std::shared_ptr<DBLink>& link, Body&& body) {
  // Our own reference: a handler that runs inside a lock wait may release the
  // store object whose member is still running.
  std::shared_ptr<DBLink> db = link;
  try {
    db->BeginTrans();
    body(*db);
    db->CommitTrans();
  } catch (...) {
    std::exception_ptr failure = std::current_exception();
    try {
      db->RollbackTrans();
    } catch (...) {
      // The failure that made the rollback necessary is the one raised.
      LogCurrentFailure("Rolling back after a failed store operation");
    }
    try {
      std::rethrow_exception(failure);
    } catch (const StoreError&) {
      throw;
    } catch (const std::exception& other) {
      throw StoreError(QString::fromStdString(other.what()));
    }
  }
}

// A number as it goes into a statement: decimal digits.
inline QString SqlNumber(qint64 value) { return QString::number(value); }

inline RecordSet Query(DBLink& db, const QString& sql) {
  RecordSet result;
  db.ExecSQL(sql, result);
  return result;
}

// The value at (1, 0), or nothing when the statement found no row.
inline std::optional<QVariant> FirstValue(DBLink& db, const QString& sql) {
  RecordSet result = Query(db, sql);
  if (!result.IsTable()) return std::nullopt;
  return result.At(1, 0);
}

// A one-based list resized to its empty form, or to hold entries 1..rows.
template <class List>
void ResizeOneBased(List& list, int rows) {
  list.clear();
  list.resize(rows + 1);
}

// Fills entries 1..N of the list from one column of the result.
template <class List, class Convert>
void FillOneBased(List& list, const RecordSet& rows, int column, Convert convert) {
  ResizeOneBased(list, 0);
  if (!rows.IsTable()) return;
  ResizeOneBased(list, rows.UpperBound());
  for (int i = 1; i <= rows.UpperBound(); ++i) list[i] = convert(rows.At(i, column));
}

// Entries 1..upper bound of a list given to a member; element 0 is ignored.
template <class List>
int UpperBound(const List& list) {
  return static_cast<int>(list.size()) - 1;
}
