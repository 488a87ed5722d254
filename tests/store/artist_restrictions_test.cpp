/*
 * Checks that classOptions stores the artist restriction type and its artist list together and
 * reads them back in order. Read fills both outputs with stale values first, so a getter that
 * leaves them untouched shows up, then reduces the result to "type:entries".
 */
#include "store_fixture.h"

namespace {

class RestrictionsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    options = std::make_unique<classOptions>();
  }
  // The list is one-based: element 0 must come back as an empty string, and the stale -5 and
  // "stale" entries must all be replaced.
  QString Read() {
    qint16 type = -5;
    QStringList artists{"stale", "stale"};
    options->GetRestrictionArtists(type, artists);
    EXPECT_EQ(artists[0], "");
    return QString::number(type) + ':' + Entries(artists);
  }
  std::unique_ptr<classOptions> options;
};

}  // namespace

TEST_F(RestrictionsTest, TypeAndArtistsChangeTogetherInTheirOrder) {
  options->SetDefaults();
  EXPECT_EQ(Read(), "0:");
  // "  Bee  " reads back trimmed as "Bee", the second "Ant" is kept in its place rather than
  // dropped, and the apostrophes in a name survive the store.
  options->SetRestrictionArtists(1, {"", "  Bee  ", "Ant", "Guns 'n' Roses", "Ant"});
  EXPECT_EQ(Read(), "1:Bee,Ant,Guns 'n' Roses,Ant");
  options->SetRestrictionArtists(2, {""});
  EXPECT_EQ(Read(), "2:");
}

// Without SetDefaults there is no Options row to hold the type, so the type reads 0 while the list
// is still stored.
TEST_F(RestrictionsTest, WithoutAnOptionsRowOnlyTheListIsKept) {
  options->SetRestrictionArtists(2, {"", "Solo"});
  EXPECT_EQ(Read(), "0:Solo");
}

TEST_F(RestrictionsTest, AFailureKeepsTheOldList) {
  options->SetDefaults();
  options->SetRestrictionArtists(1, {"", "Kept"});
  // Renaming the column makes the next list write fail; the type must stay 1 and the old artist
  // row must stay, so the type and the list change together or not at all.
  Exec("ALTER TABLE RestrictionArtists RENAME COLUMN ArtistName TO Renamed");
  EXPECT_THROW(options->SetRestrictionArtists(2, {"", "New"}), StoreError);
  EXPECT_EQ(Table("SELECT ArtistRestrictionType FROM Options"), "1");
  EXPECT_EQ(Table("SELECT Renamed FROM RestrictionArtists"), "Kept");
}
