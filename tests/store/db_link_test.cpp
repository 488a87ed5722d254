/*
 * Tests DBLink against a real SQLite file: what ExecSQL puts into a RecordSet, how text and dates
 * become SQL literals, how the user ID comes from the environment, and how transactions, failures
 * and reconnecting behave. The fixture connects link to the store's database path and creates
 * table t. Scalar and Table read through another connection, so rows of an open transaction do not
 * show in their results.
 */
#include "store_fixture.h"

namespace {

class DbLinkTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    link.ConnectSQLite(classOptions::DatabasePath());
    link.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount INTEGER)");
  }
  // The result starts with a stale row, so the check can show that a failed ExecSQL empties it
  // instead of leaving old data. Returns the failure text.
  QString Fails(DBLink& on, const QString& sql) {
    RecordSet result(QList<RecordSet::Row>{{QVariant("stale")}});
    const QString description = FailureOf([&] { on.ExecSQL(sql, result); });
    EXPECT_FALSE(result.IsTable());
    return description;
  }
  DBLink link;
};

}  // namespace

TEST_F(DbLinkTest, ResultIsATableWithHeaderRowOnlyWhenThereAreDataRows) {
  link.ExecSQL("INSERT INTO t (name, amount) VALUES ('a', 1)");
  link.ExecSQL("INSERT INTO t (name, amount) VALUES (NULL, 2)");
  struct Case {
    const char* sql;
    // Statements that return no rows, including writes and DDL, leave the result empty and not a
    // table.
    int rows;  // -1: the empty result
    int columns;
  } cases[] = {
      {"SELECT name FROM t WHERE id = 99", -1, 0},
      {"INSERT INTO t (name) VALUES ('b')", -1, 0},
      {"UPDATE t SET amount = 3 WHERE name = 'b'", -1, 0},
      {"CREATE TABLE u (x TEXT)", -1, 0},
      {"SELECT name FROM t WHERE id = 1", 1, 1},
      {"SELECT id, name, amount FROM t ORDER BY id", 3, 3},
  };
  for (const Case& c : cases) {
    RecordSet result(QList<RecordSet::Row>{{QVariant("stale")}});
    link.ExecSQL(c.sql, result);
    EXPECT_EQ(result.IsTable(), c.rows >= 0) << c.sql;
    if (c.rows >= 0) {
      // Row 0 holds the column names, so UpperBound equals the number of data rows: 3 rows give
      // header 0 and data 1 to 3.
      EXPECT_EQ(result.UpperBound(), c.rows) << c.sql;
      EXPECT_EQ(result.ColumnCount(), c.columns) << c.sql;
    }
  }

  RecordSet one;
  link.ExecSQL("SELECT name AS label FROM t WHERE id = 1", one);
  EXPECT_EQ(one.At(0, 0).toString(), "label");
  EXPECT_EQ(one.At(1, 0).toString(), "a");
  // Only the header and one data row exist, so row 2 is out of range and throws.
  EXPECT_THROW(one.At(2, 0), StoreError);

  RecordSet withNull;
  link.ExecSQL("SELECT name, amount FROM t WHERE id = 2", withNull);
  // A NULL comes back as an invalid QVariant, which ToText turns into "" and ToLong into 0.
  EXPECT_FALSE(withNull.At(1, 0).isValid());
  EXPECT_EQ(ToText(withNull.At(1, 0)), "");
  EXPECT_EQ(ToLong(withNull.At(1, 0)), 0);
  EXPECT_EQ(ToLong(withNull.At(1, 1)), 2);
}

TEST_F(DbLinkTest, WithoutAConnectionNothingHappensAndNothingFails) {
  DBLink unconnected;
  RecordSet result(QList<RecordSet::Row>{{QVariant("stale")}});
  EXPECT_NO_THROW(unconnected.ExecSQL("SELECT 1", result));
  EXPECT_FALSE(result.IsTable());
  EXPECT_NO_THROW(unconnected.BeginTrans());
  // A second BeginTrans does not throw while unconnected, unlike the connected case in
  // TransactionsDoNotNest.
  EXPECT_NO_THROW(unconnected.BeginTrans());
  EXPECT_NO_THROW(unconnected.CommitTrans());
  EXPECT_NO_THROW(unconnected.RollbackTrans());
}

// StringParam trims the text, doubles each single quote and wraps the result in quotes. The insert
// and the WHERE match, with a count of 1, show that text that looks like SQL is stored as one
// value.
TEST_F(DbLinkTest, TextLiteralsRoundTripWhateverTheyHold) {
  struct Case {
    const char* text;
    const char* literal;
    const char* stored;
  } cases[] = {
      {"  it's  ", "'it''s'", "it's"},
      {"", "''", ""},
      {"'); DROP TABLE t; --", "'''); DROP TABLE t; --'", "'); DROP TABLE t; --"},
      {"x' OR '1'='1", "'x'' OR ''1''=''1'", "x' OR '1'='1"},
      {"''", "''''''", "''"},
      {"Ünïcödé ☃ \\ %_", "'Ünïcödé ☃ \\ %_'", "Ünïcödé ☃ \\ %_"},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(DBLink::StringParam(text), QString::fromUtf8(c.literal));
    link.ExecSQL("DELETE FROM t");
    link.ExecSQL("INSERT INTO t (name) VALUES (" + DBLink::StringParam(text) + ")");
    EXPECT_EQ(Scalar("SELECT name FROM t WHERE name = " + DBLink::StringParam(text)), QString::fromUtf8(c.stored));
    EXPECT_EQ(Scalar("SELECT count(*) FROM t"), "1");
  }
}

