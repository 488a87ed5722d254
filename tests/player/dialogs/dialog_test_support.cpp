/*
 * Implements the shared dialog-test fixture and its recording link. SetUp gives each test a fresh
 * folder named after its suite and test, and points HOME, TMP and XDG_DATA_HOME into it. It
 * registers and clears the fake engine, resets the stored options and installs a message-box
 * script that keeps every box and answers from a queue. Store() and Link() build their objects on
 * first use, and Link() clears the engine log after building the link. TearDown removes the
 * script, the link, the store and the engine's call hook.
 */
#include "tests/player/dialogs/dialog_test_support.h"

#include "platform/shell/shell.h"
#include "player/common/message_box.h"
#include "player/engine_client/qt_host_loop.h"
#include "player/session/engine_settings.h"
#include "store/options/class_options.h"
#include "tests/player/test_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <variant>

namespace player {

namespace {

// Arguments are strings or 32-bit integers; anything that is not a string is read as an int32.
QString ArgumentText(const fake_engine::Argument& argument) {
  if (const auto* text = std::get_if<std::string>(&argument)) return QString::fromStdString(*text);
  return QString::number(std::get<std::int32_t>(argument));
}

}  // namespace

RecordingLink::RecordingLink() {
  options = std::make_unique<classOptions>();
  engine = std::make_unique<EngineControl>();
  // Each engine call is appended with an "engine:" prefix, so it sits between the link's own
  // requests in the order it happened. The destructor clears the hook because the hook captures
  // this.
  fake_engine::SetCallHook([this](const fake_engine::Entry& call) {
    events << QStringLiteral("engine:") + QString::fromStdString(call.name);
  });
}

RecordingLink::~RecordingLink() { fake_engine::SetCallHook(nullptr); }

void RecordingLink::StopPlayer() {
  events << QStringLiteral("stop player");
  // The event is logged before StopStream, so events read "stop player" and then
  // "engine:StopStream".
  engine->StopStream();
  playerOn = false;
}

void RecordingLink::HandSettingsToEngine() { player::HandSettingsToEngine(*engine, *options, std::nullopt); }

void RecordingLink::PowerOnWithoutShowing() {
  events << QStringLiteral("power on");
  playerOn = true;
}

void RecordingLink::LoadCachedFile(const QDateTime& dtCacheTime, const QString& strStationWebPage,
                                   const QString& strStation, qint32 lBitrate, const QString& strArtist,
                                   const QString& strTrack, const QString& strFilePath) {
  // Time is written to the second and every field is joined by '|', giving one comparable string
  // per load.
  events << QStringList{QStringLiteral("LoadCachedFile"), dtCacheTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                        strStationWebPage, strStation, QString::number(lBitrate), strArtist, strTrack, strFilePath}
                .join(u'|');
}

void DialogTest::SetUp() {
  TestApp();
  InstallQtHostLoop();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // One folder per test, e.g. DialogScreensTest.EveryDialog under the test temp folder; it is
  // wiped first so an earlier run leaves nothing behind.
  root_ = qEnvironmentVariable("TOLVARINE_TEST_TMP") + u'/' + info->test_suite_name() + u'.' + info->name();
  QDir(root_).removeRecursively();
  QDir().mkpath(root_ + "/home");
  qputenv("HOME", (root_ + "/home").toUtf8());
  qputenv("TMP", (root_ + "/home").toUtf8());
  qputenv("XDG_DATA_HOME", (root_ + "/data").toUtf8());
  qputenv("USERNAME", "tester");
  // The Database folder is made before SetDefaults below works on the store.
  QDir().mkpath(shell::UserDataFolder() + "Database");
  ASSERT_TRUE(fake_engine::Register());
  fake_engine::Clear();
  fake_engine::SetMenuAnswer(std::string(), 0);
  Store().SetDefaults();
  messages_.clear();
  answers_.clear();
  // Every box is kept. Queued answers are used first; after that a Yes/No question gets Yes and
  // any other box gets OK.
  SetMessageBoxScript([this](const MessageBoxRequest& request) {
    messages_.append({request.text, request.title, static_cast<int>(request.icon), static_cast<int>(request.buttons)});
    if (!answers_.isEmpty()) return answers_.takeFirst();
    return request.buttons == MessageButtons::YesNo ? int(kAnswerYes) : int(kAnswerOk);
  });
}

void DialogTest::TearDown() {
  // The script captures this fixture, so it is removed before anything else.
  SetMessageBoxScript(nullptr);
  link_.reset();
  store_.reset();
  fake_engine::SetCallHook(nullptr);
}

classOptions& DialogTest::Store() {
  if (!store_) store_ = std::make_unique<classOptions>();
  return *store_;
}

RecordingLink& DialogTest::Link() {
  if (!link_) {
    link_ = std::make_unique<RecordingLink>();
    // Clearing right after construction drops whatever the new EngineControl logged, so
    // EngineCalls() starts empty.
    fake_engine::Clear();
  }
  return *link_;
}

QStringList DialogTest::MessageTexts() const {
  QStringList texts;
  for (const ShownMessage& message : messages_) texts << message.text;
  return texts;
}

void DialogTest::WhenModalOpens(std::function<void(QDialog&)> act) {
  // A zero-delay timer fires once the event loop turns, which is inside the exec() the caller
  // starts next. A failed ASSERT only leaves the lambda.
  QTimer::singleShot(0, [act = std::move(act)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

QStringList DialogTest::EngineCalls() {
  QStringList calls;
  for (const fake_engine::Entry& entry : fake_engine::Log()) {
    // Events posted by the engine are skipped; only calls are listed, e.g. "SetOutputFormat(2)".
    if (entry.isEvent()) continue;
    QStringList arguments;
    for (const fake_engine::Argument& argument : entry.arguments) arguments << ArgumentText(argument);
    calls << QString::fromStdString(entry.name) + u'(' + arguments.join(u',') + u')';
  }
  return calls;
}

void WriteTestFile(const QString& path, int bytes) {
  // Parent folders are made first, so nested paths such as cache/RewindCache/x.mp3 work.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(bytes, 'x'));
}

}  // namespace player
