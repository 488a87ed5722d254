/*
 * Checks the skin art that LoadSkinBitmap returns. Skins and buttons must have their expected
 * sizes, use pure red as the key colour where the region is cut, and match the layout rectangles.
 * The cursor and menu arrows are checked pixel by pixel, then the icon and tray sizes, and the
 * backgrounds must lie beside the built program. When ART_GENERATOR is defined, the generator
 * redraws the art into a temporary folder, which must match the committed resources.
 */
#include "player/skin.h"
#include "player/skin_layout.h"

#include "tests/player/test_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdlib>

using namespace player;

namespace {

const QRgb kKey = qRgb(255, 0, 0);

// Forcing alpha to full compares colour alone: 0x00FF0000 becomes 0xFFFF0000, which equals
// qRgb(255, 0, 0).
bool IsKey(const QImage& image, int x, int y) { return (image.pixel(x, y) | 0xFF000000u) == kKey; }

QString FromEnv(const char* name) { return QString::fromLocal8Bit(std::getenv(name)); }

class ArtTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
};

TEST_F(ArtTest, SkinsAreKeyedRedWithKeyColouredSideColumns) {
  struct Skin {
    const char* name;
    QSize size;
  };
  // Each skin must have an exact size, with no alpha channel, because transparency comes only from
  // the red key.
  for (const Skin& skin : {Skin{"MAIN", {491, 300}}, Skin{"FACE", {264, 183}}}) {
    const QImage image = LoadSkinBitmap(skin.name);
    ASSERT_EQ(image.size(), skin.size) << skin.name;
    EXPECT_FALSE(image.hasAlphaChannel()) << skin.name;
    EXPECT_TRUE(IsKey(image, 0, 0)) << skin.name;
    for (int y = 0; y < image.height(); ++y) {
      // Both edge columns are key on every row, so the region built from the image never reaches
      // them.
      ASSERT_TRUE(IsKey(image, 0, y) && IsKey(image, image.width() - 1, y)) << skin.name << " row " << y;
    }
    // The centre is not keyed out, so the region covers it.
    EXPECT_TRUE(CreateSkinRegion(image).contains(QPoint(image.width() / 2, image.height() / 2))) << skin.name;
  }
}

TEST_F(ArtTest, EveryButtonHasFourKeyedPicturesOfItsPlace) {
  QStringList names = {"pbPower", "pbRecord", "pbMute", "pbVolUp", "pbVolDown", "pbStation", "pbOptions",
                       "pbCapture", "pbPreviousTrack", "pbGoBack", "pbLive", "pbNextTrack", "pbMinimize",
                       "pbClose", "pbNote"};
  // Adds pbVolLevel0 to pbVolLevel9, for 25 buttons in all.
  for (int i = 0; i < 10; ++i) names << QString("pbVolLevel%1").arg(i);
  for (const QString& name : names) {
    const QRect place = SkinLayoutRect(name);
    ASSERT_FALSE(place.isNull()) << name.toStdString();
    QVector<QImage> looks;
    for (const char* look : {"up", "down", "disabled", "checked"}) {
      const QImage picture = LoadSkinBitmap(QString("buttons/%1_%2").arg(name, look));
      // Each picture is exactly the size of the button's place in the layout.
      ASSERT_EQ(picture.size(), place.size()) << name.toStdString() << " " << look;
      EXPECT_TRUE(IsKey(picture, 0, 0)) << name.toStdString() << " " << look;
      EXPECT_FALSE(CreateSkinRegion(picture).isEmpty()) << name.toStdString() << " " << look;
      looks << picture;
    }
    // pbNote is the only button whose checked picture may equal its up picture.
    if (name != "pbNote") {
      EXPECT_NE(looks[0], looks[3]) << name.toStdString() << ": checked must differ from up";
    }
  }
}

