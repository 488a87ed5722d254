// The main window's controls as the skin places them: the picture boxes, the
// image buttons with their pictures and tooltips, the labels with their fonts,
// the two timers, the media player; and the wiring of every control, timer,
// media player and engine event to its handler.
#include "player/main_window/frmMain.h"

#include "platform/mediaplayer/media_player.h"
#include "player/common/failure_report.h"
#include "player/common/screen_pointer.h"
#include "player/controls/image_button.h"
#include "player/controls/property_bag.h"
#include "player/engine_client/engine_control.h"
#include "player/skin.h"
#include "player/skin_layout.h"
#include "player/skin_picture.h"
#include "store/failure_log.h"
#include "store/options/class_options.h"

#include <QPalette>

#include <exception>

namespace player {

namespace {

constexpr char kWindowTitle[] = "Tolvarine Streaming Media Recorder";

// The faces of the skin's labels, each with the metric-compatible faces a
// Linux desktop carries in its place.
const QStringList& FontFaces(const QString& family) {
  // QFont::setFamilies tries the list in order, so each face is used only where the ones before it
  // are missing. Any family other than Tahoma or Courier New gets the Arial list.
  static const QStringList arial = {"Arial", "Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"};
  static const QStringList tahoma = {"Tahoma", "DejaVu Sans", "Liberation Sans"};
  static const QStringList courier = {"Courier New", "Liberation Mono", "Cousine", "Nimbus Mono PS",
                                      "DejaVu Sans Mono"};
  if (family == QLatin1String("Tahoma")) return tahoma;
  if (family == QLatin1String("Courier New")) return courier;
  return arial;
}

// Text on the face's glass.
const QColor kGlassInk(0x00, 0x00, 0x80);

}  // namespace

// wmp1 is taken from m_session in the initializer list, so m_session must be declared before wmp1.
// The controls are built before they are connected, since ConnectControls uses their pointers.
frmMain::frmMain(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint), wmp1(&m_session.Player()) {
  setWindowTitle(QString::fromLatin1(kWindowTitle));
  setObjectName(QStringLiteral("frmMain"));
  BuildControls();
  ConnectControls();
}

frmMain::~frmMain() {
  // A window destroyed without its unload (a failed load) still lets go of
  // the engine before the store.
  m_session.ReleaseEngine();
}

// Each button's geometry and its four pictures are looked up by its object name: pbPower's pressed
// picture, for example, comes from "buttons/pbPower_down". The values go into a property bag,
// which the button then reads in one step.
ImageButton* frmMain::MakeButton(const char* name, int style, const QString& coolTip, const QString& coolTipTitle) {
  auto* button = new ImageButton(this);
  const QString control = QString::fromLatin1(name);
  button->setObjectName(control);
  button->setGeometry(SkinLayoutRect(control));
  // The design-time properties, as a form loads them.
  PropertyBag design;
  for (const char* look : {"Up", "Down", "Disabled", "Checked"}) {
    design.WriteProperty(QStringLiteral("Image") + QLatin1String(look),
                         LoadSkinBitmap(QStringLiteral("buttons/%1_%2").arg(control, QString::fromLatin1(look).toLower())));
  }
  design.WriteProperty(QStringLiteral("Style"), style);
  design.WriteProperty(QStringLiteral("CoolTip"), coolTip);
  design.WriteProperty(QStringLiteral("CoolTipTitle"), coolTipTitle);
  button->ReadProperties(design);
  return button;
}

// A label passed in (the station's ScrollLabel) gets the same setup as a new one. Courier New is
// set at 13 pixels and the other faces at 11, all in the glass ink. Plain text makes a station or
// track name that holds markup show literally instead of being rendered as rich text.
QLabel* frmMain::MakeLabel(const char* name, const QString& caption, const QString& fontFamily, QLabel* label) {
  if (!label) label = new QLabel(this);
  label->setText(caption);
  const QString control = QString::fromLatin1(name);
  label->setObjectName(control);
  label->setGeometry(SkinLayoutRect(control));
  QFont font;
  font.setFamilies(FontFaces(fontFamily));
  font.setPixelSize(fontFamily == QLatin1String("Courier New") ? 13 : 11);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kGlassInk);
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setTextFormat(Qt::PlainText);
  return label;
}

