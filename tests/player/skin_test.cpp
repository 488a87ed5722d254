/*
 * Checks how a skin bitmap becomes a window shape: SkinRuns cuts each row of a picture into
 * horizontal one-pixel-high rectangles of pixels that are not the key colour, and CreateSkinRegion
 * joins them into a QRegion. ApplySkin loads a named bitmap into a SkinPicture and sets that
 * region as the mask of the form, or of the picture box when no form is given. The remaining tests
 * check the named layout rectangles, the icons, and the hand cursor that go with the skin.
 */
#include "player/skin.h"
#include "player/skin_layout.h"
#include "player/skin_picture.h"
#include "player/window_helpers.h"

#include "tests/player/test_app.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <QWidget>

using namespace player;

namespace {

// The key colour: only pixels of exactly this value are left out of the runs and the region.
const QColor kRed(255, 0, 0);

// Format_RGB32 has no alpha, so every pixel holds exactly `colour` and the comparisons below are
// exact.
QImage Filled(QSize size, const QColor& colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Each test first calls TestApp, which the widget, icon and cursor checks below rely on.
class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
};

// A 10x10 blue square at (10,10) gives one run per row, QRect(10, row, 10, 1) for rows 10 to 19,
// so the region covers x 10..19 and y 10..19; (9,10) and (20,19) are the first pixels just outside
// it.
TEST_F(SkinTest, BlueSquareMakesOneRunPerRowAndTheRegionHoldsExactlyIt) {
  QImage picture = Filled({40, 30}, kRed);
  QPainter(&picture).fillRect(QRect(10, 10, 10, 10), Qt::blue);

  const QVector<QRect> runs = SkinRuns(picture);
  ASSERT_EQ(runs.size(), 10);
  for (int row = 0; row < 10; ++row) EXPECT_EQ(runs[row], QRect(10, 10 + row, 10, 1));

  const QRegion region = CreateSkinRegion(picture);
  EXPECT_FALSE(region.contains(QPoint(9, 10)));
  EXPECT_TRUE(region.contains(QPoint(10, 10)));
  EXPECT_TRUE(region.contains(QPoint(19, 19)));
  EXPECT_FALSE(region.contains(QPoint(20, 19)));
  EXPECT_EQ(region.boundingRect(), QRect(10, 10, 10, 10));
}

// Row 1 is green from x=5 to the right edge, and row 2 is green from x=0; the run on row 1 ends at
// x=7 and is not joined to the green at the start of row 2.
TEST_F(SkinTest, RunsCloseAtTheRightEdgeAndNeverContinueIntoTheNextRow) {
  QImage picture = Filled({8, 3}, kRed);
  for (int x = 5; x < 8; ++x) picture.setPixelColor(x, 1, Qt::green);
  for (int x = 0; x < 3; ++x) picture.setPixelColor(x, 2, Qt::green);
  EXPECT_EQ(SkinRuns(picture), (QVector<QRect>{QRect(5, 1, 3, 1), QRect(0, 2, 3, 1)}));
}

// A change of one unit in a single channel already makes a pixel part of the region.
TEST_F(SkinTest, KeyColourIsComparedExactly) {
  struct Case {
    const char* what;
    QColor other;
    bool opaque;
  };
  const Case cases[] = {
      {"the key colour itself", kRed, false},
      {"last bit of blue differs", QColor(255, 0, 1), true},
      {"last bit of red differs", QColor(254, 0, 0), true},
  };
  for (const Case& c : cases) {
    QImage picture = Filled({4, 4}, kRed);
    picture.setPixelColor(2, 2, c.other);
    EXPECT_EQ(CreateSkinRegion(picture).contains(QPoint(2, 2)), c.opaque) << c.what;
  }
  // A picture entirely of the key colour has no region at all.
  EXPECT_TRUE(CreateSkinRegion(Filled({16, 16}, kRed)).isEmpty());
}

// rfind(prefix, 0) == 0 checks that the message starts with the prefix.
TEST_F(SkinTest, APictureWithoutSurfaceRaisesTheProgramError) {
  SkinPicture emptyBox;
  emptyBox.resize(0, 0);
  for (const QImage& picture : {QImage(), emptyBox.surface()}) {
    try {
      CreateSkinRegion(picture);
      FAIL() << "no error raised";
    } catch (const ProgramError& error) {
      EXPECT_EQ(error.number(), kObjectErrorBase + 1001);
      EXPECT_EQ(std::string(error.what()).rfind(kUnexpectedErrorPrefix, 0), 0u) << error.what();
    }
  }
}

// With a form, the form gets the mask and the picture box is only resized to the bitmap (491x300),
// so the box keeps no mask of its own.
TEST_F(SkinTest, ApplySkinCutsTheFormOrTheBoxToTheBitmapOutline) {
  QWidget form;
  SkinPicture mainSkin(&form);
  ApplySkin(mainSkin, "MAIN", &form);
  EXPECT_EQ(mainSkin.size(), QSize(491, 300));
  const QRegion formShape = form.mask();
  EXPECT_EQ(formShape, CreateSkinRegion(LoadSkinBitmap("MAIN")));
  EXPECT_FALSE(formShape.contains(QPoint(0, 0)));
  EXPECT_FALSE(formShape.contains(QPoint(0, 150)));
  EXPECT_TRUE(formShape.contains(QPoint(245, 150)));
  EXPECT_TRUE(mainSkin.mask().isEmpty());

  // Without a form the picture box itself takes the outline.
  SkinPicture face(&form);
  // The box's mask is in its own coordinates, so (132,90) lies near the middle of the 264x183
  // face.
  face.move(SkinLayoutRect("picFace").topLeft());
  ApplySkin(face, "FACE");
  EXPECT_EQ(face.size(), QSize(264, 183));
  EXPECT_FALSE(face.mask().contains(QPoint(0, 90)));
  EXPECT_TRUE(face.mask().contains(QPoint(132, 90)));

  // A missing bitmap fails and the window keeps the shape it had.
  EXPECT_THROW(ApplySkin(mainSkin, "NO_SUCH_SKIN", &form), ProgramError);
  EXPECT_EQ(form.mask(), formShape);
}

// The centre of each listed control must fall on an opaque pixel of MAIN; a name that is not in
// the layout gives a null rectangle.
TEST_F(SkinTest, LayoutPlacesTheFaceAndEveryButtonOnTheSkin) {
  EXPECT_EQ(SkinLayoutRect("picFace"), QRect(113, 40, 264, 183));
  const QRegion body = CreateSkinRegion(LoadSkinBitmap("MAIN"));
  for (const char* name : {"pbPower", "pbClose", "pbVolLevel9", "pbNote", "lblStation"}) {
    const QRect place = SkinLayoutRect(name);
    ASSERT_FALSE(place.isNull()) << name;
    EXPECT_TRUE(body.contains(place.center())) << name;
  }
  EXPECT_TRUE(SkinLayoutRect("pbNoSuchButton").isNull());
}

TEST_F(SkinTest, IconsCarryEverySizeDrawnForThem) {
  QList<QSize> sizes = LoadSkinIcon("icons/MAIN").availableSizes();
  // availableSizes() gives no fixed order, so the sizes are sorted by width before they are
  // compared.
  std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128},
                                                    {256, 256}}));
  for (const char* tray : {"tray/noflash", "tray/flash1", "tray/flash2"}) {
    EXPECT_EQ(LoadSkinIcon(tray).availableSizes().size(), 3) << tray;
  }
  EXPECT_TRUE(LoadSkinIcon("icons/NONE").isNull());
}

TEST_F(SkinTest, HandCursorHasItsHotSpotOnTheFingerTip) {
  const QCursor hand = HandCursor();
  // The hot spot lies inside the 32x32 pixmap, at the fingertip rather than the default corner.
  EXPECT_EQ(hand.hotSpot(), QPoint(12, 2));
  EXPECT_EQ(hand.pixmap().size(), QSize(32, 32));
}

}  // namespace
