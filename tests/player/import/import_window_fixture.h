// What the catalog window tests share: one QApplication (offscreen), the Qt
// host loop, a fresh data folder per test ($XDG_DATA_HOME: a new database and
// classes registry) with the recording fake engine registered in it (or the
// real engine), message boxes answered by a script that keeps their texts, a
// store with its defaults, and a refresh dialog run to its end.
#pragma once

#include "player/dialogs/frmStationRefresh.h"
#include "store/options/class_options.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace player {

class ImportWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers the engine library of the build in place of the fake.
  void UseRealEngine();

  // Shows the dialog modally as the main window does; it must close itself.
  // False when it did not within the time limit.
  bool RunRefresh(const QString& serverPath, qint32 fileSize, int timeoutMs = 20000);

  // The catalog as "genre/sub-genre:station@bitrate" entries, in insertion order.
  QString Catalog();

  QStringList Messages() const { return *messages_; }
  void ClearMessages() { messages_->clear(); }
  static void WriteFile(const QString& path, const QByteArray& content);

  std::unique_ptr<classOptions> options;
  QString workingFolder;               // the engine's working directory from the settings
  QString localFile;                   // where the engine puts the downloaded file
  frmStationRefresh* shown = nullptr;  // while RunRefresh runs

 private:
  std::unique_ptr<QTemporaryDir> dataHome_;
  QByteArray ownDataHome_;
  std::shared_ptr<QStringList> messages_ = std::make_shared<QStringList>();
};

}  // namespace player