void frmMain::BuildControls() {
  // Back to front: the skin, the face panel, then the labels and buttons on it.
  picMainSkin = new SkinPicture(this);
  picMainSkin->setObjectName(QStringLiteral("picMainSkin"));
  picMainSkin->setAutoSize(true);
  picMainSkin->setPicture(LoadSkinBitmap(QStringLiteral("MAIN")));
  picFace = new SkinPicture(this);
  picFace->setObjectName(QStringLiteral("picFace"));
  picFace->setAutoSize(true);
  picFace->move(SkinLayoutRect(QStringLiteral("picFace")).topLeft());
  picFace->setPicture(LoadSkinBitmap(QStringLiteral("FACE")));
  // The window takes the size of the skin picture, with no frame around it.
  resize(picMainSkin->size());

  lblTuning = MakeLabel("lblTuning", QStringLiteral("Please wait, tuning into your selection..."), "Arial");
  lblMessage = MakeLabel("lblMessage", QStringLiteral("Locating station..."), "Tahoma");
  lblMessage->setWordWrap(true);
  lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblLive = MakeLabel("lblLive", QStringLiteral("Live"), "Tahoma");
  lblLive->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // These sample captions are what the labels show until a station reports its own values.
  lblBitrate = MakeLabel("lblBitrate", QStringLiteral("128K/sec"), "Tahoma");
  lblBitrate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblTrack = MakeLabel("lblTrack", QStringLiteral("Track"), "Tahoma");
  lblArtist = MakeLabel("lblArtist", QStringLiteral("Artist"), "Tahoma");
  // The label is made before MakeLabel so that the scrolling subclass, not a plain QLabel, gets
  // the label's geometry, font and colour; it starts with no text.
  lblStation = new ScrollLabel(this);
  MakeLabel("lblStation", QString(), "Courier New", lblStation);
  // Bold is set after MakeLabel, because MakeLabel would otherwise replace the font.
  QFont bold = lblTrack->font();
  bold.setBold(true);
  lblTrack->setFont(bold);

  using B = ImageButton;
  pbPower = MakeButton("pbPower", B::kStyleToggle, "Turn Tolvarine On and Off", "Power");
  pbPower->SetChecked(true);
  pbRecord = MakeButton("pbRecord", B::kStyleToggle, "Turn Record Mode On and Off", "Record");
  pbMute = MakeButton("pbMute", B::kStyleToggle, "Mute the volume", "Mute");
  // The level buttons are numbered from 0, while their tooltips count tens from 10%: pbVolLevel0
  // says "Set volume to 10%" and pbVolLevel9 says 100%. The bytes of the name live until the end
  // of the iteration, past MakeButton's use of them.
  for (int i = 0; i < static_cast<int>(pbVolLevel.size()); ++i) {
    const QByteArray name = QStringLiteral("pbVolLevel%1").arg(i).toLatin1();
    pbVolLevel[i] = MakeButton(name.constData(), B::kStyleToggle, QStringLiteral("Set volume to %1%").arg(10 * (i + 1)),
                               QString());
  }
  pbVolUp = MakeButton("pbVolUp", B::kStylePush, "Turn up the volume", "Volume Up");
  pbVolDown = MakeButton("pbVolDown", B::kStylePush, "Turn down the volume", "Volume Down");
  pbStation = MakeButton("pbStation", B::kStylePush, "Choose a station to play", "Station");
  pbOptions = MakeButton("pbOptions", B::kStylePush, "View the Tolvarine options", "Options");
  pbCapture =
      MakeButton("pbCapture", B::kStylePush, "Capture the current track when record mode is Off", "Capture");
  pbPreviousTrack = MakeButton("pbPreviousTrack", B::kStylePush, "Rewind to the previous track", "Previous Track");
  pbGoBack = MakeButton("pbGoBack", B::kStylePush, "View all of the cached tracks", "Cached Tracks");
  pbLive = MakeButton("pbLive", B::kStylePush, "Return to live mode", "Live Mode");
  pbNextTrack = MakeButton("pbNextTrack", B::kStylePush, "Advance to the next track", "Next Track");
  pbMinimize = MakeButton("pbMinimize", B::kStylePush, "Minimize Tolvarine", "Minimize");
  pbClose = MakeButton("pbClose", B::kStylePush, "Exit Tolvarine", "Exit");
  pbNote = MakeButton("pbNote", B::kStylePush, QString(), QString());
  pbNote->SetEnabled(false);

  // The timer repeats every 100 ms until it is stopped, for example when what plays changes.
  // Neither timer is started in this method.
  tmrDelayedNextTrack.setInterval(100);
  tmrDelayedNextTrack.setSingleShot(false);
  tmrStationScroll.setInterval(200);

  // Mouse presses on the skin and the labels drag the window; the station
  // label opens its web page.
  for (QWidget* watched : std::initializer_list<QWidget*>{picMainSkin, picFace, lblArtist, lblBitrate, lblLive,
                                                          lblTrack, lblTuning, lblMessage, lblStation}) {
    watched->installEventFilter(this);
  }
}