TEST_F(ArtTest, CursorMenuArrowsAndIcons) {
  const QImage hand = LoadSkinBitmap("HAND");
  ASSERT_EQ(hand.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(hand.pixel(0, 0)), 0);
  EXPECT_EQ(hand.pixel(12, 2), qRgb(255, 255, 255));  // the finger tip under the hot spot
  EXPECT_EQ(hand.pixel(12, 1), qRgb(0, 0, 0));

  EXPECT_EQ(LoadSkinBitmap("menu/MENUBACKGROUND_SM").size(), QSize(344, 673));
  // The arrow is one pixel wide in rows 4 and 12, five in row 8, from column 1.
  const QImage normal = LoadSkinBitmap("menu/ARROW_NORMAL");
  const QImage hilight = LoadSkinBitmap("menu/ARROW_HILIGHT");
  ASSERT_EQ(normal.size(), QSize(10, 17));
  ASSERT_EQ(hilight.size(), QSize(10, 17));
  for (int row = 0; row < 17; ++row) {
    // Row 8 gives 5 - 0 = 5 (columns 1 to 5), rows 4 and 12 give 1 (column 1 only), and rows
    // outside 4..12 give 0, so no column qualifies.
    const int width = (row >= 4 && row <= 12) ? 5 - std::abs(row - 8) : 0;
    for (int column = 0; column < 10; ++column) {
      const bool inTriangle = column >= 1 && column <= width;
      // Outside the triangle, the normal arrow is fully transparent while the highlighted one is
      // opaque qRgb(128, 128, 255).
      EXPECT_EQ(normal.pixel(column, row), inTriangle ? qRgb(0, 0, 153) : qRgba(0, 0, 0, 0)) << column << "," << row;
      EXPECT_EQ(hilight.pixel(column, row), inTriangle ? qRgb(255, 255, 255) : qRgb(128, 128, 255));
    }
  }

  // Each main icon is as wide as its size in the name.
  for (int size : {16, 32, 48, 256}) EXPECT_EQ(LoadSkinBitmap(QString("icons/MAIN_%1").arg(size)).width(), size);
  const QImage steady = LoadSkinBitmap("tray/noflash_16");
  const QImage flash1 = LoadSkinBitmap("tray/flash1_16");
  const QImage flash2 = LoadSkinBitmap("tray/flash2_16");
  EXPECT_FALSE(steady.isNull() || flash1.isNull() || flash2.isNull());
  // The two flash frames differ from each other and from the steady icon.
  EXPECT_NE(flash1, flash2);
  EXPECT_NE(steady, flash1);
}

TEST_F(ArtTest, BackgroundsLieBesideTheBuiltProgram) {
  for (const char* name : {"bk.jpg", "bk_blur.jpg"}) {
    // An unreadable or missing file gives a null image of width 0, which fails both checks.
    const QImage background(FromEnv("TOLVARINE_BINARY_DIR") + "/Resources/" + name);
    EXPECT_GE(background.width(), 640) << name;
    EXPECT_GE(background.height(), 480) << name;
  }
}

#ifdef ART_GENERATOR
// Pictures are compared pixel by pixel within a few levels: photos carry the
// noise of their encoding, and the painter's antialiasing of curved edges
// differs by a level here and there between processors.
bool SamePicture(const QString& drawn, const QString& committed) {
  const QImage a = QImage(drawn).convertToFormat(QImage::Format_ARGB32);
  const QImage b = QImage(committed).convertToFormat(QImage::Format_ARGB32);
  // A null drawn picture, or sizes that differ, fails at once.
  if (a.isNull() || a.size() != b.size()) return false;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  // Passes when no channel of any pixel differs by more than 8 levels.
  return worst <= 8;
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  // An unreadable file reads as an empty array.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ArtTest, CommittedArtIsWhatTheGeneratorDraws) {
  const QString drawn = FromEnv("TOLVARINE_TEST_TMP") + "/art";
  // Clears the previous run so that only files drawn this time are compared.
  QDir(drawn).removeRecursively();
  // The generator gets the output folder as its only argument and must exit with 0.
  ASSERT_EQ(QProcess::execute(ART_GENERATOR, {drawn}), 0);
  const QString committed = FromEnv("TOLVARINE_SOURCE_DIR") + "/resources";
  int files = 0;
  // Walks every drawn file, in subfolders too, counting them as it goes.
  for (QDirIterator it(drawn, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++files) {
    const QString path = it.next();
    const QString relative = QDir(drawn).relativeFilePath(path);
    const QString original = committed + "/" + relative;
    // Pictures are compared within a tolerance; every other file must match byte for byte.
    if (relative.endsWith(".png") || relative.endsWith(".jpg")) {
      EXPECT_TRUE(SamePicture(path, original)) << relative.toStdString() << " differs: run tolvarine_art resources";
    } else {
      EXPECT_EQ(Contents(path), Contents(original)) << relative.toStdString();
    }
  }
  // A generator that draws nothing fails here.
  EXPECT_GT(files, 0);
}
#endif

}  // namespace
