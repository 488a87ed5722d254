// Start-up, the power switch, unload, close and minimise, and the busy state
// that keeps a close from cutting into a start or a stop.
#include "player/main_window/frmMain.h"

#include "platform/mediaplayer/media_player.h"
#include "platform/shell/shell.h"
#include "player/common/failure_report.h"
#include "player/common/screen_pointer.h"
#include "player/common/window_placement.h"
#include "player/controls/image_button.h"
#include "player/dialogs/frmCheckingUpdates.h"
#include "player/dialogs/frmStationRefresh.h"
#include "player/engine_client/engine_control.h"
#include "player/engine_client/qt_host_loop.h"
#include "player/main_window/logging_failures.h"
#include "player/skin.h"
#include "player/skin_picture.h"
#include "player/tray/frmSysTray.h"
#include "store/files/file_helpers.h"
#include "store/options/class_options.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMoveEvent>
#include <QSaveFile>
#include <QTimer>
#include <QUuid>

#include <optional>

namespace player {

namespace {

constexpr char kLaunchErrorPrefix[] = "An unexpected error occurred while launching Tolvarine: ";
constexpr char kDatabasePathError[] = "Unable to initialize database path.";
constexpr int kTwipsPerPixel = 15;
constexpr int kFallbackLeftTwips = 3420;
constexpr int kFallbackTopTwips = 2220;
constexpr int kShortNameLength = 65;

// The load has shown its message and unloaded the window.
class LaunchAbandoned : public ProgramError {
 public:
  using ProgramError::ProgramError;
};

// A whole number as the saved position and the station file write it.
std::optional<qint32> WholeNumber(const QString& text) {
  bool ok = false;
  const qint32 value = text.trimmed().toInt(&ok);
  if (ok) return value;
  return std::nullopt;
}

// The station a station file names: its first line, and its second line as
// the bitrate. Nothing when the file cannot be read, a line is missing or
// empty, or the bitrate is no whole number.
std::optional<std::pair<QString, qint32>> ReadStationFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  const QString name = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
  const QString bitrate = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
  if (name.isEmpty() || bitrate.isEmpty()) return std::nullopt;
  const std::optional<qint32> kbits = WholeNumber(bitrate);
  if (!kbits) return std::nullopt;
  return std::make_pair(name, *kbits);
}

// Lets a close of the main window through and drops every other press and
// key the main window or the dialog that just went would have had: the window
// system's close reaches the window as an event no filter holds, the close
// button's press and release go to the button's own widgets. Other windows
// (the notification-area icon) get theirs as always.
class OnlyCloseGetsThrough : public QObject {
 public:
  OnlyCloseGetsThrough(QWidget& mainWindow, QWidget& closeButton) : mainWindow_(mainWindow), closeButton_(closeButton) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsPressOrKey(event->type()) || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QWidget* window = widget->window();
    if (window != &mainWindow_ && window->isVisible()) return false;
    return widget != &closeButton_ && !closeButton_.isAncestorOf(widget);
  }

 private:
  static bool IsPressOrKey(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu: return true;
      default: return false;
    }
  }

  QWidget& mainWindow_;
  QWidget& closeButton_;
};

}  // namespace

QString frmMain::ShortenedStationName(const QString& strName) {
  return strName.size() > kShortNameLength ? strName.left(kShortNameLength) + QStringLiteral("...") : strName;
}

void frmMain::Form_Load(const QString& commandLine) {
  try {
    // The engine is a control of this window: without it the window cannot load.
    LoadEngine();

    SysTray = new frmSysTray(this);
    SysTray->SetSession(&m_session);

    SetCanExit(false);
    pbPower->SetLocked(true);
    RelayPort = 16025;
    ConnectionDropped = false;
    StationOffline = false;

    // The database lives in the per-user data folder (the program's own folder
    // is not writable once installed).
    if (!CreatePath(shell::UserDataFolder() + QStringLiteral("Database"))) {
      ShowMessage(this, QString::fromLatin1(kLaunchErrorPrefix) + QString::fromLatin1(kDatabasePathError));
      Form_Unload();
      throw LaunchAbandoned(kDatabasePathError);
    }
    m_session.OpenStore();

    ApplySavedPosition();
    SetApplicationIcon(LoadSkinIcon(QStringLiteral("icons/MAIN")));
    DisplayMessage(QString());

    // The frameless window is exactly the skin picture, whose top-left pixel
    // is the window's.
    resize(picMainSkin->size());
    picMainSkin->move(0, 0);
    if (testAttribute(Qt::WA_Moved)) {
      KeepWholeOnScreen(*this);  // the position may have been saved on a larger screen
    } else {
      CentreWindow(*this);  // no saved position
    }
    ApplySkin(*picMainSkin, QStringLiteral("MAIN"), this);
    ApplySkin(*picFace, QStringLiteral("FACE"));

    const qint32 volume = Options().Volume();
    wmp1->settings().setVolume(volume);
    ShowVolumeLevel(volume);
    pbRecord->SetChecked(Options().RecordMode());
    lblStation->setCursor(HandCursor());

    // The live position, with the track buttons shown for it.
    m_session.EndPlay(PlayMode::Off);

    CommandLineFile = commandLine;
    if (CommandLineFile.size() >= 2 && CommandLineFile.startsWith(QLatin1Char('"')) &&
        CommandLineFile.endsWith(QLatin1Char('"'))) {
      CommandLineFile = CommandLineFile.mid(1, CommandLineFile.size() - 2);
    }

    AwaitingPlay = false;
    g_bShowWin = true;
    pbPower_Click();
  } catch (const LaunchAbandoned&) {
    throw;
  } catch (const std::exception& failure) {
    ShowFailure(this, QString::fromUtf8(failure.what()), QString::fromLatin1(kLaunchErrorPrefix));
    Form_Unload();
    throw;
  }
}

