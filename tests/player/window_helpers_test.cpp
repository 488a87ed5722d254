/*
 * Checks three helpers from the player's window code: ArrayUpperBound over vectors, string lists
 * and variants, GetTopOwnerWindow walking up a chain of owned windows, and BrowseForFolder driven
 * through its modal folder chooser. The chooser tests queue their action before the blocking call,
 * so that action runs while the chooser is open and ends it with a reject or an accept.
 */
#include "player/window_helpers.h"

#include "tests/player/test_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

using namespace player;

namespace {

class WindowHelpersTest : public ::testing::Test {
 protected:
  // Called before every test, ahead of any widget or dialog the test builds.
  void SetUp() override { TestApp(); }
};

// The result is the size less one: an empty list gives -1, a single blank slot gives 0, three
// slots give 2; an empty variant or one holding a plain string also gives -1.
TEST_F(WindowHelpersTest, ArrayUpperBound) {
  EXPECT_EQ(ArrayUpperBound(std::vector<QString>{}), -1);        // never filled
  EXPECT_EQ(ArrayUpperBound(std::vector<QString>{""}), 0);       // 0 to 0: an empty one-based list
  EXPECT_EQ(ArrayUpperBound(QStringList{"", "Jazz", "Rock"}), 2);
  EXPECT_EQ(ArrayUpperBound(QVariant()), -1);
  EXPECT_EQ(ArrayUpperBound(QVariant(QString("not a list"))), -1);
  EXPECT_EQ(ArrayUpperBound(QVariant(QVariantList{QString(), 128})), 1);
  EXPECT_EQ(ArrayUpperBound(QVariant(QStringList{""})), 0);
}

// Each window's owner is its parent window, so middle, dialog and the plain child inside dialog
// all lead up to top, top itself has no owner and gives null, and a null argument throws
// ProgramError.
TEST_F(WindowHelpersTest, TopOwnerIsTheLastWindowOfTheOwnerChain) {
  QWidget top;
  QWidget middle(&top, Qt::Window);
  QWidget dialog(&middle, Qt::Window);
  QWidget* child = new QWidget(&dialog);
  EXPECT_EQ(GetTopOwnerWindow(&top), nullptr);
  EXPECT_EQ(GetTopOwnerWindow(&middle), &top);
  EXPECT_EQ(GetTopOwnerWindow(&dialog), &top);
  EXPECT_EQ(GetTopOwnerWindow(child), &top);  // a control stands for its window
  EXPECT_THROW(GetTopOwnerWindow(nullptr), ProgramError);
}

// Runs `act` on the folder chooser once it is open.
void WhenChooserOpens(std::function<void(QFileDialog&)> act) {
  // A zero-delay timer fires only once the event loop runs, which here is the chooser's own modal
  // loop, so activeModalWidget is the chooser; act is copied into the lambda because the caller's
  // copy goes out of scope first.
  QTimer::singleShot(0, [act] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    act(*chooser);
  });
}

// The start text is padded with spaces: the chooser must open on the trimmed folder, a cancel must
// hand back the padded text unchanged, and an accept must give the chosen folder.
TEST_F(WindowHelpersTest, FolderChooserOpensOnTheTrimmedFolderAndCancelKeepsTheText) {
  const QString base = QString::fromLocal8Bit(qgetenv("TOLVARINE_TEST_TMP")) + "/browse";
  QDir().mkpath(base + "/Music");
  const QString start = "  " + base + "  ";

  QString openedOn, caption, title;
  WhenChooserOpens([&](QFileDialog& chooser) {
    openedOn = chooser.directory().absolutePath();
    caption = chooser.windowTitle();
    title = chooser.labelText(QFileDialog::LookIn);
    chooser.reject();
  });
  EXPECT_EQ(BrowseForFolder(start), start);
  EXPECT_EQ(openedOn, QDir(base).absolutePath());
  EXPECT_EQ(caption, "Browse for Folder");
  EXPECT_EQ(title, "Select a folder...");

  WhenChooserOpens([&](QFileDialog& chooser) {
    chooser.selectFile(base + "/Music");
    static_cast<QDialog&>(chooser).accept();  // the chooser's own accept takes the selection
  });
  EXPECT_EQ(BrowseForFolder(start), base + "/Music");
}

}  // namespace