TEST_F(DbLinkTest, DatesAndTheUserName) {
  // DateParam quotes the date as yyyy-MM-dd HH:mm:ss, padding each part with zeros, and throws on
  // an invalid date.
  EXPECT_EQ(DBLink::DateParam(QDateTime(QDate(2004, 1, 1), QTime(12, 0, 0))), "'2004-01-01 12:00:00'");
  EXPECT_EQ(DBLink::DateParam(QDateTime(QDate(2023, 7, 9), QTime(23, 5, 9))), "'2023-07-09 23:05:09'");
  EXPECT_THROW(DBLink::DateParam(QDateTime()), StoreError);

  struct Case {
    const char* username;
    const char* user;
    const char* id;
  } cases[] = {{" ann ", "bob", "ann"}, {"   ", nullptr, "common"}, {nullptr, nullptr, "common"}, {nullptr, "bob", "bob"}};
  for (const Case& c : cases) {
    // USERNAME is trimmed and taken first, then USER, and "common" when neither gives a name.
    // LOGNAME is cleared each time so it cannot decide a case.
    c.username ? qputenv("USERNAME", c.username) : qunsetenv("USERNAME");
    c.user ? qputenv("USER", c.user) : qunsetenv("USER");
    qunsetenv("LOGNAME");
    EXPECT_EQ(DBLink::UserID(), c.id);
  }
}

TEST_F(DbLinkTest, TransactionsDoNotNest) {
  link.BeginTrans();
  link.ExecSQL("INSERT INTO t (name) VALUES ('inside')");
  // The second BeginTrans fails, but the first transaction stays open.
  EXPECT_EQ(FailureOf([&] { link.BeginTrans(); }), "Database is already in the middle of a transaction.");
  // The first transaction is still open: the other connection does not see its row yet.
  EXPECT_EQ(Scalar("SELECT count(*) FROM t"), "0");
  link.CommitTrans();
  EXPECT_EQ(Scalar("SELECT count(*) FROM t"), "1");

  link.BeginTrans();
  link.ExecSQL("INSERT INTO t (name) VALUES ('undone')");
  link.RollbackTrans();
  EXPECT_EQ(Scalar("SELECT count(*) FROM t"), "1");
  EXPECT_NO_THROW(link.CommitTrans());  // nothing open: nothing to do
}

TEST_F(DbLinkTest, FailuresCarryTheMessageAndTheStatement) {
  // A failure text is the database's message, a blank line, then the statement.
  EXPECT_EQ(Fails(link, "SELECT name FROM nowhere"), "no such table: nowhere\n\nSELECT name FROM nowhere");

  // Two statements in one text: neither runs.
  const QString two = "INSERT INTO t (name) VALUES ('a'); DELETE FROM t";
  EXPECT_TRUE(Fails(link, two).endsWith("\n\n" + two));
  EXPECT_EQ(Scalar("SELECT count(*) FROM t"), "0");

  // A failing statement leaves the transaction open for the caller to roll back.
  link.BeginTrans();
  link.ExecSQL("INSERT INTO t (name) VALUES ('kept until rollback')");
  // The failure inside the transaction does not end it, as the next BeginTrans shows, and the
  // rollback then removes the row inserted before it.
  Fails(link, "INSERT INTO nowhere VALUES (1)");
  EXPECT_THROW(link.BeginTrans(), StoreError);
  link.RollbackTrans();
  EXPECT_EQ(Scalar("SELECT count(*) FROM t"), "0");
}

TEST_F(DbLinkTest, ConnectingAndEnding) {
  const QString missing = root + "/no/such/folder/x.db";
  DBLink other;
  const QString description = FailureOf([&] { other.ConnectSQLite(missing); });
  const QString start = "Unable to connect to database: " + missing + "\n\n";
  EXPECT_TRUE(description.startsWith(start)) << description.toStdString();
  EXPECT_GT(description.size(), start.size());
  // A failed connect leaves the object unconnected, so ExecSQL does nothing.
  EXPECT_NO_THROW(other.ExecSQL("SELECT 1"));  // not connected

  // Ending the object rolls back what it left open.
  {
    auto ending = std::make_unique<DBLink>();
    ending->ConnectSQLite(classOptions::DatabasePath());
    ending->BeginTrans();
    ending->ExecSQL("INSERT INTO t (name) VALUES ('left open')");
  }
  EXPECT_EQ(Scalar("SELECT count(*) FROM t"), "0");

  // Connecting again drops the old connection and its transaction.
  link.BeginTrans();
  link.ExecSQL("INSERT INTO t (name) VALUES ('dropped')");
  // Reconnecting drops the open transaction. BeginTrans then succeeds, and the row 'dropped' is
  // never committed.
  link.ConnectSQLite(classOptions::DatabasePath());
  EXPECT_NO_THROW(link.BeginTrans());
  link.CommitTrans();
  EXPECT_EQ(Scalar("SELECT count(*) FROM t"), "0");
}