// Marks one handler's run. Only the outermost scope, which finds a depth of 0 on entry, clears the
// failure flag. The count of uncaught exceptions taken here lets the destructor tell a normal exit
// from an exit by stack unwinding.
frmMain::EntryScope::EntryScope(frmMain& form)
    : form_(form), outermost_(form.m_entryDepth == 0), exceptions_(std::uncaught_exceptions()) {
  if (outermost_) form_.m_bFailedInEntry = false;
  ++form_.m_entryDepth;
}

// A failure at any depth only sets the flag. The busy state is released, and a pending close
// carried out, only when the outermost handler ends. For example, an engine event that fails
// inside a click handler's wait leaves the click's locks in place until the click handler returns,
// and they are cleared then. A destructor is noexcept by default, so the try keeps a throw from
// ending the program.
frmMain::EntryScope::~EntryScope() {
  --form_.m_entryDepth;
  if (std::uncaught_exceptions() > exceptions_) form_.m_bFailedInEntry = true;
  if (!outermost_) return;
  try {
    if (form_.m_bFailedInEntry) {
      form_.m_bFailedInEntry = false;
      form_.ReleaseBusyState();
    }
    form_.CarryOutPendingClose();
  } catch (...) {
    LogCurrentFailure("Releasing the busy state after a failure");
  }
}

// The scope outlives the work, so the failure check and any pending close run after the handler
// has returned.
void frmMain::RunEntryPoint(const std::function<void()>& work) {
  EntryScope scope(*this);
  Catch(work);
}

// A false result from ReportFailures marks the current entry as failed, so the outermost scope
// will release the busy state. The result is also handed back to the caller.
bool frmMain::Catch(const std::function<void()>& work) {
  const bool done = ReportFailures(this, work);
  if (!done) m_bFailedInEntry = true;
  return done;
}

// Undoes a handler's busy state: the power button is unlocked, the pointer goes back to the
// default and exit is allowed again. pbPower is tested because the pointer may be null.
void frmMain::ReleaseBusyState() {
  if (pbPower) pbPower->SetLocked(false);
  SetScreenPointer(ScreenPointer::Default);
  SetCanExit(true);
}