void frmMain::ApplySavedPosition() {
  const QString position = Options().ScreenPosition();
  const qsizetype colon = position.indexOf(QLatin1Char(':'));
  if (position.isEmpty() || colon < 0) return;
  std::optional<qint32> left = WholeNumber(position.left(colon));
  std::optional<qint32> top = WholeNumber(position.mid(colon + 1));
  // A position that is no pair of numbers leaves the design position.
  if (!left || !top) return;
  if (*left < 0) left = kFallbackLeftTwips;
  if (*top < 0) top = kFallbackTopTwips;
  move(*left / kTwipsPerPixel, *top / kTwipsPerPixel);
}

void frmMain::StoreScreenPosition(const QPoint& topLeft) {
  Options().SetScreenPosition(
      QStringLiteral("%1:%2").arg(topLeft.x() * kTwipsPerPixel).arg(topLeft.y() * kTwipsPerPixel));
}

void frmMain::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Known here, while the display answers, in the form the unload reads it.
  if (KeepsItsPlace()) m_lastKeptPlace = QPoint(x(), y());
}

void frmMain::pbPower_Click() {
  EntryScope scope(*this);
  pbPower->SetLocked(true);
  SetCanExit(false);
  tmrStationScroll.stop();

  if (pbPower->Checked()) {
    CheckCatalog();
    if (g_bShowWin) {
      show();
      DoEvents();
    }
    g_bShowWin = false;

    for (ImageButton* button : {pbRecord, pbVolUp, pbMute, pbVolDown}) button->SetEnabled(true);
    pbNextTrack->SetEnabled(false);
    pbCapture->SetEnabled(true);
    pbStation->SetEnabled(true);
    for (ImageButton* level : pbVolLevel) level->SetEnabled(true);
    ShowWhatPlays();

    ChooseFirstStation();
  } else {
    SetCanExit(false);
    SetPlayingControlsEnabled(false);
    m_session.ForgetStation();
    ShownStation.clear();
    DisplayMessage(QString(), {.bStop = true});
    pbPower->SetLocked(false);
    SetScreenPointer(ScreenPointer::Default);
    SetCanExit(true);
  }
  if (m_session.HasStore()) ShowVolumeLevel(Options().Volume());
}

void frmMain::CheckCatalog() {
  // The check blocks this thread until the service answers: the notice is
  // painted first.
  auto* checking = new frmCheckingUpdates(this);
  m_checkingUpdates = checking;
  auto dropNotice = [this] {
    if (m_checkingUpdates) {
      m_checkingUpdates->close();
      delete m_checkingUpdates.data();
    }
  };
  try {
    checking->show();
    checking->repaint();
    DoEvents();

    QString updateFile;
    qint32 updateFileSize = 0;
    m_session.Engine().GetMenuInfo(InstallationId(), Options().LastMenuRefreshDate(),
                                   Options().MaxBroadcastingRate(), updateFile, updateFileSize);
    DoEvents();

    if (!updateFile.isEmpty()) {
      frmStationRefresh refresh(this);
      refresh.g_strUpdateFile = updateFile;
      refresh.g_lFileSize = updateFileSize;
      dropNotice();
      refresh.exec();
    }
  } catch (...) {
    dropNotice();
    throw;
  }
  dropNotice();
  DoEvents();
}

void frmMain::ChooseFirstStation() {
  QStringList names{QString()};
  QList<qint32> bitrates{0};
  if (!CommandLineFile.isEmpty()) {
    // A file that cannot be read or names no station counts as absent; it is
    // used once either way.
    if (const auto station = ReadStationFile(CommandLineFile)) {
      names.append(station->first);
      bitrates.append(station->second);
    }
    CommandLineFile.clear();
  }
  if (names.size() <= 1) Options().GetRecentList(names, bitrates);

  if (names.size() <= 1) {
    pbPower->SetLocked(false);
    SetCanExit(true);
    DisplayMessage(QStringLiteral("Select a station to begin."));
    return;
  }
  DisplayMessage(ShortenedStationName(names[1]), {.bTuning = true});
  m_session.ChooseStation(names[1], bitrates[1]);
  ShownStation = names[1];
  m_session.SetStationWebPage(QString());
  ShownWebPage.clear();
  DoEvents();
  emit FirstStationChosen();
  mnuStation_MenuItemSelected();
}

