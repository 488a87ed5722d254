/*
 * Tests the SQLite adapter through a fixture that gives each test a fresh database file named
 * after the test, holding table t. Statements run through ags_sqlite_get_table, and the tests
 * check the result shape (a header row of column names, then data rows), the row count of the last
 * call, that exactly one statement runs per call, the text of lock errors, the transaction state,
 * and that failures and bad handles come back as errors.
 */
#include "platform/sqlite/ags_sqlite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Removes the file left by an earlier run of the same test, so each test starts from an empty
// database.
std::string FreshDatabase(const std::string& name) {
  std::filesystem::path dir = std::getenv("TOLVARINE_TEST_TMP");
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir / name);
  return (dir / name).string();
}

class Adapter : public ::testing::Test {
 protected:
  void SetUp() override {
    path = FreshDatabase(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".db");
    db = Open();
    Run("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL)");
  }
  void TearDown() override { sqlite_close(db); }
  SqliteHandle Open() {
    std::string error;
    // A handle of 0 means the open failed and error says why.
    SqliteHandle h = sqlite_open(path, 0, error);
    EXPECT_NE(h, 0u) << error;
    return h;
  }
  // A handle of 0 selects the fixture's database, so 0 cannot be passed here as a handle of its
  // own.
  SqliteTable Run(const std::string& sql, SqliteHandle on = 0) {
    std::string error;
    SqliteTable table = ags_sqlite_get_table(on ? on : db, sql, error);
    EXPECT_EQ(error, "") << sql;
    return table;
  }
  // A failed call must give an empty table and set the row count of the last call to 0.
  std::string Fail(const std::string& sql, SqliteHandle on = 0) {
    std::string error;
    SqliteTable table = ags_sqlite_get_table(on ? on : db, sql, error);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(ags_number_of_rows_from_last_call(), 0);
    return error;
  }
  std::string path;
  SqliteHandle db = 0;
};

}  // namespace

TEST_F(Adapter, TableHasHeaderRowThenDataWithNullAsNoValue) {
  Run("INSERT INTO t (name, amount) VALUES ('first', 1.5)");
  // A statement that returns no rows gives a count of 0.
  EXPECT_EQ(ags_number_of_rows_from_last_call(), 0);
  Run("INSERT INTO t (name) VALUES (NULL)");
  SqliteTable table = Run("SELECT id, name AS label, amount FROM t ORDER BY id");
  // The count leaves out the header row: two data rows, so the table holds three.
  EXPECT_EQ(ags_number_of_rows_from_last_call(), 2);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0], (SqliteRow{std::string("id"), std::string("label"), std::string("amount")}));
  EXPECT_EQ(table[1], (SqliteRow{std::int64_t{1}, std::string("first"), 1.5}));
  // The NULL name and the amount never set both come back as std::monostate.
  EXPECT_EQ(table[2], (SqliteRow{std::int64_t{2}, std::monostate{}, std::monostate{}}));

  // No data rows: only the header row, and a count of 0.
  table = Run("SELECT name FROM t WHERE id = 99");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0], SqliteRow{std::string("name")});
  EXPECT_EQ(ags_number_of_rows_from_last_call(), 0);
}

TEST_F(Adapter, RunsExactlyOneStatement) {
  // Trailing spaces, semicolons and comments are no second statement.
  for (const char* sql : {"SELECT 1;", "SELECT 1 ;  ; ", "SELECT 1; -- note", "SELECT 1 /* note */"}) {
    Run(sql);
    EXPECT_EQ(ags_number_of_rows_from_last_call(), 1) << sql;
  }
  // Anything after the statement fails the whole text and runs none of it.
  for (const char* sql : {"INSERT INTO t (name) VALUES ('a'); INSERT INTO t (name) VALUES ('b')",
                          "INSERT INTO t (name) VALUES ('a'); DROP TABLE t", "INSERT INTO t (name) VALUES ('a') garbage",
                          "INSERT INTO t (name) VALUES ('a'); garbage"}) {
    // Each text fails as a whole, including those whose first statement is valid on its own.
    EXPECT_NE(Fail(sql), "") << sql;
  }
  // A count of 0 proves that none of the rejected texts inserted anything; [1][0] is the first
  // cell of the first data row.
  EXPECT_EQ(Run("SELECT count(*) FROM t")[1][0], SqliteValue{std::int64_t{0}});
}

TEST_F(Adapter, LockConflictsUseTheExactTextAndTransactionStateIsVisible) {
  SqliteHandle other = Open();
  EXPECT_FALSE(ags_sqlite_in_transaction(db));
  Run("BEGIN IMMEDIATE TRANSACTION");
  EXPECT_TRUE(ags_sqlite_in_transaction(db));
  EXPECT_FALSE(ags_sqlite_in_transaction(other));
  // While db holds an immediate transaction, the second connection gets exactly this text, for
  // writes and for starting a transaction.
  EXPECT_EQ(Fail("INSERT INTO t (name) VALUES ('x')", other), "database is locked");
  EXPECT_EQ(Fail("BEGIN IMMEDIATE TRANSACTION", other), "database is locked");
  Run("COMMIT TRANSACTION");
  EXPECT_FALSE(ags_sqlite_in_transaction(db));
  // After the commit the lock is released and the second connection can write.
  Run("INSERT INTO t (name) VALUES ('x')", other);
  sqlite_close(other);
}

TEST_F(Adapter, FailuresAreReportedNotCrashed) {
  EXPECT_EQ(Fail("SELECT name FROM nowhere"), "no such table: nowhere");

  std::string error;
  EXPECT_EQ(sqlite_open(path + ".missing/dir/x.db", 0, error), 0u);
  EXPECT_NE(error, "");

  // A closed or made-up handle is refused.
  SqliteHandle closed = Open();
  sqlite_close(closed);
  // Closing the same handle twice must be tolerated.
  sqlite_close(closed);
  EXPECT_NE(Fail("SELECT 1", closed), "");
  // A handle that was never issued is refused with an error rather than used.
  EXPECT_NE(Fail("SELECT 1", 0xFFFFFFF0u), "");
  EXPECT_FALSE(ags_sqlite_in_transaction(closed));
}
