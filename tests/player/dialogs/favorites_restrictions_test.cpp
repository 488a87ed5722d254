// The favourite stations and artist restriction dialogs, working on the
// shared lists the options dialog loads.
#include "player/dialogs/frmAddArtist.h"
#include "player/dialogs/frmConfigureFavoriteStations.h"
#include "player/dialogs/frmConfigureRestrictions.h"
#include "player/dialogs/option_lists.h"
#include "tests/player/dialogs/dialog_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace player {

class frmConfigureFavoriteStationsTestAccess {
 public:
  // Keeps a reference, so the accessor must not outlive the dialog it reads.
  explicit frmConfigureFavoriteStationsTestAccess(frmConfigureFavoriteStations& form) : f(form) {}
  // Returns the dialog's favourites list widget, the one the tests read rows and the selection
  // from.
  QTreeWidget& List() { return *f.lvFavoriteStations; }

 private:
  frmConfigureFavoriteStations& f;
};

class frmConfigureRestrictionsTestAccess {
 public:
  // Keeps a reference to the dialog; it must not outlive it.
  explicit frmConfigureRestrictionsTestAccess(frmConfigureRestrictions& form) : f(form) {}
  // The list and the type combo are the two widgets the restriction tests inspect and drive.
  QTreeWidget& List() { return *f.lvRestrictions; }
  QComboBox& Type() { return *f.cmbRestrictionType; }

 private:
  frmConfigureRestrictions& f;
};

namespace {

// Each row's texts joined by "|".
QStringList Rows(const QTreeWidget& list) {
  // Each row becomes its column texts joined by '|', e.g. "A|128|3"; a favourite without a preset
  // shows a single blank in its last column, as in "B|64| ".
  QStringList rows;
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    QStringList texts;
    for (int column = 0; column < list.columnCount(); ++column) texts << list.topLevelItem(i)->text(column);
    rows << texts.join(u'|');
  }
  return rows;
}

QString SelectedText(const QTreeWidget& list) {
  const QList<QTreeWidgetItem*> selected = list.selectedItems();
  // Returns the first column of a single selection, otherwise a marker such as "(0 selected)", so
  // a failure shows how many rows were selected.
  return selected.size() == 1 ? selected.first()->text(0) : QString("(%1 selected)").arg(selected.size());
}

class FavoritesDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    OptionLists& lists = SharedOptionLists();
    // Erase leaves only the index-0 placeholder, so A, B and C land at indexes 1 to 3.
    lists.Erase();
    lists.AddFavorite("A", 128, 3);
    // kNoPreset is drawn as a blank preset cell.
    lists.AddFavorite("B", 64, kNoPreset);
    lists.AddFavorite("C", 56, 1);
  }
};

TEST_F(FavoritesDialogTest, ListsTheFavouritesWithTheFirstSelected) {
  frmConfigureFavoriteStations dialog(nullptr);
  frmConfigureFavoriteStationsTestAccess form(dialog);
  EXPECT_EQ(Rows(form.List()), (QStringList{"A|128|3", "B|64| ", "C|56|1"}));
  EXPECT_EQ(SelectedText(form.List()), "A");
  // Loading the rows does not count as a change.
  EXPECT_FALSE(dialog.g_bChangesMade);
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(FavoritesDialogTest, DeletingSelectsTheNextRowOrTheNewLastRow) {
  frmConfigureFavoriteStations dialog(nullptr);
  QTreeWidget& list = frmConfigureFavoriteStationsTestAccess(dialog).List();
  // B is the middle row. Deleting it selects C, which moves into its place; deleting C, now last,
  // selects A.
  list.setCurrentItem(list.topLevelItem(1));
  dialog.DeleteFavorite();
  EXPECT_EQ(Rows(list), (QStringList{"A|128|3", "C|56|1"}));
  EXPECT_EQ(SelectedText(list), "C");
  EXPECT_TRUE(dialog.g_bChangesMade);
  dialog.DeleteFavorite();
  EXPECT_EQ(SelectedText(list), "A");
  dialog.DeleteFavorite();
  EXPECT_EQ(list.topLevelItemCount(), 0);
  const OptionLists& lists = SharedOptionLists();
  // With every row gone, each shared list keeps just its placeholder at index 0.
  EXPECT_EQ(lists.g_strFavoriteStationNames, QStringList{""});
  EXPECT_EQ(lists.g_lFavoriteBitrates, QList<qint32>{0});
  EXPECT_EQ(lists.g_nFavoritePresets, QList<qint16>{0});
  // A further delete with no rows left changes nothing.
  dialog.DeleteFavorite();  // nothing left: nothing happens
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(FavoritesDialogTest, APresetMovesFromTheFavouriteThatHeldIt) {
  frmConfigureFavoriteStations dialog(nullptr);
  QTreeWidget& list = frmConfigureFavoriteStationsTestAccess(dialog).List();
  list.setCurrentItem(list.topLevelItem(1));
  // A held preset 3. Giving it to B resets A to kNoPreset, so the shared presets read
  // {placeholder, A, B, C} = {0, kNoPreset, 3, 1}.
  dialog.SetPreset(3);
  EXPECT_EQ(Rows(list), (QStringList{"A|128| ", "B|64|3", "C|56|1"}));
  EXPECT_EQ(SharedOptionLists().g_nFavoritePresets, (QList<qint16>{0, kNoPreset, 3, 1}));
  EXPECT_TRUE(dialog.g_bChangesMade);

  // The preset it already holds: nothing moves, but it counts as a change.
  frmConfigureFavoriteStations again(nullptr);
  QTreeWidget& againList = frmConfigureFavoriteStationsTestAccess(again).List();
  againList.setCurrentItem(againList.topLevelItem(1));
  again.SetPreset(3);
  EXPECT_EQ(Rows(againList), (QStringList{"A|128| ", "B|64|3", "C|56|1"}));
  EXPECT_TRUE(again.g_bChangesMade);
}

TEST_F(FavoritesDialogTest, WithoutFavouritesNothingChanges) {
  SharedOptionLists().Erase();
  frmConfigureFavoriteStations dialog(nullptr);
  // With no rows, neither call touches the lists or the changes flag.
  dialog.SetPreset(2);
  dialog.DeleteFavorite();
  EXPECT_FALSE(dialog.g_bChangesMade);
  EXPECT_EQ(SharedOptionLists().g_nFavoritePresets, QList<qint16>{0});
}

class RestrictionsDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    OptionLists& lists = SharedOptionLists();
    lists.Erase();
    // Type 1 appears in the combo as "Record the following artists", at index 1.
    lists.g_nRestrictionType = 1;
    lists.g_strRestrictionArtists = {"", "Abba", "Queen"};
  }

  // Adds through the name dialog, answering it with `name` and OK (or Cancel for a null name).
  static void Add(frmConfigureRestrictions& dialog, const QString& name) {
    // Queued before AddArtist, so it runs inside the name dialog's exec(). A null name stands for
    // Cancel; text is typed first to show that typed text is dropped on cancel.
    WhenModalOpens([name](QDialog& ask) {
      auto& addArtist = dynamic_cast<frmAddArtist&>(ask);
      addArtist.txtArtist->setText(name.isNull() ? "typed, then cancelled" : name);
      if (name.isNull())
        addArtist.reject();
      else
        addArtist.accept();
    });
    dialog.AddArtist();
  }
};

