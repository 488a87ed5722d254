// Two connections to one file: the one that meets the other's lock waits,
// keeps the thread's messages flowing, and goes through once the lock is gone.
#include "store_fixture.h"

#include "platform/win/message_queue.h"

#include <chrono>
#include <thread>

namespace {

class LockTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    holder.ConnectSQLite(classOptions::DatabasePath());
    waiter.ConnectSQLite(classOptions::DatabasePath());
    holder.ExecSQL("CREATE TABLE t (name TEXT)");
    holder.BeginTrans();
    holder.ExecSQL("INSERT INTO t (name) VALUES ('holder')");
  }
  // The pump stands for the program's event loop: it counts its turns and lets
  // the holder commit on the given one.
  void CommitHolderOnPump(int turn) {
    SetLockWaitPump([this, turn] {
      if (++pumps == turn) holder.CommitTrans();
    });
  }
  DBLink holder;
  DBLink waiter;
  int pumps = 0;
};

}  // namespace

TEST_F(LockTest, StatementIsRetriedUntilTheHolderCommits) {
  CommitHolderOnPump(3);
  waiter.ExecSQL("INSERT INTO t (name) VALUES ('waiter')");
  EXPECT_EQ(pumps, 3);
  EXPECT_EQ(Table("SELECT name FROM t ORDER BY rowid"), "holder;waiter");
}

TEST_F(LockTest, BeginIsRetriedUntilTheHolderCommits) {
  CommitHolderOnPump(2);
  waiter.BeginTrans();
  EXPECT_EQ(pumps, 2);
  waiter.ExecSQL("INSERT INTO t (name) VALUES ('waiter')");
  waiter.CommitTrans();
  EXPECT_EQ(Table("SELECT name FROM t ORDER BY rowid"), "holder;waiter");
}

TEST_F(LockTest, WithoutAProgramPumpTheThreadsOwnMessagesRunWhileWaiting) {
  bool handled = false;
  win::HWND window = win::CreateMessageWindow([&](win::HWND, win::UINT message, win::WPARAM, win::LPARAM) {
    if (message == win::WM_USER) {
      handled = true;
      holder.CommitTrans();
    }
    return win::LRESULT{0};
  });
  ASSERT_TRUE(win::PostMessage(window, win::WM_USER, 0, 0));
  waiter.ExecSQL("INSERT INTO t (name) VALUES ('waiter')");
  EXPECT_TRUE(handled);
  EXPECT_EQ(Table("SELECT name FROM t ORDER BY rowid"), "holder;waiter");
  win::DestroyWindow(window);
}

// A reader inside its own transaction keeps a shared lock on the file, which
// a commit must wait out.
class CommitLockTest : public LockTest {
 protected:
  void SetUp() override {
    LockTest::SetUp();
    holder.RollbackTrans();
    std::string message;
    reader = sqlite_open(classOptions::DatabasePath().toStdString(), 0, message);
    ags_sqlite_get_table(reader, "BEGIN", message);
    ags_sqlite_get_table(reader, "SELECT * FROM t", message);
    ASSERT_EQ(message, "");
    CommitHolderOnPump(-1);
    holder.BeginTrans();
    holder.ExecSQL("INSERT INTO t (name) VALUES ('holder')");
  }
  void TearDown() override {
    sqlite_close(reader);
    LockTest::TearDown();
  }
  void EndReading() {
    std::string message;
    ags_sqlite_get_table(reader, "COMMIT", message);
  }
  SqliteHandle reader = 0;
};

TEST_F(CommitLockTest, CommitWaitsForAReaderThatLetsGoWithoutRunningMessages) {
  // A joining thread: a failed assertion or a throwing commit that leaves the
  // test early still waits for the reader instead of ending the test program.
  std::jthread readerEnds([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EndReading();
  });
  holder.CommitTrans();
  readerEnds.join();
  EXPECT_EQ(pumps, 0);
  EXPECT_EQ(Scalar("SELECT count(*) FROM t"), "1");
}

TEST_F(CommitLockTest, CommitThatAReaderHoldsUpFailsAfterAWhileAndStaysOpen) {
  EXPECT_EQ(FailureOf([&] { holder.CommitTrans(); }), "database is locked");
  EXPECT_EQ(pumps, 0);
  EXPECT_THROW(holder.BeginTrans(), StoreError);  // still in its transaction

  EndReading();
  holder.CommitTrans();
  EXPECT_EQ(Scalar("SELECT count(*) FROM t"), "1");
}

TEST_F(LockTest, AMemberWaitsForAnotherStoreObjectAndSucceeds) {
  holder.CommitTrans();
  classOptions options;
  options.SetDefaults();
  holder.BeginTrans();
  holder.ExecSQL("INSERT INTO t (name) VALUES ('again')");
  CommitHolderOnPump(2);
  options.SetVolume(70);
  EXPECT_EQ(pumps, 2);
  EXPECT_EQ(options.Volume(), 70);
}

TEST_F(LockTest, WaitsHeldWithoutMessagesOnlySleep) {
  // A writer that must not let another handler of its thread in waits without
  // running any message; the holder here lets go from another thread.
  CommitHolderOnPump(1);
  std::jthread releaser([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    holder.CommitTrans();
  });
  {
    const LockWaitWithoutMessages noMessages;
    waiter.ExecSQL("INSERT INTO t (name) VALUES ('waiter')");
  }
  releaser.join();
  EXPECT_EQ(pumps, 0);
  EXPECT_EQ(Table("SELECT name FROM t ORDER BY rowid"), "holder;waiter");
}
