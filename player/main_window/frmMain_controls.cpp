// The main window's own controls: record, capture, volume, preset keys, the
// station menus, options, the station label, the window icon, dragging the
// frameless window and the station-name scroll.
#include "player/main_window/frmMain.h"

#include "platform/mediaplayer/media_player.h"
#include "platform/shell/shell.h"
#include "player/common/failure_report.h"
#include "player/common/message_box.h"
#include "player/common/record_path.h"
#include "player/common/screen_pointer.h"
#include "player/controls/image_button.h"
#include "player/dialogs/frmOptions.h"
#include "player/engine_client/engine_control.h"
#include "player/main_window/controls_rules.h"
#include "player/main_window/logging_failures.h"
#include "player/main_window/main_window_link.h"
#include "player/main_window/status_texts.h"
#include "player/menus/class_menu.h"
#include "player/menus/frmMnuCategory.h"
#include "player/menus/frmMnuStation.h"
#include "player/menus/frmMnuSubCategory.h"
#include "player/skin_picture.h"
#include "player/window_helpers.h"
#include "store/database/record_set.h"
#include "store/files/file_helpers.h"
#include "store/options/class_options.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>

namespace player {

namespace {

constexpr char kCaptureTitle[] = "Capture";
constexpr char kPresetErrorPrefix[] = "An unexpected error occurred choosing preset station: ";

// The hourglass while it lives, the default pointer after, however it ends.
class HourglassPointer {
 public:
  HourglassPointer() { SetScreenPointer(ScreenPointer::Hourglass); }
  ~HourglassPointer() { SetScreenPointer(ScreenPointer::Default); }
  // Not copyable: a copy's destructor would set the default pointer back while the original still
  // held the hourglass.
  HourglassPointer(const HourglassPointer&) = delete;
  HourglassPointer& operator=(const HourglassPointer&) = delete;
};

}  // namespace

// ---- Record and capture ----

void frmMain::pbRecord_Click() {
  // The record directory is handed to the engine on every click, before recording is switched on,
  // so the store's current folder is the one in force.
  m_session.Engine().SetRecordDirectory(Options().RecordDirectory());
  // -1 when the button is checked and 0 when not; the checked state is then kept as the record
  // mode, which Form_Load puts back on the button at the next start.
  m_session.Engine().SetRecordEnabled(pbRecord->Checked() ? -1 : 0);
  Options().SetRecordMode(pbRecord->Checked());
}

void frmMain::pbCapture_Click() {
  QString message;
  MessageIcon icon = MessageIcon::Information;
  {
    HourglassPointer hourglass;
    // An empty cache time asks the engine for the track being received; otherwise a cached track
    // is selected, and its file is copied here.
    if (m_session.CacheTime().isEmpty()) {
      // The engine records the track being received once it is complete.
      m_session.Engine().CaptureCurrentTrack();
      message = QStringLiteral("The current track will be captured on completion.");
    } else {
      // A track whose file is gone (or whose row the cache trim removed) has
      // nothing to copy: no folder is made for it, and the user is told.
      message = kMissingTrackMessage;
      // The missing-track message and its exclamation stay unless a matching row with data
      // replaces both.
      icon = MessageIcon::Exclamation;
      RecordSet rows;
      Options().GetCachedFileList(rows);
      // The rows are numbered from 1 up to UpperBound, and are read only when the list is a table;
      // for example, an upper bound of 3 reads rows 1, 2 and 3.
      for (int row = 1; rows.IsTable() && row <= rows.UpperBound(); ++row) {
        // Only the first row whose cache time matches counts; every path out of the loop after a
        // match ends with a break.
        if (rows.At(row, kCachedCacheTime).toString() != m_session.CacheTime()) continue;
        const QString file = rows.At(row, kCachedFilePath).toString();
        // A matching row whose file has no data ends the search, so no record folder is made.
        if (!FileHasData(file)) break;
        CopyToRecordFolder(Options().RecordDirectory(), rows.At(row, kCachedStationName).toString(),
                           rows.At(row, kCachedArtist).toString(), file);
        message = QStringLiteral("The current track has been captured.");
        icon = MessageIcon::Information;
        break;
      }
    }
  }
  // The box is answered with the ordinary pointer.
  ShowMessage(this, message, QString::fromLatin1(kCaptureTitle), icon);
}

// ---- Volume ----

void frmMain::pbVolUp_Click() { StepVolume(kVolumeStep); }

void frmMain::pbVolDown_Click() { StepVolume(-kVolumeStep); }

// The mute is cleared on the button and in the player together, so the change is heard and the two
// stay in step.
void frmMain::StepVolume(int step) {
  pbMute->SetChecked(false);
  wmp1->settings().setMute(false);
  // The media player keeps the volume within 0..100; what it took is stored.
  wmp1->settings().setVolume(wmp1->settings().volume() + step);
  // The value stored is read back from the player after the change: a step from 95 that would pass
  // 100 leaves the player at 100, and 100 is stored.
  Options().SetVolume(wmp1->settings().volume());
  ShowVolumeLevel(wmp1->settings().volume());
}

// The ten level buttons, with Index 0 to 9, map to 10 to 100; for example, Index 4 gives 50. The
// store is set first and the player is given the stored value.
void frmMain::pbVolLevel_Click(int Index) {
  Options().SetVolume((Index + 1) * 10);
  wmp1->settings().setVolume(Options().Volume());
  pbMute->SetChecked(false);
  wmp1->settings().setMute(false);
  ShowVolumeLevel(Options().Volume());
}

void frmMain::pbMute_Click() {
  wmp1->settings().setMute(pbMute->Checked());
  // The mute state reaches the display through LitVolumeLevels, which also takes the power and the
  // stored volume.
  ShowVolumeLevel(Options().Volume());
}

void frmMain::ShowVolumeLevel(qint32 lVolume) {
  Catch([&] {
    // The loop lights the first `lit` buttons and clears the rest; with lit = 3, buttons 0 to 2
    // are checked and 3 to 9 are not.
    const int lit = LitVolumeLevels(pbPower->Checked(), pbMute->Checked(), lVolume);
    for (int i = kVolumeLevelButtons - 1; i >= 0; --i) pbVolLevel[i]->SetChecked(i < lit);
  });
}

// ---- Preset keys ----

void frmMain::keyPressEvent(QKeyEvent* event) {
  // The key is read as a main digit with its shift state. Keys that map to no preset keep the
  // default handling, and a preset runs as an entry point, so a failure shows the standard message
  // and releases the busy state.
  const int keyCode = MainDigitKeyCode(event->key(), event->modifiers(), event->nativeScanCode());
  const int shift = ShiftStateOf(event->modifiers());
  if (PresetOfKey(keyCode, shift) == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  RunEntryPoint([&] { Form_KeyDown(keyCode, shift); });
}

void frmMain::Form_KeyDown(int KeyCode, int Shift) {
  ReportFailures(
      this,
      [&] {
        const int preset = PresetOfKey(KeyCode, Shift);
        // With the power off there is nothing to tune in.
        if (preset == 0 || !pbPower->Checked()) return;
        QStringList names;
        QList<qint32> bitrates;
        QList<qint16> presets;
        Options().GetFavoriteList(names, bitrates, presets);
        // Index 0 of the lists is skipped, and the first favourite whose preset matches is tuned
        // in.
        for (qsizetype i = 1; i < presets.size(); ++i) {
          if (presets[i] != preset) continue;
          m_session.ChooseStation(names[i], bitrates[i]);
          ShownStation = names[i];
          // The previous station's web page and tip are cleared, so a click on the label opens
          // nothing until a page is shown again.
          m_session.SetStationWebPage(QString());
          ShownWebPage.clear();
          lblStation->setToolTip(QString());
          mnuStation_MenuItemSelected();
          return;
        }
      },
      QString::fromLatin1(kPresetErrorPrefix));
}

// ---- Station menus and options ----

void frmMain::pbStation_Click() {
  QStringList genres;
  Options().GetGenres(genres);
  // No genre past slot 0 means there is nothing to list, so no menu is built.
  if (ArrayUpperBound(genres) < 1) {
    ShowMessage(this,
                QStringLiteral("No stations are currently available.  If you continue to receive this error, please "
                               "contact customer support at ") +
                    QString::fromLatin1(kHelpDeskAddress),
                QStringLiteral("Station List"));
    return;
  }
  // Any menus left from an earlier click are released first, so the chain holds one set at a time.
  mnuCategory_AllClosed();

  StationMenuChain& menus = m_menus;
  menus.m_frmMnuCategory = new frmMnuCategory(menus);
  menus.m_frmMnuSubCategory = new frmMnuSubCategory(menus);
  menus.m_frmMnuStation = new frmMnuStation(menus);
  auto makeMenu = [this](QWidget& form, classMenu* parent) {
    auto* menu = new classMenu(this);
    menu->Init(form, parent);
    menu->SetAnimation(classMenu::kAnimationNone);
    menu->SetSilent(false);
    menu->SetDelay(0);
    return menu;
  };
  // Each menu is parented to the one before it: category, then sub-category, then station.
  menus.mnuCategory = makeMenu(*menus.m_frmMnuCategory, nullptr);
  menus.mnuSubCategory = makeMenu(*menus.m_frmMnuSubCategory, menus.mnuCategory);
  menus.mnuStation = makeMenu(*menus.m_frmMnuStation, menus.mnuSubCategory);
  // Both events run as entry points, with the standard failure message and busy-state release.
  connect(menus.mnuCategory, &classMenu::AllClosed, this,
          [this] { RunEntryPoint([this] { mnuCategory_AllClosed(); }); });
  connect(menus.mnuStation, &classMenu::MenuItemSelected, this,
          [this] { RunEntryPoint([this] { mnuStation_MenuItemSelected(); }); });

  frmMnuCategory& category = *menus.m_frmMnuCategory;
  category.Reset();
  // Search always comes first. Favourites and recent stations are added only when their lists have
  // an entry past slot 0, and genres follow from index 1.
  category.AddItem(QString::fromLatin1(frmMnuCategory::kSearchEntry), CategoryItemKind::Search);
  QStringList names;
  QList<qint32> bitrates;
  QList<qint16> presets;
  Options().GetFavoriteList(names, bitrates, presets);
  if (ArrayUpperBound(names) >= 1) {
    category.AddItem(QString::fromLatin1(frmMnuCategory::kFavoriteStationsEntry), CategoryItemKind::FavoriteStations);
  }
  // The lists are emptied so that the recent list is counted on its own.
  names.clear();
  bitrates.clear();
  Options().GetRecentList(names, bitrates);
  if (ArrayUpperBound(names) >= 1) {
    category.AddItem(QString::fromLatin1(frmMnuCategory::kRecentStationsEntry), CategoryItemKind::RecentStations);
  }
  for (qsizetype i = 1; i < genres.size(); ++i) category.AddItem(genres[i], CategoryItemKind::Genre);
  category.ResizeForm();

  // Just below the Station button (the window has no caption or frame that
  // the button's position would have to leave out).
  const QPoint corner = mapToGlobal(QPoint(pbStation->x(), pbStation->y() + pbStation->height()));
  // The corner is narrowed to the 16-bit coordinates that Show takes.
  menus.mnuCategory->Show(static_cast<qint16>(corner.x()), static_cast<qint16>(corner.y()));
}

void frmMain::mnuCategory_AllClosed() {
  StationMenuChain& menus = m_menus;
  // With no menus open every pointer is null and nothing runs. Each release and hide is logged on
  // failure without stopping the steps after it.
  for (classMenu* menu : {menus.mnuCategory.data(), menus.mnuSubCategory.data(), menus.mnuStation.data()}) {
    if (menu) LoggingFailures("Releasing a station menu", [menu] { menu->DeInit(); });
  }
  // Released later: this may run inside one of their own events.
  for (QPointer<classMenu>* menu : {&menus.mnuCategory, &menus.mnuSubCategory, &menus.mnuStation}) {
    // The pointers are cleared at once rather than when the deferred deletion runs, so a check
    // made before then already sees no menu.
    if (*menu) (*menu)->deleteLater();
    *menu = nullptr;
  }
  for (QWidget* form : std::initializer_list<QWidget*>{menus.m_frmMnuCategory.data(), menus.m_frmMnuSubCategory.data(),
                                                       menus.m_frmMnuStation.data()}) {
    if (!form) continue;
    LoggingFailures("Hiding a station menu", [form] { form->hide(); });
    form->deleteLater();
  }
  menus.m_frmMnuCategory = nullptr;
  menus.m_frmMnuSubCategory = nullptr;
  menus.m_frmMnuStation = nullptr;
}

void frmMain::pbOptions_Click() {
  // The dialog is modal and is given a link to the window built by MakeMainWindowLink.
  frmOptions options(MakeMainWindowLink(*this), this);
  options.exec();
}

// ---- Station label and scroll ----

void frmMain::lblStation_Click() {
  // The address comes from the station: only a web page is ever opened.
  if (!ShownWebPage.isEmpty()) shell::OpenWebPage(WebPageAddress(ShownWebPage));
}

void frmMain::tmrStationScroll_Timer() {
  Catch([&] {
    // Frames advance only while the power is on.
    if (pbPower->Checked()) lblStation->ShowFrame(NextScrollText());
  });
}

QString frmMain::NextScrollText() {
  QString frame;
  // A failure leaves the frame empty, so an empty text is shown.
  Catch([&] { frame = NextScrollFrame(ShownStation, ScrollPosition); });
  return frame;
}

// ---- Window icon and dragging ----

void frmMain::SetApplicationIcon(const QIcon& icon) {
  Catch([&] {
    // The icon goes on the top owner window when there is one, otherwise on this window.
    QWidget* owner = GetTopOwnerWindow(this);
    (owner ? owner : this)->setWindowIcon(icon);
  });
}

bool frmMain::HandleControlMouse(QObject* watched, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (watched == lblStation) {
    // A label click is a left-button press followed by a release inside the label's rectangle; a
    // release after dragging off the label does not open the page.
    if (event->type() == QEvent::MouseButtonPress) m_bStationLabelPressed = mouse->button() == Qt::LeftButton;
    if (event->type() == QEvent::MouseButtonRelease) {
      const bool click = m_bStationLabelPressed && lblStation->rect().contains(mouse->position().toPoint());
      m_bStationLabelPressed = false;
      if (click) RunEntryPoint([this] { lblStation_Click(); });
    }
    // Label events are never taken, so the label still handles them itself.
    return false;
  }
  bool taken = false;
  Catch([&] {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        m_windowDrag.Press(*mouse);
        taken = true;  // a press on a grip goes no further, whichever button
        break;
      case QEvent::MouseMove:
        // A move or release is taken only when the drag under way uses it.
        taken = m_windowDrag.Move(*mouse);
        break;
      case QEvent::MouseButtonRelease:
        taken = m_windowDrag.Release(*mouse);
        break;
      default:
        break;
    }
  });
  return taken;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  // Only the four mouse events are looked at; every other event goes straight to the base filter.
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      break;
    default:
      return QWidget::eventFilter(watched, event);
  }
  // Only the skin, the face and the labels are grips or clickable here; buttons are not in the
  // list, so their presses never start a drag.
  const bool ownControl = watched == picMainSkin || watched == picFace || watched == lblArtist ||
                          watched == lblBitrate || watched == lblLive || watched == lblTrack ||
                          watched == lblTuning || watched == lblMessage || watched == lblStation;
  if (ownControl && HandleControlMouse(watched, event)) return true;
  return QWidget::eventFilter(watched, event);
}

void frmMain::mousePressEvent(QMouseEvent* event) {
  // Presses that reach the window itself (a disabled button passes its press
  // on) do not drag: only the skin and the labels do.
  QWidget::mousePressEvent(event);
}

}  // namespace player
