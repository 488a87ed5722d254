#include "tests/player/support/main_window_fixture.h"

#include "player/common/message_box.h"
#include "player/common/program_ending.h"
#include "player/controls/image_button.h"
#include "player/engine_client/qt_host_loop.h"
#include "platform/com/component_library.h"
#include "tests/player/test_app.h"
#include "platform/shell/shell.h"
#include "store/files/file_helpers.h"
#include "store/options/class_options.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace player {

namespace {

// A failure naming the window left open, which is then closed from the loop
// (its own close may ask a question, which the next look closes in turn).
void FailAndClose(QWidget& open, const QString& click, qint64 elapsedMs) {
  const auto* box = qobject_cast<QMessageBox*>(&open);
  ADD_FAILURE() << "the window \"" << (box ? box->text() : open.windowTitle()).toStdString() << "\" was still open "
                << QString::number(elapsedMs / 1000.0, 'f', 1).toStdString() << " s after the click on "
                << click.toStdString() << ": it is closed";
  QMetaObject::invokeMethod(&open, [&open] {
    if (auto* dialog = qobject_cast<QDialog*>(&open)) {
      dialog->reject();
    } else {
      open.close();
    }
  }, Qt::QueuedConnection);
}

}  // namespace

void MainWindowFixture::SetUp() {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TOLVARINE_AUDIO_SINK")) setenv("TOLVARINE_AUDIO_SINK", "fakesink", 1);
  TestApp();
  QCoreApplication::instance()->setProperty("tolvarine-test", true);
  InstallQtHostLoop();
  // A data folder of the test's own: a fresh database and classes registry.
  const char* base = std::getenv("XDG_DATA_HOME");
  ownDataHome_ = base ? QByteArray(base) : QByteArray();
  if (base) QDir().mkpath(QString::fromLocal8Bit(base));
  dataHome_ = std::make_unique<QTemporaryDir>(base ? QString::fromLocal8Bit(base) + "/mainwindow-XXXXXX"
                                                   : QString());
  ASSERT_TRUE(dataHome_->isValid());
  setenv("XDG_DATA_HOME", dataHome_->path().toLocal8Bit().constData(), 1);
  messages_->clear();
  *answer_ = kAnswerOk;
  SetMessageBoxScript([messages = messages_, answer = answer_](const MessageBoxRequest& request) {
    messages->append(request.text);
    return *answer;
  });
  fake_engine::Reset();
  ASSERT_TRUE(fake_engine::Register());
}

void MainWindowFixture::TearDown() {
  // A test that ended early leaves its hook holding its dead locals: the
  // window's unload below must not call it.
  fake_engine::SetCallHook(nullptr);
  SetProgramEndRequested(false);
  if (main_) {
    main_->close();
    PumpUntil([this] { return main_.isNull(); }, 20000);
    delete main_.data();
  }
  fake_engine::SetCallHook(nullptr);
  SetMessageBoxScript(nullptr);
  // Back to the program's own data folder for the next test's SetUp.
  if (ownDataHome_.isEmpty()) {
    unsetenv("XDG_DATA_HOME");
  } else {
    setenv("XDG_DATA_HOME", ownDataHome_.constData(), 1);
  }
  dataHome_.reset();
}

void MainWindowFixture::UseRealEngine() {
  const QString library = QString::fromLocal8Bit(std::getenv("TOLVARINE_BINARY_DIR")) + "/libTolvarineStream.so";
  std::string error;
  const com::ComponentLibrary* loaded = com::ComponentLibrary::Load(library.toStdString(), &error);
  ASSERT_NE(loaded, nullptr) << error;
  ASSERT_NE(loaded->registerServer, nullptr);
  ASSERT_TRUE(com::SUCCEEDED(loaded->registerServer()));
}

std::unique_ptr<classOptions> MainWindowFixture::OpenStore() {
  CreatePath(shell::UserDataFolder() + "Database");
  auto store = std::make_unique<classOptions>();
  store->SetDefaults();
  return store;
}

bool MainWindowFixture::LoadMainWindow(const QString& commandLine) {
  main_ = new frmMain;
  try {
    main_->Form_Load(commandLine);
  } catch (const std::exception&) {
    delete main_.data();
    return false;
  }
  return true;
}

ImageButton* MainWindowFixture::Button(const QString& name) const {
  return main_ ? main_->findChild<ImageButton*>(name) : nullptr;
}

QLabel* MainWindowFixture::Label(const QString& name) const {
  return main_ ? main_->findChild<QLabel*>(name) : nullptr;
}

void MainWindowFixture::Click(const QString& name) {
  ImageButton* button = Button(name);
  ASSERT_NE(button, nullptr) << name.toStdString();
  if (button->Style() != ImageButton::kStylePush) button->SetChecked(!button->Checked());
  // A window the click opened that nothing answers would hold the click, and
  // the test, until the runner kills it: after a while each one still open
  // is a failure, and is closed.
  QTimer guard;
  guard.setInterval(kClickWindowsMs);
  QElapsedTimer clicked;
  clicked.start();
  QObject::connect(&guard, &QTimer::timeout, [&] {
    guard.setInterval(200);
    if (QWidget* open = QApplication::activeModalWidget()) FailAndClose(*open, name, clicked.elapsed());
  });
  guard.start();
  emit button->Click();
}

void MainWindowFixture::Pump(int milliseconds) {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (milliseconds > 0) QTest::qWait(milliseconds);
}

bool MainWindowFixture::PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace player
