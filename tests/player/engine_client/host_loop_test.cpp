// Engine events posted from another thread reach the GUI thread in Qt's main
// loop, inside nested loops (a modal dialog) and inside DoEvents; late-bound
// calls carry their arguments and outputs.
#include "player/engine_client/engine_control.h"
#include "player/engine_client/qt_host_loop.h"
#include "tests/player/support/main_window_fixture.h"

#include "engine/application/application_interface.h"

#include <QDialog>
#include <QThread>
#include <QTimer>

#include <thread>

namespace player {
namespace {

namespace ts = tolvarine_stream;

class HostLoopTest : public MainWindowFixture {};

TEST_F(HostLoopTest, PostedEventsReachTheGuiThreadInEveryLoop) {
  EngineControl engine;
  QStringList heard;
  const Qt::HANDLE gui = QThread::currentThreadId();
  bool allOnGui = true;
  // A direct connection runs the slot in whichever thread emits, so the thread check shows the
  // engine itself delivers on the GUI thread.
  QObject::connect(
      &engine, &EngineControl::OnNewMedia, &engine,
      [&](const QString& artist, const QString& track) {
        allOnGui = allOnGui && QThread::currentThreadId() == gui;
        heard << artist + "/" + track;
      },
      Qt::DirectConnection);

  auto postFromWorker = [](const std::string& artist) {
    // Joining the worker ensures the post has left another thread before the test waits for it.
    std::thread([artist] { fake_engine::Post(ts::kOnNewMedia, {artist, std::string("t")}); }).join();
  };

  // The main loop.
  postFromWorker("main");
  ASSERT_TRUE(PumpUntil([&] { return heard.size() == 1; }));

  // A modal dialog's loop.
  QDialog dialog;
  // The zero-delay timer fires only once exec has started the dialog's nested loop.
  QTimer::singleShot(0, [&] { postFromWorker("modal"); });
  QTimer::singleShot(50, &dialog, [&] {
    // If the event has not arrived, 200 ms more are allowed before accepting, so exec always
    // returns and the count check below reports the miss.
    if (heard.size() < 2) QTimer::singleShot(200, &dialog, &QDialog::accept);
    else dialog.accept();
  });
  dialog.exec();
  ASSERT_EQ(heard.size(), 2);

  // DoEvents, with no loop of Qt's running.
  postFromWorker("doevents");
  DoEvents();
  ASSERT_EQ(heard, (QStringList{"main/t", "modal/t", "doevents/t"}));
  EXPECT_TRUE(allOnGui);
}

TEST_F(HostLoopTest, CallsCarryArgumentsAndOutputs) {
  EngineControl engine;
  fake_engine::SetMenuAnswer("update 7.txt", 123456);
  // Preset values show that the outputs are overwritten with the fake engine's answer.
  QString file = "keep";
  qint32 size = 5;
  engine.GetMenuInfo("{ID}", "2004-01-01 12:00:00", 320, file, size);
  EXPECT_EQ(file, "update 7.txt");
  EXPECT_EQ(size, 123456);
  engine.SetRewindCacheEnabled(-1, 300);
  engine.RequestStationURL(QString::fromUtf8("Caf\u00e9 & Co"), 128);
  const std::vector<fake_engine::Entry> log = fake_engine::Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].arguments[0], fake_engine::Argument(std::string("{ID}")));
  EXPECT_EQ(log[0].arguments[2], fake_engine::Argument(320));
  EXPECT_EQ(log[1].arguments, (std::vector<fake_engine::Argument>{-1, 300}));
  // The accented QString reaches the engine as UTF-8 bytes.
  EXPECT_EQ(log[2].arguments[0], fake_engine::Argument(std::string("Caf\xc3\xa9 & Co")));
}

}  // namespace
}  // namespace player
