// Draws every dialog with sample contents and saves the pictures under the
// build folder (screenshots/dialogs/), for looking at them. Run it under Xvfb
// with QT_QPA_PLATFORM=xcb to see them as a desktop draws them.
#include "player/dialogs/frmAddArtist.h"
#include "player/dialogs/frmConfigureFavoriteStations.h"
#include "player/dialogs/frmConfigureRestrictions.h"
#include "player/dialogs/frmGoBack.h"
#include "player/dialogs/frmOptions.h"
#include "player/dialogs/option_lists.h"
#include "store/database/value_conversion.h"
#include "tests/player/dialogs/dialog_test_support.h"
#include "tests/player/support/screenshot_folder.h"

#include <QLineEdit>
#include <QTest>

namespace player {
namespace {

class DialogScreensTest : public DialogTest {
 protected:
  // Shows the dialog, lets it settle and saves what it shows.
  static void Save(QWidget& dialog, const QString& name) {
    // Showing the dialog first is required, since a widget that was never shown has no laid-out
    // contents for grab() to capture.
    dialog.show();
    // Waits until the window system has exposed the window, so the picture is not of an unpainted
    // surface; a failed ASSERT here leaves only Save, not the whole test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The fixed 200 ms lets pending layout and paint events run before the grab.
    QTest::qWait(200);
    // The name is streamed on failure, so a failed save says which picture it was.
    EXPECT_TRUE(dialog.grab().save(ScreenshotFolder("dialogs") + name + ".png")) << name.toStdString();
  }
};

TEST_F(DialogScreensTest, EveryDialog) {
  // Three parallel lists whose index 0 holds a blank placeholder; the named entries follow from
  // index 1.
  Store().SetFavoriteList({"", "Smooth Jazz Lounge", "Classic Rock Radio 24/7"}, {0, 128, 56}, {0, 1, 99});
  Store().SetRestrictionArtists(1, {"", "Ella Fitzgerald", "Miles Davis"});
  Store().SetMaxBroadcastingRate(128);

  frmOptions options(Link(), nullptr);
  // Pages are numbered from 1; each page is shown and saved under its own name, e.g.
  // options_page2.
  for (int page = 1; page <= 3; ++page) {
    options.ShowPage(page);
    Save(options, QString("options_page%1").arg(page));
  }

  frmConfigureFavoriteStations favorites(nullptr);
  Save(favorites, "favorites");
  frmConfigureRestrictions restrictions(nullptr);
  Save(restrictions, "restrictions");
  frmAddArtist addArtist(nullptr);
  addArtist.txtArtist->setText("Nina Simone");
  Save(addArtist, "add_artist");

  const QString cache = Root() + "/cache/RewindCache/";
  const struct {
    const char* time;
    const char* artist;
    const char* track;
    const char* genre;
    const char* station;
    qint32 seconds;
    qint32 bitrate;
  } tracks[] = {
      {"2024-05-01 10:00:00", "Miles Davis", "So What", "Jazz", "Smooth Jazz Lounge", 545, 128000},
      {"2024-05-01 10:09:05", "Ella Fitzgerald", "Summertime", "Jazz", "Smooth Jazz Lounge", 245, 128000},
      {"2024-05-01 10:13:10", "", "Station Identification", "Rock", "Classic Rock Radio 24/7", 30, 22050},
  };
  for (const auto& track : tracks) {
    // Each track's file is named after its title inside RewindCache and given 100 bytes, the same
    // size handed to AddCachedFile.
    const QString path = cache + QString(track.track) + ".mp3";
    WriteTestFile(path, 100);
    Store().AddCachedFile(ToDate(track.time), path, track.artist, track.track, track.genre, track.station,
                          "http://station.example/", track.seconds, track.bitrate, 100);
  }
  // The cache time equals the second track's time.
  Link().cacheTime = "2024-05-01 10:09:05";
  frmGoBack cached(Link(), nullptr);
  Save(cached, "cached_tracks");
  // Every message box goes through the fixture's script, which keeps it; on failure the joined
  // texts show what was raised.
  EXPECT_TRUE(Messages().isEmpty()) << MessageTexts().join('\n').toStdString();
}

}  // namespace
}  // namespace player
