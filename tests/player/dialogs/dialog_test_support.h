// What the dialogs' tests share: a fresh folder per test (the database, the
// classes registry with the recording fake engine, folders to point the
// options at), message boxes answered by a script that keeps what was shown,
// and a player link that records what the dialogs ask of the main window.
#pragma once

#include "player/dialogs/player_link.h"
#include "player/engine_client/engine_control.h"
#include "store/options/class_options.h"
#include "tests/player/support/fake_engine/fake_engine.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace player {

// One message box as the dialog asked for it.
struct ShownMessage {
  QString text;
  QString title;
  int icon = 0;
  int buttons = 0;
};

// The main window as the dialogs see it. Every request is written to
// `events`, in order with the engine's calls ("engine:SetWorkingDirectory").
class RecordingLink : public PlayerLink {
 public:
  RecordingLink();
  ~RecordingLink() override;

  QWidget* Window() override { return nullptr; }
  classOptions& Options() override { return *options; }
  QString CurrentStationName() override { return stationName; }
  qint32 CurrentBitrate() override { return bitrate; }
  QString CurrentCacheTime() override { return cacheTime; }
  QString InstallationId() override { return QStringLiteral("test-installation"); }
  bool PlayerIsOn() override { return playerOn; }
  void StopPlayer() override;
  void PowerOnWithoutShowing() override;
  bool TakeInCloseAskedWhileBlocked() override { return false; }
  void LoadCachedFile(const QDateTime& dtCacheTime, const QString& strStationWebPage, const QString& strStation,
                      qint32 lBitrate, const QString& strArtist, const QString& strTrack,
                      const QString& strFilePath) override;
  EngineControl& Engine() override { return *engine; }
  // Through the player's one hand-over of the settings, on the link's store and engine.
  void HandSettingsToEngine() override;

  std::unique_ptr<classOptions> options;
  std::unique_ptr<EngineControl> engine;
  QString stationName;
  qint32 bitrate = 0;
  QString cacheTime;
  bool playerOn = false;
  QStringList events;
};

// Writes a file with `bytes` bytes (folders made as needed).
void WriteTestFile(const QString& path, int bytes);

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The test's own folder (exists, empty at the start).
  QString Root() const { return root_; }
  // A store object of the test's own, on the same database as the link's.
  classOptions& Store();
  RecordingLink& Link();

  // The answers the next message boxes get, in order; OK (or Yes) once used up.
  void AnswerMessages(QList<int> answers) { answers_ = std::move(answers); }
  const QList<ShownMessage>& Messages() const { return messages_; }
  QStringList MessageTexts() const;
  void ClearMessages() { messages_.clear(); }

  // Runs `act` on the next modal dialog once it is open (the one exec() shows).
  static void WhenModalOpens(std::function<void(QDialog&)> act);
  // Engine calls since the last Clear, with their arguments ("SetOutputFormat(2)").
  static QStringList EngineCalls();

 private:
  QString root_;
  std::unique_ptr<classOptions> store_;
  std::unique_ptr<RecordingLink> link_;
  QList<int> answers_;
  QList<ShownMessage> messages_;
};

}  // namespace player
