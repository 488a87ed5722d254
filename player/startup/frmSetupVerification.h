// The window the program starts with: it asks the media player layer whether
// playback works on this system. When it does, the main window opens and this
// window closes unseen; otherwise this window shows a notice naming the media
// components that are missing, with a link to their installation page.
#pragma once

#include "platform/mediaplayer/playback_check.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace player {

class frmMain;

// The rule for the media player's version text: comma-separated numbers,
// major first; a major of 9 or more is enough, and so is a first field that
// is no 16-bit whole number. An empty text is not.
bool MediaPlayerVersionIsSufficient(const QString& versionText);

// The page that explains how to install the media components.
inline constexpr char kMediaSetupPage[] = "https://gstreamer.freedesktop.org/documentation/installing/on-linux.html";

class frmSetupVerification : public QWidget {
  Q_OBJECT

 public:
  using PlaybackProbe = std::function<mediaplayer::PlaybackSupport()>;

  explicit frmSetupVerification(PlaybackProbe probe = mediaplayer::CheckPlayback);

  // Checks, then opens the main window with the program's command line (and
  // closes) or shows the notice. Throws when the main window fails to load
  // (its message has been shown); the program then ends.
  void Form_Load(const QString& commandLine);

  // The main window this window opened; nullptr until then or when it is gone.
  frmMain* MainWindow() const;

  void lblSetupLink_Click();

 signals:
  // The main window exists and is about to load.
  void MainWindowCreated(player::frmMain* main);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls(const QStringList& missing);
  void Unload();

  PlaybackProbe probe_;
  QPointer<frmMain> mainWindow_;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lblSetupLink = nullptr;
};

}  // namespace player
