/*
 * Runs single SQL statements on SQLite databases named by integer handles. sqlite_open registers a
 * connection in a process-wide, mutex-guarded table. ags_sqlite_get_table looks the handle up,
 * prepares exactly one statement and returns a table whose row 0 holds the column names and whose
 * later rows hold the values. sqlite_close drops the table's entry. Each lookup hands out a shared
 * reference, so a connection closed while another thread runs a statement on it is closed only
 * when that call ends. The row count of the last get_table call is kept per thread.
 */
#include "platform/sqlite/ags_sqlite.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <mutex>

namespace {

using Connection = std::shared_ptr<sqlite3>;

// Handles are small numbers that map to connections, so that a stale or made-up
// handle is refused instead of touching freed memory.
class ConnectionTable {
 public:
  SqliteHandle Add(sqlite3* db) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Handle 0 is skipped because sqlite_open returns 0 for failure. Handles still in the table
    // are skipped should the counter wrap around.
    do {
      ++lastHandle_;
    } while (lastHandle_ == 0 || connections_.count(lastHandle_) != 0);
    // A connection in use on another thread is closed when that use ends.
    connections_[lastHandle_] = Connection(db, [](sqlite3* p) { sqlite3_close_v2(p); });
    return lastHandle_;
  }
  Connection Find(SqliteHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(handle);
    return it == connections_.end() ? nullptr : it->second;
  }
  void Remove(SqliteHandle handle) {
    // Declared before the lock, so it is destroyed after the mutex is released and closing the
    // connection never runs under the lock.
    Connection dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(handle);
    if (it == connections_.end()) return;
    dropped = std::move(it->second);
    connections_.erase(it);
  }

 private:
  std::mutex mutex_;
  SqliteHandle lastHandle_ = 0;
  std::map<SqliteHandle, Connection> connections_;
};

ConnectionTable& Connections() {
  static ConnectionTable table;
  return table;
}

thread_local std::int32_t g_rowsFromLastCall = 0;

// The caller retries on lock conflicts and schema changes by their exact texts,
// so every kind of both is reported under the one text.
std::string ErrorText(sqlite3* db, int rc) {
  // Masking with 0xff maps extended result codes, such as the busy and locked variants, to their
  // primary code.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kSqliteLockedMessage;
    case SQLITE_SCHEMA:
      return kSqliteSchemaChangedMessage;
    default:
      return sqlite3_errmsg(db);
  }
}

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// True when `tail` holds another statement (or anything that is not one).
bool HasTrailingStatement(sqlite3* db, const char* tail) {
  // Each remaining piece is prepared in turn. A null statement with SQLITE_OK means only spaces or
  // comments, so "SELECT 1; -- x" has no trailing statement while "SELECT 1; SELECT 2" has one.
  while (*tail != '\0') {
    sqlite3_stmt* raw = nullptr;
    const char* next = nullptr;
    int rc = sqlite3_prepare_v2(db, tail, -1, &raw, &next);
    Statement stmt(raw);
    if (rc != SQLITE_OK || stmt) return true;
    // Stops a prepare that consumes nothing from looping for ever.
    if (next == tail) return true;
    tail = next;
  }
  return false;
}

SqliteValue ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
      return std::monostate{};
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    // Text and blob columns both come back as raw bytes. A zero-length blob can give a null
    // pointer, which is read as "".
    default: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
      return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    }
  }
}

}  // namespace

SqliteHandle sqlite_open(const std::string& fileName, int /*mode*/, std::string& errorMessage) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 may hand back a connection even on failure; its message is used and the
    // connection is closed. When there is none, the result code's generic text is used.
    errorMessage = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return 0;
  }
  errorMessage.clear();
  return Connections().Add(db);
}

void sqlite_close(SqliteHandle db) { Connections().Remove(db); }

SqliteTable ags_sqlite_get_table(SqliteHandle handle, const std::string& statement, std::string& errorMessage) {
  g_rowsFromLastCall = 0;
  Connection connection = Connections().Find(handle);
  if (!connection) {
    errorMessage = "not connected to a database";
    return {};
  }
  sqlite3* db = connection.get();

  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, statement.c_str(), static_cast<int>(statement.size() + 1), &raw, &tail);
  Statement stmt(raw);
  if (rc != SQLITE_OK) {
    errorMessage = ErrorText(db, rc);
    return {};
  }
  if (HasTrailingStatement(db, tail)) {
    errorMessage = "only one statement can be run at a time";
    return {};
  }

  // Row 0 is the header even when no data rows follow.
  SqliteTable table(1);
  if (!stmt) {  // nothing but spaces or comments
    errorMessage.clear();
    return table;
  }
  const int columns = sqlite3_column_count(stmt.get());
  for (int c = 0; c < columns; ++c) table[0].emplace_back(std::string(sqlite3_column_name(stmt.get(), c)));

  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    SqliteRow row;
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) row.push_back(ColumnValue(stmt.get(), c));
    table.push_back(std::move(row));
  }
  // A failure partway through the steps discards the rows already read and leaves the row count at
  // 0.
  if (rc != SQLITE_DONE) {
    errorMessage = ErrorText(db, rc);
    return {};
  }
  errorMessage.clear();
  // The header row is not counted: a query returning 3 rows gives a table of 4 and a count of 3.
  g_rowsFromLastCall = static_cast<std::int32_t>(table.size() - 1);
  return table;
}

std::int32_t ags_number_of_rows_from_last_call() { return g_rowsFromLastCall; }

bool ags_sqlite_in_transaction(SqliteHandle handle) {
  Connection connection = Connections().Find(handle);
  // Autocommit is off between BEGIN and COMMIT or ROLLBACK. An unknown handle reads as not in a
  // transaction.
  return connection && sqlite3_get_autocommit(connection.get()) == 0;
}
