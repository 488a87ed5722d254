// The pictures the start-up decodes ahead on a thread of its own: each is
// decoded once, whichever thread asks first, and is the same picture the
// window would have decoded itself; a picture that cannot be had fails every
// time it is asked for. The skin's picture boxes show what they showed, and
// the hand pointer is one cursor for every window.
#include "player/common/background_picture.h"
#include "player/skin.h"
#include "player/skin_picture.h"
#include "player/skin_picture_cache.h"
#include "player/window_helpers.h"
#include "tests/player/test_app.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImageReader>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace player {
namespace {

class StartupPicturesTest : public ::testing::Test {
 protected:
  // Each test first calls TestApp(), which the widget and cursor tests below rely on.
  void SetUp() override { TestApp(); }
};

// The first thread is held inside its decode until release is set. The second thread asks for the
// same name while that decode is under way and must wait for it rather than decode again. The 20
// ms pause gives it time to reach Get first. Afterwards decodes must still be 1.
TEST_F(StartupPicturesTest, TwoThreadsAskingAtOnceDecodeThePictureOnce) {
  PictureCache cache;
  std::atomic<int> decodes = 0;
  std::atomic<bool> release = false;
  const auto slowDecode = [&] {
    ++decodes;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    return picture;
  };
  QImage early;
  std::thread ahead([&] { early = cache.Get("bk.jpg", slowDecode); });
  while (decodes == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread window([&] {
    const QImage late = cache.Get("bk.jpg", slowDecode);
    EXPECT_EQ(late.pixel(0, 0), QColor(Qt::blue).rgb());
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release = true;
  ahead.join();
  window.join();
  EXPECT_EQ(decodes, 1);
  // A later Get returns the very same image data (equal cacheKey) and runs no decode.
  EXPECT_EQ(cache.Get("bk.jpg", slowDecode).cacheKey(), early.cacheKey());
  EXPECT_EQ(decodes, 1);
}

// Neither failure is remembered. Three asks run three decodes: a null image, a thrown error that
// reaches the caller, then a real picture.
TEST_F(StartupPicturesTest, APictureThatCouldNotBeDecodedIsTriedAgain) {
  PictureCache cache;
  int decodes = 0;
  EXPECT_TRUE(cache.Get("missing", [&] { ++decodes; return QImage(); }).isNull());
  EXPECT_THROW(cache.Get("missing", [&]() -> QImage { ++decodes; throw std::runtime_error("unreadable"); }),
               std::runtime_error);
  QImage found(2, 2, QImage::Format_RGB32);
  found.fill(Qt::red);
  EXPECT_FALSE(cache.Get("missing", [&] { ++decodes; return found; }).isNull());
  EXPECT_EQ(decodes, 3);
}

TEST_F(StartupPicturesTest, SkinPicturesDecodedAheadAreThoseOfTheirFiles) {
  // The skin is decoded ahead on a thread of its own. LoadSkinBitmap below must then hand out
  // those pictures.
  std::thread(DecodeMainWindowSkin).join();
  int compared = 0;
  for (QDirIterator files(":/skin", {"*.png"}, QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
    const QString path = files.next();
    // Drops the ":/skin/" prefix and the four-character ".png", so ":/skin/buttons/x.png" becomes
    // "buttons/x".
    const QString name = path.mid(QString(":/skin/").size()).chopped(4);
    const QImage expected(path);
    const QImage loaded = LoadSkinBitmap(name);
    ASSERT_FALSE(loaded.isNull()) << name.toStdString();
    // Both sides are converted to ARGB32 so that pictures stored in different formats still
    // compare pixel by pixel.
    EXPECT_EQ(loaded.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32))
        << name.toStdString();
    ++compared;
  }
  // Guards against the loop passing by finding no files at all.
  EXPECT_GT(compared, 100);
  // An unknown name gives a null image; it does not throw.
  EXPECT_TRUE(LoadSkinBitmap("buttons/no_such_picture").isNull());

  // The main icon must hold exactly the seven square sizes, from 16 to 256.
  const QIcon icon = LoadSkinIcon("icons/MAIN");
  const QList<QSize> sizes = icon.availableSizes();
  for (int side : {16, 24, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
  EXPECT_EQ(sizes.size(), 7);
}

TEST_F(StartupPicturesTest, TheBackgroundDecodedAheadIsThatOfItsFileAndAMissingOneFailsEveryTime) {
  std::thread([] { DecodeResourcePicture(); }).join();
  // The reference is read straight from the build tree named by TOLVARINE_BINARY_DIR.
  const QImage expected(QString::fromUtf8(qgetenv("TOLVARINE_BINARY_DIR")) + "/tests/player/startup/Resources/bk.jpg");
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(LoadResourcePicture(QString()).toImage().convertToFormat(QImage::Format_RGB32),
            expected.convertToFormat(QImage::Format_RGB32));

  std::thread([] { DecodeResourcePicture("missing.jpg"); }).join();
  // Decoding ahead does not turn a missing file into a stored result: both asks throw
  // ProgramError.
  for (int attempt = 0; attempt < 2; ++attempt) EXPECT_THROW(LoadResourcePicture("missing.jpg"), ProgramError);
}

TEST_F(StartupPicturesTest, APictureBoxShowsItsPictureOnItsBackColour) {
  const QColor back(Qt::red);
  QImage opaque(6, 4, QImage::Format_RGB32);
  opaque.fill(Qt::blue);
  QImage seeThrough(6, 4, QImage::Format_ARGB32);
  seeThrough.fill(Qt::blue);
  seeThrough.setPixel(2, 1, qRgba(0, 0, 0, 0));

  struct Case {
    const char* what;
    QImage picture;
    QSize box;
    QPoint point;
    QColor shown;
  };
  // The cases are traced on a red back colour. A 6×4 blue picture in an 8×5 box covers (5,3) but
  // not (7,4), so the picture sits at the top-left corner. In a 3×2 box it is cut off, and (2,1)
  // is still blue. The transparent pixel at (2,1) shows red.
  const Case cases[] = {
      {"an opaque picture of the box's size", opaque, {6, 4}, {5, 3}, Qt::blue},
      {"a picture with a transparent pixel", seeThrough, {6, 4}, {2, 1}, back},
      {"beside a picture smaller than the box", opaque, {8, 5}, {7, 4}, back},
      {"inside a picture smaller than the box", opaque, {8, 5}, {5, 3}, Qt::blue},
      {"a picture larger than the box", opaque, {3, 2}, {2, 1}, Qt::blue},
  };
  for (const Case& c : cases) {
    SkinPicture box;
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, back);
    box.setPalette(palette);
    box.setPicture(c.picture);
    box.resize(c.box);
    const QImage surface = box.surface();
    EXPECT_EQ(surface.size(), c.box) << c.what;
    // Whatever the picture's format, the surface is opaque RGB32 at the box's size.
    EXPECT_EQ(surface.format(), QImage::Format_RGB32) << c.what;
    EXPECT_EQ(surface.pixelColor(c.point), c.shown) << c.what;
  }
}

TEST_F(StartupPicturesTest, TheHandPointerIsOneCursorForEveryWindow) {
  const QCursor first = HandCursor();
  const QCursor second = HandCursor();
  EXPECT_EQ(first.shape(), Qt::BitmapCursor);
  // Both calls share one pixmap (equal cacheKey), so every window gets the same cursor, with its
  // hot spot at (12,2).
  EXPECT_EQ(first.pixmap().cacheKey(), second.pixmap().cacheKey());
  EXPECT_EQ(second.hotSpot(), QPoint(12, 2));
}

}  // namespace
}  // namespace player
