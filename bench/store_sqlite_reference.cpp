/*
 * Wraps one SQLite connection, opened by the constructor and closed by the destructor. Query and
 * RunScript prepare, step and finalize their statements on it. Every failure goes through Fail,
 * which keeps the message so that Failed() and Error() can report it.
 */
#include "bench/store_sqlite_reference.h"

#include <sqlite3.h>

namespace bench {

PlainSqlite::PlainSqlite(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) Fail();
}

PlainSqlite::~PlainSqlite() { sqlite3_close_v2(db_); }

bool PlainSqlite::Fail() {
  // A null handle means SQLite could not even allocate the connection, so there is no message to
  // read from it.
  error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
  return false;
}

bool PlainSqlite::Query(const std::string& sql, Rows& rows) {
  rows.clear();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
    return Fail();
  const int columns = sqlite3_column_count(statement);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    row.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
      row.emplace_back(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, c)));
    }
  }
  sqlite3_finalize(statement);
  // True when stepping reached SQLITE_DONE; any other code makes Fail record the error and return
  // false.
  return rc == SQLITE_DONE || Fail();
}

bool PlainSqlite::RunScript(const std::string& script) {
  const char* next = script.c_str();
  while (*next != '\0') {
    sqlite3_stmt* statement = nullptr;
    const char* rest = nullptr;
    if (sqlite3_prepare_v2(db_, next, -1, &statement, &rest) != SQLITE_OK) return Fail();
    if (statement == nullptr) break;  // only spaces or comments are left
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) return Fail();
    // The text after the statement just run becomes the next input, so "A; B;" runs A and then B.
    next = rest;
  }
  return true;
}

}  // namespace bench
