// On a real X server (Xvfb, started and stopped here): a top-level window cut
// to the "MAIN" skin, with the face panel and every image button in place,
// shows the skin where the bitmaps are opaque and the desktop where they are
// key colour. The screenshot is kept in the build folder.
#include "player/controls/image_button.h"
#include "player/skin.h"
#include "player/skin_layout.h"
#include "player/skin_picture.h"
#include "tests/player/support/screenshot_folder.h"
#include "tests/player/support/xvfb_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTest>

using namespace player;

namespace {

TEST(MainSkinOnScreen, ShapedWindowShowsTheSkinAndLetsTheDesktopThroughItsKeyColour) {
  XvfbSession x;
  ASSERT_TRUE(x.Start("800x600x24", {"-br"})) << "Xvfb did not start";  // black desktop
  int argc = 1;
  char name[] = "main_skin_screen_test";
  char* argv[] = {name, nullptr};
  {
    QApplication app(argc, argv);
    QWidget form(nullptr, Qt::FramelessWindowHint);
    SkinPicture mainSkin(&form);
    SkinPicture face(&form);
    ApplySkin(mainSkin, "MAIN", &form);
    face.move(SkinLayoutRect("picFace").topLeft());
    ApplySkin(face, "FACE");
    form.resize(mainSkin.size());
    for (const QString& buttonName : SkinLayoutButtons()) {
      auto* button = new ImageButton(&form);
      button->setGeometry(SkinLayoutRect(buttonName));
      PropertyBag design;
      for (const char* look : {"Up", "Down", "Disabled", "Checked"}) {
        design.WriteProperty(QString("Image") + look,
                             LoadSkinBitmap(QString("buttons/%1_%2").arg(buttonName, QString(look).toLower())));
      }
      design.WriteProperty("Style", buttonName == "pbPower" ? ImageButton::kStyleToggle : ImageButton::kStylePush);
      design.WriteProperty("Checked", true);
      button->ReadProperties(design);
    }
    const QPoint origin(60, 50);
    form.move(origin);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QImage skin = LoadSkinBitmap("MAIN");
    const QPoint glass(245, 150);  // on the face panel
    const QPoint body(20, 110);    // on the body, beside the buttons' column
    const QRect power = SkinLayoutRect("pbPower");
    const QImage powerOn = LoadSkinBitmap("buttons/pbPower_checked");
    QImage shot;
    QElapsedTimer waited;
    waited.start();
    // Wait until the server has drawn the window (the limit only guards a hang).
    do {
      QTest::qWait(20);
      shot = app.primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    } while (shot.pixel(origin + glass) != skin.pixel(glass) && waited.elapsed() < 10000);

    EXPECT_TRUE(shot.copy(QRect(origin - QPoint(10, 10), skin.size() + QSize(20, 20)))
                    .save(ScreenshotFolder() + "main_skin.png"));

    EXPECT_EQ(shot.pixel(origin + glass), skin.pixel(glass));
    EXPECT_EQ(shot.pixel(origin + body), skin.pixel(body));
    const QPoint powerCentre(power.width() / 2, power.height() / 2);
    EXPECT_EQ(shot.pixel(origin + power.topLeft() + powerCentre), powerOn.pixel(powerCentre));
    // The key-coloured corners and side columns are the black desktop, never red.
    for (const QPoint& outside : {QPoint(0, 0), QPoint(490, 0), QPoint(0, 150), QPoint(490, 299)}) {
      EXPECT_EQ(shot.pixel(origin + outside), qRgb(0, 0, 0)) << outside.x() << "," << outside.y();
    }
  }
}

}  // namespace
