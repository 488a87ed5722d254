/*
 * Drives MediaPlayer through its Qt signals. MP3 tones made with ffmpeg are played from a local
 * file and from an IcyTestServer station, while EventLog records each PlayStateChange value, Error
 * and MediaError in the order they arrive, along with each status text. Tests pump the Qt event
 * loop until events arrive and then compare the whole sequence, so an extra or misordered event
 * fails them. Other cases cover replacing media while it plays, connection and decoding failures,
 * and how volume and mute are stored.
 */
#include "platform/mediaplayer/media_player.h"

#include "tests/platform/mediaplayer/icy_test_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using mediaplayer::MediaPlayer;

namespace {

// Function-local statics build one QCoreApplication for the process, and argc and argv outlive it,
// as Qt requires.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "media_player_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

QString TestFolder() {
  const QString folder = QString::fromLocal8Bit(std::getenv("TOLVARINE_TEST_TMP"));
  QDir().mkpath(folder);
  return folder;
}

// Makes an MP3 file of a sine tone with the ffmpeg command line.
QString MakeMp3(const QString& name, int seconds) {
  // QProcess::execute returns the exit code, or a negative value when ffmpeg cannot be started, so
  // any nonzero status throws.
  const QString path = TestFolder() + "/" + name;
  const int status = QProcess::execute(
      "ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 QString("sine=frequency=440:duration=%1").arg(seconds), "-c:a", "libmp3lame", "-b:a", "64k", path});
  if (status != 0) throw std::runtime_error("ffmpeg could not make the test file");
  return path;
}

std::string ReadAll(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll().toStdString();
}

// Runs the event loop until the condition holds; the limit only guards
// against a hang, it measures nothing.
bool RunUntil(const std::function<bool()>& condition, int limitMs = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > limitMs) return false;
    // Events are handled on this thread for up to 20 ms per pass, which lets signals posted to
    // this thread reach EventLog.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// Writes down every event of one player, in the order they arrive, and
// whether each arrived on the thread that owns the player.
struct EventLog {
  explicit EventLog(MediaPlayer& player) {
    auto note = [this](const std::string& what) {
      events.push_back(what);
      if (QThread::currentThread() != App().thread()) offThread = true;
    };
    // With no context object each lambda runs on whichever thread emits, so offThread shows where
    // the player emitted.
    QObject::connect(&player, &MediaPlayer::PlayStateChange, [note](int s) { note(std::to_string(s)); });
    QObject::connect(&player, &MediaPlayer::Error, [note] { note("error"); });
    QObject::connect(&player, &MediaPlayer::MediaError, [note](const QString&) { note("media-error"); });
    QObject::connect(&player, &MediaPlayer::StatusChange, [this, &player] {
      statuses.push_back(player.status().toStdString());
    });
  }
  bool saw(const std::string& what) const {
    return std::find(events.begin(), events.end(), what) != events.end();
  }
  std::vector<std::string> events;
  std::vector<std::string> statuses;
  bool offThread = false;
};

using Events = std::vector<std::string>;

class MediaPlayerTest : public ::testing::Test {
 protected:
  // App() comes first so that Qt exists before any player. The 2 s and 12 s tracks are made once
  // for the whole suite.
  static void SetUpTestSuite() {
    App();
    shortTrack_ = MakeMp3("short.mp3", 2);
    longTrack_ = MakeMp3("long.mp3", 12);
  }
  static QString shortTrack_;
  static QString longTrack_;
};
QString MediaPlayerTest::shortTrack_;
QString MediaPlayerTest::longTrack_;

TEST_F(MediaPlayerTest, LocalFileAndIcyStreamBufferThenPlayAndReportStoppedAtTheEnd) {
  IcyTestServer station(ReadAll(shortTrack_), /*holdOpen=*/false);
  // The station sends the same short track and then closes, so both sources must give the same
  // three events.
  for (const QString& url : {shortTrack_, QString::fromStdString(station.url())}) {
    SCOPED_TRACE(url.toStdString());
    MediaPlayer player;
    EventLog log(player);
    player.setURL(url);
    player.controls().play();
    ASSERT_TRUE(RunUntil([&] { return log.saw("1") || log.saw("error"); }));
    EXPECT_EQ(log.events, (Events{"6", "3", "1"}));
    EXPECT_FALSE(log.offThread);
    EXPECT_EQ(log.statuses.back(), "Stopped");
    EXPECT_EQ(player.status().toStdString(), "Stopped");
  }
  EXPECT_EQ(station.requestLine().substr(0, 6), "GET / ");
}

TEST_F(MediaPlayerTest, NewMediaWhilePlayingIsNoStopAndStopReportsOnce) {
  // Real-time playback, so that the stream is still playing when it is replaced.
  setenv("TOLVARINE_AUDIO_SINK", "fakesink sync=true", 1);
  // The sink variable is set only around the constructor, so this player plays in real time while
  // later players get the plain fakesink.
  MediaPlayer player;
  setenv("TOLVARINE_AUDIO_SINK", "fakesink", 1);
  EventLog log(player);
  IcyTestServer station(ReadAll(longTrack_), /*holdOpen=*/true);

  player.setURL(QString::fromStdString(station.url()));
  player.controls().play();
  // Waits for the stream's first two events before replacing it with the local long track.
  ASSERT_TRUE(RunUntil([&] { return log.events.size() >= 2; }));
  player.setURL(longTrack_);
  player.controls().play();
  ASSERT_TRUE(RunUntil([&] { return log.events.size() >= 4; }));
  // The second stop must add nothing: after the 300 ms pause the log may hold only one more event.
  player.controls().stop();
  player.controls().stop();
  RunUntil([] { return false; }, 300);
  EXPECT_EQ(log.events, (Events{"6", "3", "6", "3", "1"}));
}

TEST_F(MediaPlayerTest, FailuresRaiseErrorAndMediaErrorOnlyForBadMedia) {
  int closedPort;
  {
    // The server is destroyed before any client connects, so its port has no listener afterwards.
    IcyTestServer gone("", false);
    closedPort = gone.port();
  }
  const QString garbage = TestFolder() + "/garbage.mp3";
  {
    QFile file(garbage);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(20000, '\x5a'));
  }
  struct Case {
    QString url;
    Events expected;
  };
  const Case cases[] = {
      {QString("http://127.0.0.1:%1/").arg(closedPort), {"6", "error"}},
      {garbage, {"6", "error", "media-error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    MediaPlayer player;
    EventLog log(player);
    player.setURL(c.url);
    player.controls().play();
    ASSERT_TRUE(RunUntil([&] { return log.saw("error"); }));
    // The short pause lets late events arrive, so the exact comparison also rules out extras after
    // the error.
    RunUntil([] { return false; }, 200);
    EXPECT_EQ(log.events, c.expected);
    EXPECT_EQ(player.status().left(6).toStdString(), "Error:");
    // The window's reaction to an error (stop, then the next URL) reports no stop.
    player.controls().stop();
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(log.events, c.expected);
  }
}

TEST_F(MediaPlayerTest, VolumeIsHeldWithinRangeAndMuteIsKept) {
  MediaPlayer player;
  // Written volumes are clamped to 0..100: -5 reads back 0, while 102 and 100000 read back 100.
  const std::pair<int, int> volumes[] = {{-5, 0}, {0, 0}, {57, 57}, {100, 100}, {102, 100}, {100000, 100}};
  for (auto [written, readBack] : volumes) {
    player.settings().setVolume(written);
    EXPECT_EQ(player.settings().volume(), readBack) << written;
  }
  player.settings().setMute(true);
  EXPECT_TRUE(player.settings().mute());
  player.settings().setMute(false);
  EXPECT_FALSE(player.settings().mute());
}

}  // namespace
