// Every store test runs against a real database file in its own folder: HOME,
// TMP and the per-user data folder point inside the test's folder, which is
// emptied first, and the user is "tester".
#pragma once

#include "platform/shell/shell.h"
#include "store/database/db_link.h"
#include "store/database/lock_wait.h"
#include "store/database/value_conversion.h"
#include "store/options/class_options.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString testTmp = qEnvironmentVariable("TOLVARINE_TEST_TMP");
    // Without the test's own folder (ctest sets it) everything would land in "/".
    ASSERT_FALSE(testTmp.isEmpty()) << "TOLVARINE_TEST_TMP is not set: run this test through ctest";
    root = testTmp + u'/' + info->test_suite_name() + u'.' + info->name();
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/home");
    QDir().mkpath(root + "/tmp");
    qputenv("HOME", (root + "/home").toUtf8());
    qputenv("TMP", (root + "/tmp").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("USERNAME", "tester");
    QDir().mkpath(shell::UserDataFolder() + "Database");
    SetLockWaitPump({});
  }
  void TearDown() override { SetLockWaitPump({}); }

  // A second connection to the store's file, for looking behind the members.
  DBLink& Raw() {
    if (!raw_) {
      raw_ = std::make_unique<DBLink>();
      raw_->ConnectSQLite(classOptions::DatabasePath());
    }
    return *raw_;
  }
  void Exec(const QString& sql) { Raw().ExecSQL(sql); }
  RecordSet Rows(const QString& sql) {
    RecordSet rows;
    Raw().ExecSQL(sql, rows);
    return rows;
  }
  // The first value of a query as text ("" when it finds no row).
  QString Scalar(const QString& sql) {
    RecordSet rows = Rows(sql);
    return rows.IsTable() ? ToText(rows.At(1, 0)) : QString();
  }
  // Every data row of a query, its values joined by "|", rows by ";".
  QString Table(const QString& sql) {
    RecordSet rows = Rows(sql);
    QStringList lines;
    for (int r = 1; r <= rows.UpperBound(); ++r) {
      QStringList values;
      for (int c = 0; c < rows.ColumnCount(); ++c) values << ToText(rows.At(r, c));
      lines << values.join(u'|');
    }
    return lines.join(u';');
  }
  static void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
  }

  QString root;

 private:
  std::unique_ptr<DBLink> raw_;
};

// The description of the store error that `call` raises, checking its number;
// "<no failure>" when it raises none.
template <class Call>
QString FailureOf(Call&& call) {
  try {
    call();
  } catch (const StoreError& error) {
    EXPECT_EQ(error.Number(), -2147220503);
    return error.Description();
  }
  return "<no failure>";
}

// Lists as the store hands them out, for comparing in one line: entries 1..N.
template <class List>
QString Entries(const List& list) {
  QStringList texts;
  for (qsizetype i = 1; i < list.size(); ++i) texts << QVariant(list[i]).toString();
  return texts.join(u',');
}
