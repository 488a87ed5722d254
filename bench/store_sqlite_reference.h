// The reference of the store's benchmarks: the SQLite C library used as a
// plain C program uses it, on the same file and in the same process as the
// store. Each statement is prepared, stepped to its end and finalized; a
// query's rows are collected as texts.
#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace bench {

class PlainSqlite {
 public:
  using Rows = std::vector<std::vector<std::string>>;

  // Opens the database file (it must exist); Failed() tells whether it did.
  explicit PlainSqlite(const std::string& path);
  ~PlainSqlite();
  PlainSqlite(const PlainSqlite&) = delete;
  PlainSqlite& operator=(const PlainSqlite&) = delete;

  // Runs one query into `rows` (a NULL as the empty text). False on a failure, said by Error().
  bool Query(const std::string& sql, Rows& rows);
  // Runs every statement of `script` in turn. False at the first failure.
  bool RunScript(const std::string& script);

  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  bool Fail();

  sqlite3* db_ = nullptr;
  std::string error_;
};

}  // namespace bench
