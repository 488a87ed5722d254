// The station search dialog: the store's search with the text as typed, the
// rows, the header clicks, the default button moving from Search to Select,
// choosing a station, the error text, and the way in from the category menu.
#include "player/common/screen_pointer.h"
#include "player/dialogs/frmSearch.h"
#include "store/database/db_link.h"
#include "tests/player/menus/menu_windows_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace player {
namespace {

// Builds the search dialog directly over the main window's menus, not through the category menu,
// and finds its widgets by object name.
class SearchDialogTest : public MenuWindowsFixture {
 protected:
  // The dialog belongs to the main window, which the fixture ends.
  void TearDown() override {
    // Deleting a null pointer does nothing, so a dialog already destroyed is skipped.
    delete dialog_.data();
    MenuWindowsFixture::TearDown();
  }
  void Open() {
    // Shown modelessly with show(), so the test keeps control, unlike the way in from the category
    // menu tested below.
    dialog_ = new frmSearch(Main().Menus(), &Main());
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.data()));
  }
  QLineEdit* Text() { return dialog_->findChild<QLineEdit*>("txtSearch"); }
  QTreeView* List() { return dialog_->findChild<QTreeView*>("lvStations"); }
  QPushButton* ButtonNamed(const char* name) { return dialog_->findChild<QPushButton*>(name); }
  // Sets the text without key events and clicks pbSearch, so the search runs whichever button is
  // default.
  void Search(const QString& text) {
    Text()->setText(text);
    QTest::mouseClick(ButtonNamed("pbSearch"), Qt::LeftButton);
  }
  // Reads one column's display text in the model's current row order, so it reflects any sorting.
  QStringList Column(int column) {
    QStringList texts;
    for (int row = 0; row < List()->model()->rowCount(); ++row) {
      texts << List()->model()->index(row, column).data().toString();
    }
    return texts;
  }
  // Clicks 5 pixels right of the section's left edge, in viewport coordinates, so it lands on that
  // column's header.
  void ClickHeader(int column) {
    QHeaderView* header = List()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(column) + 5, 5));
  }

  QPointer<frmSearch> dialog_;
};