void frmMain::ConnectControls() {
  // Every handler runs as an entry point: no failure reaches the toolkit.
  auto on = [this](ImageButton* button, void (frmMain::*handler)()) {
    connect(button, &ImageButton::Click, this, [this, handler] { RunEntryPoint([this, handler] { (this->*handler)(); }); });
  };
  on(pbPower, &frmMain::pbPower_Click);
  on(pbRecord, &frmMain::pbRecord_Click);
  on(pbMute, &frmMain::pbMute_Click);
  on(pbVolUp, &frmMain::pbVolUp_Click);
  on(pbVolDown, &frmMain::pbVolDown_Click);
  on(pbStation, &frmMain::pbStation_Click);
  on(pbOptions, &frmMain::pbOptions_Click);
  on(pbCapture, &frmMain::pbCapture_Click);
  on(pbPreviousTrack, &frmMain::pbPreviousTrack_Click);
  on(pbGoBack, &frmMain::pbGoBack_Click);
  on(pbLive, &frmMain::pbLive_Click);
  on(pbNextTrack, &frmMain::pbNextTrack_Click);
  on(pbMinimize, &frmMain::pbMinimize_Click);
  on(pbClose, &frmMain::pbClose_Click);
  for (int i = 0; i < static_cast<int>(pbVolLevel.size()); ++i) {
    // i is captured by value, so each level button passes its own index.
    connect(pbVolLevel[i], &ImageButton::Click, this, [this, i] { RunEntryPoint([this, i] { pbVolLevel_Click(i); }); });
  }
  // Timer ticks, media player events and session requests get the same wrapping as clicks.
  connect(&tmrDelayedNextTrack, &QTimer::timeout, this, [this] { RunEntryPoint([this] { tmrDelayedNextTrack_Timer(); }); });
  connect(&tmrStationScroll, &QTimer::timeout, this, [this] { RunEntryPoint([this] { tmrStationScroll_Timer(); }); });

  using MP = mediaplayer::MediaPlayer;
  connect(wmp1, &MP::Error, this, [this] { RunEntryPoint([this] { wmp1_Error(); }); });
  connect(wmp1, &MP::MediaError, this, [this] { RunEntryPoint([this] { wmp1_MediaError(); }); });
  connect(wmp1, &MP::OpenStateChange, this,
          [this](int state) { RunEntryPoint([this, state] { wmp1_OpenStateChange(state); }); });
  // The state arrives as an int and is copied into the work, not borrowed.
  connect(wmp1, &MP::PlayStateChange, this,
          [this](int state) { RunEntryPoint([this, state] { wmp1_PlayStateChange(state); }); });
  connect(wmp1, &MP::StatusChange, this, [this] { RunEntryPoint([this] { wmp1_StatusChange(); }); });

  using S = StationSession;
  connect(&m_session, &S::TuningRequested, this, [this] { RunEntryPoint([this] { mnuStation_MenuItemSelected(); }); });
  connect(&m_session, &S::ReturnToRelayDue, this, [this] { RunEntryPoint([this] { ReconnectPlayer(); }); });
  connect(&m_session, &S::WhatPlaysChanged, this, [this] {
    // The advance a cached track's end asked for belongs to that track: any
    // new choice of what plays (Live, another track, a station change) drops it.
    tmrDelayedNextTrack.stop();
    ShowWhatPlays();
  });
  connect(&m_session, &S::ShowWindowRequested, this, [this] { RunEntryPoint([this] { ShowFromTray(); }); });
  connect(&m_session, &S::ExitRequested, this, [this] { RunEntryPoint([this] { ExitFromTray(); }); });
}

void frmMain::LoadEngine() {
  EngineControl* engine = &m_session.LoadEngine();
  // The engine thread that raised an event waits until the handler returned,
  // so every handler runs at once on this thread, wherever it is waiting.
  const auto direct = Qt::DirectConnection;
  using E = EngineControl;
  // Capturing the signal's arguments by reference is sound here because RunEntryPoint runs the
  // work before the slot returns. An event that arrives during another handler's wait runs at a
  // depth above 0, so any failure it causes is left for the outer handler's scope to release.
  connect(engine, &E::OnHaveStationURL, this,
          [this](const QString& url) { RunEntryPoint([&] { TolvarineStream_OnHaveStationURL(url); }); }, direct);
  connect(
      engine, &E::OnNewStation, this,
      [this](const QString& id, const QString& webPage, qint32 bitrate, qint32 port) {
        RunEntryPoint([&] { TolvarineStream_OnNewStation(id, webPage, bitrate, port); });
      },
      direct);
  connect(
      engine, &E::OnNewMedia, this,
      [this](const QString& artist, const QString& track) {
        RunEntryPoint([&] { TolvarineStream_OnNewMedia(artist, track); });
      },
      direct);
  connect(
      engine, &E::OnFileCached, this,
      [this](const QString& file, const QString& artist, const QString& track, const QString& genre,
             const QString& station, qint32 durationSec, qint32 bitrate, qint32 sizeBytes) {
        RunEntryPoint([&] {
          TolvarineStream_OnFileCached(file, artist, track, genre, station, durationSec, bitrate, sizeBytes);
        });
      },
      direct);
  connect(engine, &E::OnFileDeleted, this,
          [this](const QString& file) { RunEntryPoint([&] { TolvarineStream_OnFileDeleted(file); }); }, direct);
  connect(engine, &E::OnConnectionDropped, this,
          [this] { RunEntryPoint([this] { TolvarineStream_OnConnectionDropped(); }); }, direct);
  connect(engine, &E::OnStationOffline, this,
          [this] { RunEntryPoint([this] { TolvarineStream_OnStationOffline(); }); }, direct);
}

}  // namespace player