QString frmMain::InstallationId() {
  // One random identifier per user, made at the first catalog check and kept.
  const QString path = shell::UserDataFolder() + QStringLiteral("installation-id");
  QFile stored(path);
  if (stored.open(QIODevice::ReadOnly)) {
    const QString id = QString::fromLatin1(stored.readLine()).trimmed();
    if (!QUuid::fromString(id).isNull()) return id;
  }
  const QString id = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
  QDir().mkpath(shell::UserDataFolder());
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(id.toLatin1() + '\n');
    file.commit();
  }
  return id;
}

void frmMain::Form_Unload() {
  if (m_bUnloaded) return;
  // From here on the icon's Show and Exit do nothing.
  m_session.BeginUnload();
  // Counts as under way: a close asked for meanwhile has nothing left to do.
  ++m_entryDepth;
  // Every step runs, whatever the one before it did.
  LoggingFailures("Keeping the window position", [this] {
    if (m_session.HasStore() && KeepsItsPlace()) StoreScreenPosition(QPoint(x(), y()));
  });
  LoggingFailures("Hiding the window", [this] { hide(); });
  LoggingFailures("Switching the player off", [this] {
    if (m_session.HasEngine() && pbPower->Checked()) {
      pbPower->SetChecked(false);
      pbPower_Click();
    }
  });
  LoggingFailures("Closing the station menus", [this] { mnuCategory_AllClosed(); });
  LoggingFailures("Releasing the engine", [this] {
    // The engine stops and joins its threads; events still on their way are dropped.
    m_session.ReleaseEngine();
  });
  LoggingFailures("Compacting the database", [this] {
    if (m_session.HasStore()) Options().CompactSQLiteDB();
  });
  LoggingFailures("Closing the database", [this] { m_session.CloseStore(); });
  m_bUnloaded = true;
  --m_entryDepth;
  LoggingFailures("Announcing the unload", [this] { emit Unloading(); });
}

void frmMain::EndWithoutDisplay() {
  if (m_bUnloaded) return;
  // The place the window's last move gave it: asking the window for it now
  // could reach for the display that is gone.
  LoggingFailures("Keeping the window position", [this] {
    if (m_session.HasStore() && KeepsItsPlace() && m_lastKeptPlace) StoreScreenPosition(*m_lastKeptPlace);
  });
  // A stop nested in a stop under way is one the engine expects. The events it
  // still raises reach their handlers, so that a finished track is indexed.
  LoggingFailures("Stopping the engine stream", [this] {
    if (m_session.HasEngine()) m_session.Engine().StopStream();
  });
  LoggingFailures("Closing the database", [this] { m_session.CloseStore(); });
}

void frmMain::SetCanExit(bool bCanExit) {
  m_session.SetCanExit(bCanExit);
  if (bCanExit) CarryOutPendingClose();
}

void frmMain::CarryOutPendingClose() {
  if (!m_bCloseRequested || m_bUnloaded || !m_session.CanExit() || m_entryDepth > 0) return;
  // Runs from the event loop, once the handler that released the busy
  // state has returned.
  QTimer::singleShot(0, this, [this] {
    if (!m_bCloseRequested || m_bUnloaded || !m_session.CanExit() || m_entryDepth > 0) return;
    m_bCloseRequested = false;
    close();
  });
}

void frmMain::pbClose_Click() {
  m_bCloseRequested = true;
  CarryOutPendingClose();
}

bool frmMain::TakeInCloseAskedWhileBlocked() {
  OnlyCloseGetsThrough filter(*this, *pbClose);
  QCoreApplication::instance()->installEventFilter(&filter);
  DoEvents();
  QCoreApplication::instance()->removeEventFilter(&filter);
  return m_bCloseRequested;
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (m_bUnloaded) {
    event->accept();
    return;
  }
  if (!m_session.CanExit() || m_entryDepth > 0) {
    // A start or stop is under way: the close follows when it has ended.
    event->ignore();
    m_bCloseRequested = true;
    return;
  }
  m_bCloseRequested = false;
  Form_Unload();
  event->accept();
  deleteLater();
}

void frmMain::pbMinimize_Click() {
  // Without a notification area a hidden window could never come back.
  if (frmSysTray::NotificationAreaAvailable()) {
    hide();
  } else {
    showMinimized();
  }
}

void frmMain::ShowFromTray() {
  setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  show();
  raise();
  activateWindow();
}

void frmMain::ExitFromTray() {
  // Restored first, so that the window closes from its normal state (which
  // is when it keeps its position for the next start).
  if (windowState() & Qt::WindowMinimized) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
  }
  pbClose_Click();
}

void frmMain::Form_Resize() {
  if (isMinimized() && frmSysTray::NotificationAreaAvailable()) hide();
}

void frmMain::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) RunEntryPoint([this] { Form_Resize(); });
}

}  // namespace player
