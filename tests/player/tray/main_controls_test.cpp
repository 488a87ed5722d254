// The main window's own controls on a loaded window with the recording
// engine: record and power switched by the left button alone, volume and the
// level display, the preset keys, capture, the station button on an empty
// catalog, the station label's web page and dragging the window by its labels.
#include "tests/player/support/main_window_fixture.h"

#include "player/controls/image_button.h"
#include "player/menus/class_menu.h"
#include "player/menus/frmMnuCategory.h"
#include "player/skin_picture.h"
#include "platform/mediaplayer/media_player.h"
#include "store/database/db_link.h"
#include "store/database/record_set.h"
#include "store/options/class_options.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <optional>

namespace player {
namespace {

// Adds helpers that read the checked state of the ten level buttons in order and build the
// expected pattern with the first count lit.
class MainControlsTest : public MainWindowFixture {
 protected:
  std::vector<bool> LitLevels() const {
    std::vector<bool> lit;
    for (int i = 0; i < 10; ++i) lit.push_back(Button(QString("pbVolLevel%1").arg(i))->Checked());
    return lit;
  }
  static std::vector<bool> FirstLit(int count) {
    std::vector<bool> lit(10, false);
    for (int i = 0; i < count; ++i) lit[i] = true;
    return lit;
  }
};

TEST_F(MainControlsTest, VolumeButtonsKeepTheRangeStoreTheVolumeAndLightTheLevels) {
  ASSERT_TRUE(LoadMainWindow());
  mediaplayer::MediaPlayer::Settings& player = Main().Session().Player().settings();
  struct Case {
    const char* what;
    std::function<void()> act;
    int stored;
    bool muted;
    int lit;
  };
  // The cases run in order, each starting from the state the previous one left, so the table
  // cannot be reordered. Volume Up and Down step by 2 and clamp to 0..100 (98 up gives 100, 1 down
  // gives 0), and level button i sets (i + 1) * 10, so button 4 gives 50. Volume Up while muted
  // unmutes and adds 2, giving 52.
  const Case cases[] = {
      {"98 and Volume Up", [&] { player.setVolume(98); Click("pbVolUp"); }, 100, false, 10},
      {"1 and Volume Down", [&] { player.setVolume(1); Click("pbVolDown"); }, 0, false, 0},
      {"level button 4", [&] { Click("pbVolLevel4"); }, 50, false, 5},
      {"mute", [&] { Click("pbMute"); }, 50, true, 0},
      {"muted, then Volume Up", [&] { Click("pbVolUp"); }, 52, false, 5},
      {"power off", [&] { Click("pbVolLevel9"); Click("pbPower"); }, 100, false, 0},
  };
  // Each case checks the same five views: the stored volume, the player's volume and mute, the
  // mute button and the lit levels; power off keeps the stored 100 and only darkens the levels.
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(Main().Session().Store().Volume(), c.stored) << c.what;
    EXPECT_EQ(player.volume(), c.stored) << c.what;
    EXPECT_EQ(player.mute(), c.muted) << c.what;
    EXPECT_EQ(Button("pbMute")->Checked(), c.muted) << c.what;
    EXPECT_EQ(LitLevels(), FirstLit(c.lit)) << c.what;
  }
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

TEST_F(MainControlsTest, OnlyTheLeftButtonSwitchesRecordAndPower) {
  ASSERT_TRUE(LoadMainWindow());
  ImageButton* record = Button("pbRecord");
  ImageButton* power = Button("pbPower");
  ASSERT_FALSE(record->Checked());
  ASSERT_TRUE(power->Checked());
  // A point inside the button's outline, in its picture area.
  auto inside = [](const ImageButton* button) { return button->mask().begin()->center(); };
  fake_engine::Clear();
  // For each switch, right and middle single and double clicks must leave both the checked state
  // and the shown picture as they were.
  for (ImageButton* button : {record, power}) {
    SCOPED_TRACE(button->objectName().toStdString());
    const bool checked = button->Checked();
    // The picture shown before the clicks is kept to compare against after each one.
    const QImage shown = button->pictureArea()->picture();
    const std::pair<Qt::MouseButton, const char*> others[] = {{Qt::RightButton, "right"}, {Qt::MiddleButton, "middle"}};
    for (const auto& [other, name] : others) {
      QTest::mouseClick(button->pictureArea(), other, {}, inside(button));
      EXPECT_EQ(button->Checked(), checked) << name << " click";
      EXPECT_TRUE(button->pictureArea()->picture() == shown) << name << " click";
      QTest::mouseDClick(button->pictureArea(), other, {}, inside(button));
      EXPECT_EQ(button->Checked(), checked) << name << " double click";
      EXPECT_TRUE(button->pictureArea()->picture() == shown) << name << " double click";
    }
  }
  // No engine call was made and record mode stayed off, so the other mouse buttons reached nothing
  // behind the picture.
  EXPECT_EQ(fake_engine::CallNames(), std::vector<std::string>{});
  EXPECT_FALSE(Main().Session().Store().RecordMode());

  // The left button still switches both.
  QTest::mouseClick(record->pictureArea(), Qt::LeftButton, {}, inside(record));
  EXPECT_TRUE(record->Checked());
  EXPECT_TRUE(record->pictureArea()->picture() == record->ImageChecked());
  EXPECT_TRUE(Main().Session().Store().RecordMode());
  const auto recordSwitch = fake_engine::Calls("SetRecordEnabled");
  ASSERT_EQ(recordSwitch.size(), 1u);
  // Switching recording on sends -1 as the engine's argument.
  EXPECT_EQ(std::get<std::int32_t>(recordSwitch[0].arguments[0]), -1);
  fake_engine::Clear();
  QTest::mouseClick(power->pictureArea(), Qt::LeftButton, {}, inside(power));
  EXPECT_FALSE(power->Checked());
  // Unchecked power shows the up picture, and stopping the stream is its only engine call.
  EXPECT_TRUE(power->pictureArea()->picture() == power->ImageUp());
  EXPECT_EQ(fake_engine::CallNames(), std::vector<std::string>{"StopStream"});
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

TEST_F(MainControlsTest, PresetKeysPlayTheFavouriteWithThatPresetNumber) {
  ASSERT_TRUE(LoadMainWindow());
  // Three parallel lists of names, a second number per station and presets; Station Three, the
  // only favourite with preset 3, has 128, which every expected request below must carry.
  Main().Session().Store().SetFavoriteList({"", "Station One", "Station Three", "Station Ninety-Nine"}, {0, 64, 128, 32},
                                    {0, 1, 3, 99});
  // X11 and Wayland give the evdev code + 8 as the scan code.
  constexpr quint32 kMainRow2 = 11, kMainRow3 = 12, kKeypad3 = 89;
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    std::optional<QString> station;
  };
  const Case cases[] = {
      {"Ctrl+3", Qt::Key_3, Qt::ControlModifier, kMainRow3, "Station Three"},
      {"Ctrl+2 (no favourite has preset 2)", Qt::Key_2, Qt::ControlModifier, kMainRow2, std::nullopt},
      {"3 alone", Qt::Key_3, Qt::NoModifier, kMainRow3, std::nullopt},
      {"Ctrl+keypad 3", Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier, kKeypad3, std::nullopt},
      {"Shift+3, which the layout reports as #", Qt::Key_NumberSign, Qt::ShiftModifier, kMainRow3, "Station Three"},
  };
  for (const Case& c : cases) {
    fake_engine::Clear();
    // Each case first resets the station to "before", so an ignored key can be told apart from a
    // repeat of the previous case.
    Main().Session().ChooseStation("before", 0);
    // The scan code goes in as the native scan code, with native virtual key and modifiers 0, so
    // the preset rests on the scan code, the key and the modifiers alone.
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0);
    QCoreApplication::sendEvent(&Main(), &press);
    const auto requests = fake_engine::Calls("RequestStationURL");
    if (!c.station) {
      EXPECT_TRUE(requests.empty()) << c.what;
      EXPECT_EQ(Main().Session().StationName(), "before") << c.what;
      continue;
    }
    ASSERT_EQ(requests.size(), 1u) << c.what;
    EXPECT_EQ(std::get<std::string>(requests[0].arguments[0]), c.station->toStdString()) << c.what;
    EXPECT_EQ(std::get<std::int32_t>(requests[0].arguments[1]), 128) << c.what;
    EXPECT_EQ(Access().ShownStation(), *c.station) << c.what;
    EXPECT_TRUE(Access().ShownWebPage().isEmpty()) << c.what;
  }
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

TEST_F(MainControlsTest, CaptureWhileLiveAsksTheEngine) {
  ASSERT_TRUE(LoadMainWindow());
  fake_engine::Clear();
  Click("pbCapture");
  EXPECT_EQ(fake_engine::Calls("CaptureCurrentTrack").size(), 1u);
  EXPECT_EQ(Messages(), QStringList{"The current track will be captured on completion."});
}

TEST_F(MainControlsTest, CaptureOfACachedTrackCopiesItIntoItsStationAndArtistFolders) {
  ASSERT_TRUE(LoadMainWindow());
  const QString recordFolder = DataHome() + "/Recordings/";
  Main().Session().Store().SetRecordDirectory(recordFolder);
  struct Case {
    QString station;
    QString artist;
    QString folder;  // below the record folder
  };
  // Station and artist names become folder names: an empty artist becomes _Unknown Artist_, the
  // slash and colon each become a space and outer spaces are trimmed (" Rock/Pop: Live " gives
  // "Rock Pop  Live"), and ".." falls back to the unknown names, so the copy stays below the
  // record folder.
  const Case cases[] = {
      {"Jazz Radio", "", "Jazz Radio/_Unknown Artist_"},
      {" Rock/Pop: Live ", "The Band", "Rock Pop  Live/The Band"},
      {"..", "..", "_Unknown Station_/_Unknown Artist_"},
  };
  // Each track is cached 10 seconds after the previous one, starting 100 seconds ago, so the track
  // just added is always the newest.
  QDateTime cacheTime = QDateTime::currentDateTime().addSecs(-100);
  int number = 0;
  for (const Case& c : cases) {
    const QString cached = DataHome() + QString("/cache-%1.mp3").arg(++number);
    QFile file(cached);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sizes 1001, 1002 and 1003 let each copy be matched with its own source.
    file.write(QByteArray(1000 + number, 'x'));
    file.close();
    cacheTime = cacheTime.addSecs(10);
    Main().Session().Store().AddCachedFile(cacheTime, cached, c.artist, "Song", "Jazz", c.station, "", 180, 128000,
                                           1000 + number);
    RecordSet rows;
    Main().Session().Store().GetCachedFileList(rows);  // newest first: this track
    // Rows are numbered from 1 here, so row 1 is the newest, the track just added.
    Main().Session().SelectCachedTrack(rows.At(1, kCachedCacheTime).toString());
    ClearMessages();

    // With a cached track selected the click copies that file, and the expected message differs
    // from the live capture's.
    Click("pbCapture");

    const QFileInfo copy(recordFolder + c.folder + QString("/cache-%1.mp3").arg(number));
    EXPECT_TRUE(copy.isFile()) << copy.filePath().toStdString();
    EXPECT_EQ(copy.size(), 1000 + number);
    EXPECT_EQ(Messages(), QStringList{"The current track has been captured."}) << c.station.toStdString();
  }
  // Nothing landed beside the record folder.
  EXPECT_EQ(QDir(DataHome()).entryList({"_Unknown*"}), QStringList());
}

TEST_F(MainControlsTest, StationButtonOnAnEmptyCatalogNamesTheHelpAddressAndOpensNoMenu) {
  ASSERT_TRUE(LoadMainWindow());
  // With no genres in the fresh catalog, the button only reports that no stations exist and builds
  // no menus.
  Click("pbStation");
  EXPECT_EQ(Messages(), QStringList{"No stations are currently available.  If you continue to receive this error, "
                                    "please contact customer support at help@tolvarine.example"});
  EXPECT_TRUE(Main().Menus().mnuCategory.isNull());
  EXPECT_TRUE(Main().Menus().m_frmMnuCategory.isNull());
}

TEST_F(MainControlsTest, StationButtonOpensTheCategoryMenuBelowItAndBuildsItAnew) {
  ASSERT_TRUE(LoadMainWindow());
  {
    DBLink catalog;
    catalog.ConnectSQLite(classOptions::DatabasePath());
    // The block scope ends the DBLink object before the click makes the window read the catalog.
    catalog.ExecSQL("INSERT INTO Genres (GenreName) VALUES ('Rock'), ('Jazz')");
  }
  Main().Session().Store().SetFavoriteList({"", "Station One"}, {0, 64}, {0, 1});
  Main().move(50, 50);  // room below the button for the menu
  Click("pbStation");
  QPointer<frmMnuCategory> first = Main().Menus().m_frmMnuCategory;
  ASSERT_TRUE(first);
  ASSERT_TRUE(Main().Menus().mnuCategory && Main().Menus().mnuSubCategory && Main().Menus().mnuStation);
  EXPECT_TRUE(first->isVisible());
  QStringList items;
  // Captions are counted from 1 and trimmed, so padding in the menu items does not affect the
  // comparison.
  for (qint32 i = 1; i <= first->ItemCount(); ++i) items << first->ItemCaption(i).trimmed();
  // No recent station yet: no recent entry. Genres in the store's order.
  EXPECT_EQ(items, (QStringList{"Search...", "Favorite Stations", "Jazz", "Rock"}));
  const QWidget* station = Button("pbStation");
  // The menu's top left is the button's bottom-left corner, mapped to global coordinates.
  EXPECT_EQ(first->pos(), Main().mapToGlobal(QPoint(station->x(), station->y() + station->height())));

  // Opening again ends the first menus before it builds new ones.
  Click("pbStation");
  // The old menu may be deleted only once the event loop runs, so the test pumps until its
  // QPointer is null.
  EXPECT_TRUE(PumpUntil([&] { return first.isNull(); }));
  ASSERT_TRUE(Main().Menus().m_frmMnuCategory);
  EXPECT_TRUE(Main().Menus().m_frmMnuCategory->isVisible());
  // Calling the all-closed handler directly must clear every menu pointer.
  Main().mnuCategory_AllClosed();
  EXPECT_TRUE(Main().Menus().mnuCategory.isNull() && Main().Menus().m_frmMnuCategory.isNull());
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

TEST_F(MainControlsTest, StationLabelOpensOnlyWebAddresses) {
  // A stand-in for the desktop's opener that notes what it was asked to open.
  const QString bin = DataHome() + "/bin";
  const QString opened = DataHome() + "/opened.txt";
  QDir().mkpath(bin);
  QFile opener(bin + "/xdg-open");
  ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
  opener.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(opened).toUtf8());
  opener.close();
  opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  // Prepending the folder makes this script the first xdg-open found on PATH, until PATH is
  // restored at the end.
  setenv("PATH", (bin.toLocal8Bit() + ":" + path).constData(), 1);

  ASSERT_TRUE(LoadMainWindow());
  QLabel* station = Label("lblStation");
  auto clickWith = [&](const QString& webPage) {
    Access().ShownWebPage() = webPage;
    QTest::mouseClick(station, Qt::LeftButton, {}, station->rect().center());
  };
  // Refused: nothing is started for these.
  for (const QString& refused : {QString("file:///etc/passwd"), QString("/etc/passwd"), QString()}) {
    clickWith(refused);
  }
  clickWith("http://radio.example/live");
  EXPECT_TRUE(PumpUntil([&] { return QFile(opened).size() > 0; }));
  clickWith("https://radio.example/");
  EXPECT_TRUE(PumpUntil([&] { return QFile(opened).size() > 26; }));
  clickWith("radio.example");
  const QStringList expected = {"http://radio.example/live", "https://radio.example/", "http://radio.example"};
  EXPECT_TRUE(PumpUntil([&] {
    QFile log(opened);
    return log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts) == expected;
  }));
  setenv("PATH", path.constData(), 1);
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

TEST_F(MainControlsTest, TheLabelsDragTheWindowAndTheButtonsDoNot) {
  ASSERT_TRUE(LoadMainWindow());
  Main().move(100, 100);
  const QPoint start = Main().pos();
  QLabel* artist = Label("lblArtist");
  const QPoint grip = artist->rect().center();
  QTest::mousePress(artist, Qt::LeftButton, {}, grip);
  QTest::mouseMove(artist, grip + QPoint(30, 20));
  QTest::mouseRelease(artist, Qt::LeftButton, {}, grip + QPoint(30, 20));
  // The window moves by exactly the drag offset, 30 right and 20 down, from where it was placed.
  EXPECT_EQ(Main().pos(), start + QPoint(30, 20));

  // A press on a disabled button reaches the window, which does not move.
  ImageButton* note = Button("pbNote");
  // A disabled button is chosen so that its own click handling cannot run, leaving only whether
  // the window treats the press as a drag.
  ASSERT_FALSE(note->isEnabled());
  const QPoint moved = Main().pos();
  QTest::mousePress(note->pictureArea(), Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseMove(note->pictureArea(), QPoint(40, 40));
  QTest::mouseRelease(note->pictureArea(), Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_EQ(Main().pos(), moved);
}

}  // namespace
}  // namespace player