TEST_F(RestrictionsDialogTest, AddingRefusesANameListedInAnotherLetterCase) {
  frmConfigureRestrictions dialog(nullptr);
  frmConfigureRestrictionsTestAccess form(dialog);
  EXPECT_EQ(form.Type().currentText(), "Record the following artists");
  EXPECT_EQ(SelectedText(form.List()), "Abba");

  // "QUEEN" matches "Queen" when case is ignored, so nothing is added. The existing row is
  // selected instead and no change is counted.
  Add(dialog, "QUEEN");
  EXPECT_EQ(Rows(form.List()), (QStringList{"Abba", "Queen"}));
  EXPECT_EQ(SelectedText(form.List()), "Queen");
  EXPECT_FALSE(dialog.g_bChangesMade);

  Add(dialog, QString());  // cancelled
  // An empty name confirmed with OK adds nothing either.
  Add(dialog, "");
  EXPECT_FALSE(dialog.g_bChangesMade);

  // Names are taken as typed: blanks make another name.
  Add(dialog, " Abba ");
  Add(dialog, "   ");
  EXPECT_EQ(Rows(form.List()), (QStringList{"Abba", "Queen", " Abba ", "   "}));
  EXPECT_EQ(SelectedText(form.List()), "   ");
  EXPECT_EQ(SharedOptionLists().g_strRestrictionArtists, (QStringList{"", "Abba", "Queen", " Abba ", "   "}));
  EXPECT_TRUE(dialog.g_bChangesMade);
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(RestrictionsDialogTest, TypeChangesCountOnlyWhenTheTypeDiffers) {
  frmConfigureRestrictions dialog(nullptr);
  frmConfigureRestrictionsTestAccess form(dialog);
  // Index 1 is the loaded type, so choosing it again changes nothing; switching to 0 writes type 0
  // to the shared lists.
  form.Type().setCurrentIndex(1);
  EXPECT_FALSE(dialog.g_bChangesMade);
  form.Type().setCurrentIndex(0);
  EXPECT_TRUE(dialog.g_bChangesMade);
  EXPECT_EQ(SharedOptionLists().g_nRestrictionType, 0);
  // The names stay for later.
  EXPECT_EQ(SharedOptionLists().g_strRestrictionArtists.size(), 3);
}

TEST_F(RestrictionsDialogTest, DeletingSelectsTheNewLastRow) {
  frmConfigureRestrictions dialog(nullptr);
  QTreeWidget& list = frmConfigureRestrictionsTestAccess(dialog).List();
  list.setCurrentItem(list.topLevelItem(1));
  // Queen was the last row; after it is deleted, Abba becomes the last row and is selected.
  dialog.DeleteArtist();
  EXPECT_EQ(Rows(list), QStringList{"Abba"});
  EXPECT_EQ(SelectedText(list), "Abba");
  EXPECT_TRUE(dialog.g_bChangesMade);
  list.clearSelection();
  // No selection: nothing is deleted and the shared list keeps its placeholder and Abba.
  dialog.DeleteArtist();  // no row selected: nothing happens
  EXPECT_EQ(SharedOptionLists().g_strRestrictionArtists, (QStringList{"", "Abba"}));
}

TEST_F(RestrictionsDialogTest, ATypeTheListCannotShowStopsTheLoading) {
  // Type 7 has no combo entry. Loading stops with one error box and leaves the list empty.
  SharedOptionLists().g_nRestrictionType = 7;
  frmConfigureRestrictions dialog(nullptr);
  EXPECT_EQ(frmConfigureRestrictionsTestAccess(dialog).List().topLevelItemCount(), 0);
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].text.startsWith("An unexpected error occurred: "));
}

}  // namespace
}  // namespace player