TEST_F(SearchDialogTest, MatchesAreListedByNameWithGenreAndBitrate) {
  Open();
  EXPECT_EQ(dialog_->windowTitle(), "Station Search");
  Search("jazz");
  // Rows arrive sorted by station name, so "Jazz FM" comes before "Night Jazz".
  EXPECT_EQ(Column(frmSearch::kColumnStation), QStringList({"Jazz FM", "Night Jazz", "Smooth Jazz"}));
  // The genre column joins genre and sub-genre with a space.
  EXPECT_EQ(Column(frmSearch::kColumnGenre), QStringList({"Jazz Big Band", "Jazz Smooth", "Jazz Smooth"}));
  EXPECT_EQ(Column(frmSearch::kColumnBitrate), QStringList({"128K/sec", "24K/sec", "64K/sec"}));
  // The hidden raw bitrate is padded so text order matches numeric order: "024" < "064" < "128",
  // while unpadded "24" would sort after "128".
  EXPECT_EQ(Column(frmSearch::kColumnBitrateRaw), QStringList({"128", "024", "064"}));
  EXPECT_EQ(List()->currentIndex().row(), 0);
  EXPECT_TRUE(List()->header()->isSectionHidden(frmSearch::kColumnBitrateRaw));
  // The pointer is back to the default once the search ends.
  EXPECT_EQ(CurrentScreenPointer(), ScreenPointer::Default);

  // The text goes to the store as typed: a quote is only a character.
  Search("O'B");
  // "O'B" reaches the query intact and matches "O'Brien Radio".
  EXPECT_EQ(Column(frmSearch::kColumnStation), QStringList({"O'Brien Radio"}));
  // An empty text only empties the list.
  Search("");
  EXPECT_EQ(List()->model()->rowCount(), 0);
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(SearchDialogTest, HeaderClicksSortAndReverse) {
  Open();
  ClickHeader(frmSearch::kColumnStation);  // an empty list does not sort
  Search("jazz");
  struct Step {
    int column;
    QStringList names;
  };
  // Each step is one more header click: a new column sorts ascending, the same column again
  // reverses. The genre step shows ties keep the previous order: Jazz FM (Big Band) first, then
  // Smooth Jazz and Night Jazz as the reversed name sort left them.
  const Step steps[] = {
      {frmSearch::kColumnBitrate, {"Night Jazz", "Smooth Jazz", "Jazz FM"}},
      {frmSearch::kColumnBitrate, {"Jazz FM", "Smooth Jazz", "Night Jazz"}},
      {frmSearch::kColumnStation, {"Jazz FM", "Night Jazz", "Smooth Jazz"}},
      {frmSearch::kColumnStation, {"Smooth Jazz", "Night Jazz", "Jazz FM"}},
      {frmSearch::kColumnGenre, {"Jazz FM", "Smooth Jazz", "Night Jazz"}},
  };
  for (const Step& step : steps) {
    ClickHeader(step.column);
    EXPECT_EQ(Column(frmSearch::kColumnStation), step.names) << "after a click on column " << step.column;
  }
}

TEST_F(SearchDialogTest, EnterSearchesInTheTextBoxAndChoosesInTheList) {
  Open();
  // Select with nothing listed does nothing.
  QTest::mouseClick(ButtonNamed("pbSelectStation"), Qt::LeftButton);
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_FALSE(Called("RequestStationURL"));

  // Typing in the text box makes pbSearch the default, so Return searches; focusing the list moves
  // the default to pbSelectStation, so Return there chooses.
  Text()->setFocus();
  QTest::keyClicks(Text(), "smooth");
  EXPECT_TRUE(ButtonNamed("pbSearch")->isDefault());
  QTest::keyClick(Text(), Qt::Key_Return);
  ASSERT_EQ(Column(frmSearch::kColumnStation), QStringList({"Smooth Jazz"}));
  List()->setFocus();
  EXPECT_TRUE(ButtonNamed("pbSelectStation")->isDefault());
  QTest::keyClick(List(), Qt::Key_Return);
  // Choosing accepts and hides the dialog, stores the station and bitrate in the session and asks
  // the engine for the station.
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  EXPECT_EQ(Main().Session().StationName(), "Smooth Jazz");
  EXPECT_EQ(Main().Session().Bitrate(), 64);
  ASSERT_TRUE(PumpUntil([] { return Called("RequestStationURL"); }));
  EXPECT_EQ(LastStationRequest(), std::make_pair(std::string("Smooth Jazz"), 64));
}

TEST_F(SearchDialogTest, AFailingSearchIsReportedAndTheDialogStaysOpen) {
  {
    // Replacing Genres with a table lacking its columns makes the store's search fail; the block
    // ends this DBLink before the dialog opens.
    DBLink db;
    db.ConnectSQLite(classOptions::DatabasePath());
    db.ExecSQL("DROP TABLE Genres");
    db.ExecSQL("CREATE TABLE Genres (Something INTEGER)");
  }
  Open();
  Search("jazz");
  // Exactly one message: the fixed prefix followed by the failure's own text.
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].startsWith("An unexpected error occurred while searching for the requested stations: "))
      << Messages()[0].toStdString();
  // After the error the pointer is restored and the dialog stays open for another try.
  EXPECT_EQ(CurrentScreenPointer(), ScreenPointer::Default);
  EXPECT_TRUE(dialog_->isVisible());
}

// The category menu's search entry hides the menus and opens the dialog
// modally over the main window; a station chosen there starts and the menus end.
TEST_F(SearchDialogTest, TheSearchEntryOpensTheDialogAndItsChoiceStartsTheStation) {
  // The dialog opens modally, so the checks and clicks come from a timer that fires while it is
  // up; the driven flag limits them to one pass.
  OpenMenus();
  bool driven = false;
  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* open = qobject_cast<frmSearch*>(QApplication::activeModalWidget());
    if (!open || driven) return;
    driven = true;
    EXPECT_TRUE(NoMenuVisible());
    EXPECT_EQ(open->parentWidget(), &Main());
    open->findChild<QLineEdit*>("txtSearch")->setText("night");
    QTest::mouseClick(open->findChild<QPushButton*>("pbSearch"), Qt::LeftButton);
    QTest::mouseClick(open->findChild<QPushButton*>("pbSelectStation"), Qt::LeftButton);
  });
  driver.start();
  PressItem(Category(), kSearchEntry);
  EXPECT_TRUE(NoMenuVisible());
  ASSERT_TRUE(PumpUntil([&] { return driven && QApplication::activeModalWidget() == nullptr; }));
  ASSERT_TRUE(PumpUntil([] { return Called("RequestStationURL"); }));
  EXPECT_EQ(LastStationRequest(), std::make_pair(std::string("Night Jazz"), 24));
  // Both the category form and mnuStation are gone once the chosen station starts.
  EXPECT_TRUE(PumpUntil([&] { return !Main().Menus().m_frmMnuCategory && !Main().Menus().mnuStation; }));
  EXPECT_TRUE(Messages().isEmpty());
}

}  // namespace
}  // namespace player
