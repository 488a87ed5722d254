// Ending the program from outside, with the recording engine: TERM, HUP and
// INT, and the desktop session's end (the toolkit's request to quit), take the
// close button's way: a start or stop under way ends first, the window unloads
// once, and only then does the program end. A close pressed while the options
// move the cache, when the window is held behind them, ends it too.
#include "player/common/message_box.h"
#include "player/common/program_ending.h"
#include "player/controls/image_button.h"
#include "player/startup/program_end.h"
#include "player/startup/termination_signals.h"
#include "tests/player/dialogs/options_test_access.h"
#include "tests/player/support/main_window_fixture.h"

#include "store/options/class_options.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace player {
namespace {

using Names = std::vector<std::string>;

// A click on `control` of the top-level `window`, as the window system hands
// it over: once events run (the toolkit drops it while a modal dialog is up).
void ClickOnceEventsRun(QWidget& window, QWidget* control) {
  QMetaObject::invokeMethod(&window, [&window, control] {
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, control->mapTo(&window, control->rect().center()));
  }, Qt::QueuedConnection);
}

// In the options the next click opens: another cache folder, OK, and OK to
// "will be stopped", so that the files move before the click returns.
void ChooseCacheFolderOnceOptionsOpen(const QString& folder) {
  QTimer::singleShot(0, [folder] {
    auto* options = qobject_cast<frmOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(options, nullptr);
    frmOptionsTestAccess access(*options);
    access.CacheLocation().setText(folder);
    access.OK();
  });
}

class ProgramEndTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    InstallTerminationSignals();
  }
};

TEST_F(ProgramEndTest, EachWayOfEndingWaitsForTheStopThenUnloadsOnce) {
  struct Case {
    const char* name;
    std::function<void()> ask;
  };
  const Case cases[] = {
      {"TERM", [] { raise(SIGTERM); }},
      {"HUP", [] { raise(SIGHUP); }},
      {"INT", [] { raise(SIGINT); }},
      {"session end", [] {
         QEvent quit(QEvent::Quit);
         QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
       }},
  };
  OpenStore()->AppendToRecentList("Radio Lumen", 96);
  int left = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadMainWindow());
    ProgramEnd end;
    TerminationSignals endSignals;
    QObject::connect(&endSignals, &TerminationSignals::EndRequested, &end, &ProgramEnd::RequestEnd);
    end.SetMainWindow(&Main());
    int unloads = 0;
    int ended = 0;
    QObject::connect(&Main(), &frmMain::Unloading, &end, [&unloads] { ++unloads; });
    QObject::connect(&end, &ProgramEnd::Ended, [&ended] { ++ended; });
    left += 10;
    Main().move(left, 40);
    fake_engine::Clear();

    // Asked for in the stop of a station change, and again in the unload's stop.
    bool aliveAfterFirst = false;
    int asked = 0;
    fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
      if (call.name != "StopStream" || asked == 2) return;
      c.ask();
      Pump(30);
      if (++asked == 1) aliveAfterFirst = MainAlive() && Main().Session().HasStore();
    });
    Main().Session().ChooseStation("Station Two", 128);
    Main().mnuStation_MenuItemSelected();
    EXPECT_TRUE(aliveAfterFirst);
    ASSERT_TRUE(PumpUntil([&] { return !MainAlive() && ended > 0; }));
    fake_engine::SetCallHook(nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(end.MainWindowUnloaded());
    EXPECT_EQ(OpenStore()->ScreenPosition(), QStringLiteral("%1:600").arg(left * 15));
    const Names calls = fake_engine::CallNames();
    EXPECT_EQ(calls, (Names{"StopStream", "RequestStationURL", "StopStream"}));
  }
}

TEST_F(ProgramEndTest, AnEndAskedBeforeTheMainWindowExistsClosesItOnceItsStartHasEnded) {
  OpenStore()->AppendToRecentList("Radio Lumen", 96);
  ProgramEnd end;
  end.RequestEnd();
  int ended = 0;
  QObject::connect(&end, &ProgramEnd::Ended, [&ended] { ++ended; });
  // As the start-up check does: the window is handed over before it loads.
  auto* main = new frmMain;
  end.SetMainWindow(main);
  main->Form_Load(QString());
  EXPECT_EQ(ended, 0);
  ASSERT_TRUE(PumpUntil([&] { return end.MainWindowUnloaded() && ended == 1; }));
  EXPECT_EQ(fake_engine::CallNames().front(), "GetMenuInfo");
  EXPECT_EQ(fake_engine::CallNames().back(), "StopStream");
}

TEST_F(ProgramEndTest, ADialogLeftOpenClosesAsItsCancelWouldAndTheWindowFollows) {
  ASSERT_TRUE(LoadMainWindow());
  ProgramEnd end;
  TerminationSignals endSignals;
  QObject::connect(&endSignals, &TerminationSignals::EndRequested, &end, &ProgramEnd::RequestEnd);
  end.SetMainWindow(&Main());
  bool dialogShown = false;
  QTimer::singleShot(0, [&] {
    dialogShown = QApplication::activeModalWidget() != nullptr;
    raise(SIGTERM);
  });
  Click("pbOptions");  // returns when the options dialog has closed
  EXPECT_TRUE(dialogShown);
  ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  EXPECT_TRUE(end.MainWindowUnloaded());
}

