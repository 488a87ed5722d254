// Dialogs and message boxes over the main window on a desktop of two screens
// side by side (Qt's offscreen platform, given two screens): each opens whole
// on the available area of the screen under its owner's middle, as near
// centred over its owner as that allows; a dialog the options open and a
// message box over the options too.
#include "player/common/message_box.h"
#include "player/dialogs/frmConfigureFavoriteStations.h"
#include "player/dialogs/frmOptions.h"
#include "player/main_window/main_window_link.h"
#include "tests/player/support/expected_place.h"
#include "tests/player/support/two_screens_fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace player {
namespace {

class DialogsTwoScreensTest : public TwoScreensFixture {};

// Shows a real message box over the owner and returns where its frame opened.
QRect MessageBoxOver(QWidget& owner) {
  QRect seen;
  SetMessageBoxScript(nullptr);
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      seen = box->frameGeometry();
      box->done(QMessageBox::Ok);
    }
  });
  ShowMessage(&owner, QStringLiteral("No station is currently playing.  Please select a station first."));
  return seen;
}

TEST_F(DialogsTwoScreensTest, DialogsAndMessagesOpenWholeOnTheScreenUnderTheirOwner) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  ASSERT_TRUE(LoadMainWindow());
  const QSize main = Main().size();
  struct Case {
    const char* where;
    QPoint mainAt;
    QRect area;
  };
  const Case cases[] = {
      {"low on the right screen", {1500, kRight.bottom() + 1 - main.height()}, kRight},
      {"in the right screen's corner", {kRight.right() + 1 - main.width(), kRight.bottom() + 1 - main.height()},
       kRight},
      {"across the border, its middle on the right", {900, 500}, kRight},
      {"low on the left screen", {300, kLeft.bottom() + 1 - main.height()}, kLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Main().move(c.mainAt);
    frmOptions options(MakeMainWindowLink(Main()), &Main());
    options.show();
    const QRect optionsFrame = options.frameGeometry();
    EXPECT_EQ(optionsFrame.topLeft(), CentredWithin(Main().frameGeometry(), optionsFrame.size(), c.area));

    frmConfigureFavoriteStations favorites(&options);
    favorites.show();
    const QRect favoritesFrame = favorites.frameGeometry();
    EXPECT_EQ(favoritesFrame.topLeft(), CentredWithin(optionsFrame, favoritesFrame.size(), c.area));
    favorites.close();

    const QRect boxOverOptions = MessageBoxOver(options);
    ASSERT_FALSE(boxOverOptions.isNull()) << "no message box";
    EXPECT_EQ(boxOverOptions.topLeft(), CentredWithin(optionsFrame, boxOverOptions.size(), c.area));
    options.close();

    // Over the main window alone, whose frame the window manager draws none of.
    const QRect boxOverMain = MessageBoxOver(Main());
    ASSERT_FALSE(boxOverMain.isNull()) << "no message box";
    EXPECT_EQ(boxOverMain.topLeft(), CentredWithin(Main().frameGeometry(), boxOverMain.size(), c.area));
  }
}

}  // namespace
}  // namespace player
