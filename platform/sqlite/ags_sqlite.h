// The database adapter: a handful of calls over SQLite 3 that open a file, run
// exactly one statement and hand back all of its rows at once.
//
// A table's row 0 holds the column names; rows 1..N hold the data in the order
// the statement yields it. NULL arrives as std::monostate. Lock conflicts are
// reported at once (no busy timeout) with the exact text "database is locked",
// and a schema change under a statement with "database schema has changed",
// so that the caller decides how to wait.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// 0 is "no connection".
using SqliteHandle = std::uint32_t;
using SqliteValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using SqliteRow = std::vector<SqliteValue>;
using SqliteTable = std::vector<SqliteRow>;

inline constexpr const char* kSqliteLockedMessage = "database is locked";
inline constexpr const char* kSqliteSchemaChangedMessage = "database schema has changed";

// Opens (creating when missing) the database file. Returns 0 on failure and
// then says why in errorMessage. `mode` is accepted and ignored.
SqliteHandle sqlite_open(const std::string& fileName, int mode, std::string& errorMessage);

// Closes the connection; the handle is invalid afterwards. Unknown handles are ignored.
void sqlite_close(SqliteHandle db);

// Runs exactly one statement (text after it other than spaces, comments and
// semicolons is an error and nothing is run). errorMessage is cleared on
// success; on failure it holds the reason and the table is empty.
SqliteTable ags_sqlite_get_table(SqliteHandle db, const std::string& statement, std::string& errorMessage);

// Data rows of the calling thread's most recent ags_sqlite_get_table call.
std::int32_t ags_number_of_rows_from_last_call();

// True while the connection has a transaction open (SQLite's autocommit is off).
bool ags_sqlite_in_transaction(SqliteHandle db);