TEST_F(ProgramEndTest, AQuestionOpenWhenTheEndComesIsAnsweredSoThatNothingStoredChanges) {
  struct Case {
    const char* name;
    // Changes the open options dialog; then OK is pressed when `question` is set.
    std::function<void(frmOptionsTestAccess&)> change;
    // What the box open when TERM comes says; null: only the dialog is open.
    const char* question;
    // OK is pressed in the turn that takes the end in, after it.
    bool okAfterTheEnd = false;
  };
  const QString missingFolder = DataHome() + QStringLiteral("/not yet made/");
  const QString otherCache = DataHome() + QStringLiteral("/other cache/");
  QDir().mkpath(otherCache);
  const Case cases[] = {
      {"options changed", [](frmOptionsTestAccess& o) { o.RecentCount().setCurrentIndex(3); }, nullptr},
      {"a folder to make", [&](frmOptionsTestAccess& o) { o.CacheLocation().setText(missingFolder); },
       "does not exist"},
      {"a move to start", [&](frmOptionsTestAccess& o) { o.CacheLocation().setText(otherCache); },
       "will be stopped"},
      {"a folder to make after the end", [&](frmOptionsTestAccess& o) { o.CacheLocation().setText(missingFolder); },
       nullptr, true},
  };
  OpenStore()->AppendToRecentList("Radio Lumen", 96);
  const qint32 recentCount = OpenStore()->NumHistoryStations();
  const QString cacheFolder = OpenStore()->WorkingDirectory();
  int left = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetProgramEndRequested(false);
    ASSERT_TRUE(LoadMainWindow());
    // Real boxes: the end must close the one that is open.
    SetMessageBoxScript(nullptr);
    ProgramEnd end;
    TerminationSignals endSignals;
    QObject::connect(&endSignals, &TerminationSignals::EndRequested, &end, &ProgramEnd::RequestEnd);
    end.SetMainWindow(&Main());
    left += 10;
    Main().move(left, 40);

    // Plays the user: changes the dialog, presses OK, and when the question
    // is up, the end comes. Every box shown is noted.
    QStringList shown;
    bool changed = false;
    bool signalled = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      QWidget* top = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(top); box && (shown.isEmpty() || shown.back() != box->text())) {
        shown.append(box->text());
      }
      if (signalled) return;
      if (auto* options = qobject_cast<frmOptions*>(top); options && !changed) {
        changed = true;
        frmOptionsTestAccess access(*options);
        c.change(access);
        if (c.okAfterTheEnd) {
          signalled = true;
          raise(SIGTERM);
          // The end closes the dialog as its Cancel would; the press of OK
          // that came with it still puts the folder question.
          EXPECT_TRUE(PumpUntil(ProgramEndRequested, 5000)) << "the end was not taken in";
          access.OK();
          return;
        }
        if (c.question) {
          QMetaObject::invokeMethod(options, [options] { frmOptionsTestAccess(*options).OK(); }, Qt::QueuedConnection);
          return;
        }
      }
      const bool questionUp = c.question && !shown.isEmpty() && shown.back().contains(QLatin1String(c.question));
      if (changed && (!c.question || questionUp)) {
        signalled = true;
        raise(SIGTERM);
      }
    });
    user.start(10);
    Click("pbOptions");  // returns when the options dialog has closed
    ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
    user.stop();

    EXPECT_TRUE(signalled);
    EXPECT_TRUE(end.MainWindowUnloaded());
    EXPECT_EQ(shown.size(), c.question ? 1 : 0) << shown.join(QLatin1Char('|')).toStdString();
    auto store = OpenStore();
    EXPECT_EQ(store->NumHistoryStations(), recentCount);
    EXPECT_EQ(store->WorkingDirectory().toStdString(), cacheFolder.toStdString());
    EXPECT_EQ(store->ScreenPosition(), QStringLiteral("%1:600").arg(left * 15));
    EXPECT_FALSE(QDir(missingFolder).exists());
  }
}

