/*
 * Prepares and removes the per-test world for the catalog window tests. It uses a temporary data
 * folder under XDG_DATA_HOME, scripted message boxes that answer OK and keep their texts, a
 * cleared and registered fake engine, and default options with their working folder. RunRefresh
 * shows the refresh dialog modally with a time limit, Catalog reads the station table back as one
 * string, and WriteFile writes test files. TearDown undoes SetUp's global changes.
 */
#include "tests/player/import/import_window_fixture.h"

#include "platform/com/component_library.h"
#include "player/common/message_box.h"
#include "player/engine_client/qt_host_loop.h"
#include "store/database/lock_wait.h"
#include "tests/player/support/fake_engine/fake_engine.h"
#include "tests/player/test_app.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdlib>

namespace player {

void ImportWindowFixture::SetUp() {
  TestApp();
  InstallQtHostLoop();
  const char* base = std::getenv("XDG_DATA_HOME");
  ownDataHome_ = base ? QByteArray(base) : QByteArray();
  if (base) QDir().mkpath(QString::fromLocal8Bit(base));
  // With no XDG_DATA_HOME, the temporary folder goes to the system's temporary location. The
  // original value is kept in ownDataHome_ so that TearDown can restore it.
  dataHome_ = std::make_unique<QTemporaryDir>(base ? QString::fromLocal8Bit(base) + "/import-XXXXXX" : QString());
  ASSERT_TRUE(dataHome_->isValid());
  setenv("XDG_DATA_HOME", dataHome_->path().toLocal8Bit().constData(), 1);
  messages_->clear();
  // The lambda holds the shared list, so it stays valid for as long as the script is installed.
  SetMessageBoxScript([messages = messages_](const MessageBoxRequest& request) {
    messages->append(request.text);
    return static_cast<int>(kAnswerOk);
  });
  fake_engine::Clear();
  fake_engine::SetCallHook(nullptr);
  ASSERT_TRUE(fake_engine::Register());
  QDir().mkpath(QFileInfo(classOptions::DatabasePath()).absolutePath());
  options = std::make_unique<classOptions>();
  options->SetDefaults();
  workingFolder = options->WorkingDirectory();
  QDir().mkpath(workingFolder);
  localFile = workingFolder + "menuupdate.txt";
}

// Hooks and pumps are cleared first, then the options are reset, and the environment is restored
// before the folder it pointed to is removed.
void ImportWindowFixture::TearDown() {
  fake_engine::SetCallHook(nullptr);
  SetMessageBoxScript(nullptr);
  SetLockWaitPump({});
  options.reset();
  if (ownDataHome_.isEmpty())
    unsetenv("XDG_DATA_HOME");
  else
    setenv("XDG_DATA_HOME", ownDataHome_.constData(), 1);
  dataHome_.reset();
}

void ImportWindowFixture::UseRealEngine() {
  const QString library = qEnvironmentVariable("TOLVARINE_BINARY_DIR") + "/libTolvarineStream.so";
  std::string error;
  const com::ComponentLibrary* loaded = com::ComponentLibrary::Load(library.toStdString(), &error);
  ASSERT_NE(loaded, nullptr) << error;
  ASSERT_NE(loaded->registerServer, nullptr);
  ASSERT_TRUE(com::SUCCEEDED(loaded->registerServer()));
}

bool ImportWindowFixture::RunRefresh(const QString& serverPath, qint32 fileSize, int timeoutMs) {
  frmStationRefresh dialog(nullptr);
  dialog.g_strUpdateFile = serverPath;
  dialog.g_lFileSize = fileSize;
  bool closedByItself = true;
  QTimer limit;
  limit.setSingleShot(true);
  // On timeout the dialog is rejected, and RunRefresh reports false.
  QObject::connect(&limit, &QTimer::timeout, &dialog, [&] {
    closedByItself = false;
    dialog.done(QDialog::Rejected);
  });
  limit.start(timeoutMs);
  shown = &dialog;
  dialog.exec();
  shown = nullptr;
  return closedByItself;
}

QString ImportWindowFixture::Catalog() {
  DBLink db;
  db.ConnectSQLite(classOptions::DatabasePath());
  RecordSet rows;
  db.ExecSQL(
      "SELECT G.GenreName || '/' || S.SubGenreName || ':' || StationName || '@' || Bitrate "
      "FROM Stations T, SubGenres S, Genres G WHERE T.SubGenreID = S.SubGenreID AND S.GenreID = G.GenreID "
      "ORDER BY T.StationID",
      rows);
  QStringList entries;
  for (int r = 1; r <= rows.UpperBound(); ++r) entries << rows.At(r, 0).toString();
  return entries.join(u';');
}

void ImportWindowFixture::WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

}  // namespace player
