// The options dialog's links: the two folder choosers, adding the station
// now playing to the favourites, the favourites and restrictions dialogs and
// the web site.
#include "platform/shell/shell.h"
#include "player/common/failure_report.h"
#include "player/common/message_box.h"
#include "player/dialogs/dialog_look.h"
#include "player/dialogs/frmConfigureFavoriteStations.h"
#include "player/dialogs/frmConfigureRestrictions.h"
#include "player/dialogs/frmOptions.h"
#include "player/dialogs/option_lists.h"
#include "player/dialogs/player_link.h"
#include "player/window_helpers.h"

#include <QLineEdit>
#include <QPointer>

namespace player {

namespace {

constexpr char kAddFavoriteTitle[] = "Add Favorite Station";

// Shows a sub-dialog modally over `owner` and tells whether it changed the shared lists.
template <typename SubDialog>
bool RunSubDialog(QWidget* owner) {
  QPointer<SubDialog> dialog = new SubDialog(owner);
  dialog->exec();
  const bool changed = dialog && dialog->g_bChangesMade;
  delete dialog.data();
  return changed;
}

// Runs a link's work with the arrow over the link; the hand is back before
// a failure is reported.
template <typename Work>
void RunLinkWork(QWidget* owner, LinkLabel& link, Work&& work) {
  link.ShowBusyPointer(true);
  ReportFailures(owner, [&] {
    const struct HandBack {
      LinkLabel& link;
      ~HandBack() { link.ShowBusyPointer(false); }
    } handBack{link};
    work();
  });
}

}  // namespace

void frmOptions::BrowseInto(LinkLabel& link, QLineEdit& box) {
  RunLinkWork(this, link, [&] {
    const QString chosen = BrowseForFolder(box.text());
    if (chosen != box.text()) {
      box.setText(chosen);
      g_bChangesMade = true;
    }
  });
}

void frmOptions::lblAddFavoriteStation_Click() {
  ReportFailures(this, [this] {
    const QString name = m_link.CurrentStationName();
    const qint32 bitrate = m_link.CurrentBitrate();
    if (name.isEmpty()) {
      ShowMessage(this, QStringLiteral("No station is currently playing.  Please select a station first."),
                  kAddFavoriteTitle, MessageIcon::Exclamation);
      return;
    }
    OptionLists& lists = SharedOptionLists();
    for (qsizetype i = 1; i <= lists.FavoriteCount(); ++i) {
      if (lists.g_strFavoriteStationNames[i] == name && lists.g_lFavoriteBitrates[i] == bitrate) {
        ShowMessage(this, QStringLiteral("This station is already in your favorite list."), kAddFavoriteTitle,
                    MessageIcon::Exclamation);
        return;
      }
    }
    lists.AddFavorite(name, bitrate, kNoPreset);
    RefreshFavoriteStationText();
    ShowMessage(this, QStringLiteral("This station has been added to your favorite list."), kAddFavoriteTitle,
                MessageIcon::Information);
    g_bChangesMade = true;
  });
}

void frmOptions::lblConfigureFavoriteStations_Click() {
  RunLinkWork(this, *lblConfigureFavoriteStations, [this] {
    if (RunSubDialog<frmConfigureFavoriteStations>(this)) g_bChangesMade = true;
    RefreshFavoriteStationText();
  });
}

void frmOptions::lblConfigureRestrictions_Click() {
  RunLinkWork(this, *lblConfigureRestrictions, [this] {
    if (RunSubDialog<frmConfigureRestrictions>(this)) g_bChangesMade = true;
    RefreshRecordingRestrictions();
  });
}

void frmOptions::lblWebSite_Click() { shell::OpenWebPage(QString::fromLatin1(kWebSiteAddress)); }

}  // namespace player