TEST_F(ProgramEndTest, AnEndOrACloseAskedWhileTheCacheMovesEndsTheProgramOnceTheMoveHasFinished) {
  struct Case {
    const char* name;
    // Asks as the settings reach the engine, right before the files are
    // copied (no events run until the copy has ended).
    std::function<void(frmMain&)> ask;
  };
  const Case cases[] = {
      {"TERM", [](frmMain&) {
         raise(SIGTERM);
         EXPECT_TRUE(PumpUntil(ProgramEndRequested, 5000)) << "the end was not taken in";
       }},
      // The window system hands the press over once events run again.
      {"the close button", [](frmMain& main) { ClickOnceEventsRun(main, main.findChild<QWidget*>("pbClose")); }},
  };
  OpenStore()->AppendToRecentList("Radio Lumen", 96);
  int left = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetProgramEndRequested(false);
    left += 10;
    const QString otherCache = DataHome() + QStringLiteral("/cache %1/").arg(left);
    QDir().mkpath(otherCache);
    ASSERT_TRUE(LoadMainWindow());
    ProgramEnd end;
    TerminationSignals endSignals;
    QObject::connect(&endSignals, &TerminationSignals::EndRequested, &end, &ProgramEnd::RequestEnd);
    end.SetMainWindow(&Main());
    Main().move(left, 40);

    // The settings reach the engine right before the move.
    std::size_t askedAt = 0;
    fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
      if (call.name != "SetWorkingDirectory" || askedAt) return;
      askedAt = fake_engine::CallNames().size();
      c.ask(Main());
    });
    ChooseCacheFolderOnceOptionsOpen(otherCache);
    Click("pbOptions");
    ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); })) << "the program runs on after the move";
    fake_engine::SetCallHook(nullptr);

    ASSERT_GT(askedAt, 0u);
    const Names calls = fake_engine::CallNames();
    const Names after(calls.begin() + static_cast<std::ptrdiff_t>(askedAt), calls.end());
    for (const char* start : {"RequestStationURL", "StartStream"}) {
      EXPECT_EQ(std::count(after.begin(), after.end(), start), 0) << start << " after the move";
    }
    auto store = OpenStore();
    EXPECT_EQ(store->WorkingDirectory().toStdString(), otherCache.toStdString());
    EXPECT_EQ(store->ScreenPosition(), QStringLiteral("%1:600").arg(left * 15));
  }
}

TEST_F(ProgramEndTest, AfterACacheMoveTheMainWindowTakesOnlyACloseAndOtherWindowsTheirPresses) {
  OpenStore()->AppendToRecentList("Radio Lumen", 96);
  const QString otherCache = DataHome() + QStringLiteral("/moved cache/");
  QDir().mkpath(otherCache);
  ASSERT_TRUE(LoadMainWindow());
  QPushButton otherWindow(QStringLiteral("Another window"));
  otherWindow.show();
  int otherWindowClicks = 0;
  QObject::connect(&otherWindow, &QPushButton::clicked, [&] { ++otherWindowClicks; });

  // Both presses reach the windows once events run again, after the copy.
  std::size_t askedAt = 0;
  fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
    if (call.name != "SetWorkingDirectory" || askedAt) return;
    askedAt = fake_engine::CallNames().size();
    ClickOnceEventsRun(Main(), Main().findChild<QWidget*>("pbMinimize"));
    ClickOnceEventsRun(otherWindow, &otherWindow);
  });
  ChooseCacheFolderOnceOptionsOpen(otherCache);
  Click("pbOptions");
  fake_engine::SetCallHook(nullptr);

  ASSERT_GT(askedAt, 0u);
  EXPECT_EQ(otherWindowClicks, 1) << "the other window did not get the press made during the move";
  EXPECT_TRUE(Main().isVisible() && !Main().isMinimized()) << "the main window took a press made during the move";
  EXPECT_TRUE(PumpUntil([&] {
    const Names calls = fake_engine::CallNames();
    return std::find(calls.begin() + static_cast<std::ptrdiff_t>(askedAt), calls.end(), "RequestStationURL") !=
           calls.end();
  })) << "the player stopped for the move was not switched on again";
  EXPECT_TRUE(MainAlive());
}

TEST(TerminationSignals, ASignalIgnoredAtStartStaysIgnored) {
  // In a child of its own: the handlers are the process's.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGHUP, SIG_IGN);
    InstallTerminationSignals();
    struct sigaction hup {}, term {};
    sigaction(SIGHUP, nullptr, &hup);
    sigaction(SIGTERM, nullptr, &term);
    raise(SIGHUP);
    _exit(hup.sa_handler == SIG_IGN && term.sa_handler != SIG_DFL ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ProgramEndTest, ALostDisplayKeepsThePlaceTheWindowWasMovedToAsACloseDoes) {
  struct Case {
    const char* name;
    // After the move; the window's state decides whether the move is kept.
    std::function<void(frmMain&)> then;
    bool moveKept;
  };
  const Case cases[] = {
      {"moved", [](frmMain&) {}, true},
      {"hidden in the notification area", [](frmMain& main) { main.hide(); }, true},
      {"minimised", [](frmMain& main) { main.showMinimized(); }, false},
  };
  const QString before = QStringLiteral("%1:%2").arg(300 * 15).arg(200 * 15);
  int left = 10;
  for (const Case& c : cases) {
    for (const bool displayLost : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (displayLost ? ", display lost" : ", closed"));
      OpenStore()->SetScreenPosition(before);
      ASSERT_TRUE(LoadMainWindow());
      left += 10;
      Main().move(left, 40);
      c.then(Main());
      if (displayLost) {
        ProgramEnd end;
        end.SetMainWindow(&Main());
        end.EndWithoutDisplay();
      } else {
        Main().close();
      }
      // Read before the window goes: it must not be its unload that stored it.
      const QString kept = c.moveKept ? QStringLiteral("%1:600").arg(left * 15) : before;
      EXPECT_EQ(OpenStore()->ScreenPosition().toStdString(), kept.toStdString());
      Main().close();
      ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
    }
  }
}

}  // namespace
}  // namespace player
