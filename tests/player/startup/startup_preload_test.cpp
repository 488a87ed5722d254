// The start-up's work ahead of the windows: the engine's library is loaded
// before the main window asks for it when the check lets the main window
// open, and only then; the check's answer, or its failure, reaches the
// start-up check as from the check itself; and an engine that is not
// registered still ends the launch with the way to register it.
#include "engine/application/application_interface.h"
#include "platform/com/registry.h"
#include "player/startup/frmSetupVerification.h"
#include "player/startup/startup_preload.h"
#include "tests/player/support/main_window_fixture.h"

#include <dlfcn.h>

#include <QFile>

#include <stdexcept>

namespace player {
namespace {

const mediaplayer::PlaybackSupport kPlayable{"9,1,22,0", {}};
const mediaplayer::PlaybackSupport kNotPlayable{"8,1,22,0", {"a WMA decoder (package gstreamer1.0-libav)"}};

class StartupPreloadTest : public MainWindowFixture {
 protected:
  // A copy of the registered (fake) engine library at a path of its own,
  // registered as the engine's server: a library this process has not
  // loaded yet.
  std::string RegisterFreshEngineCopy(const QString& name) {
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&fake_engine::Register), &info), 0);
    const QString copy = DataHome() + "/" + name;
    EXPECT_TRUE(QFile::copy(QString::fromLocal8Bit(info.dli_fname), copy));
    EXPECT_TRUE(com::Registry().SetValue(std::string("CLSID\\") + tolvarine_stream::kClassId + "\\InprocServer32", "",
                                         copy.toStdString()));
    return copy.toStdString();
  }

  static bool Loaded(const std::string& library) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }
};

TEST_F(StartupPreloadTest, TheEngineLibraryIsLoadedAheadOnlyWhenTheMainWindowWillOpen) {
  struct Case {
    const char* what;
    const char* library;
    mediaplayer::PlaybackSupport support;
    bool applicationStarts;
    bool engineLoaded;
  };
  const Case cases[] = {
      {"playback works", "playing.so", kPlayable, true, true},
      {"the notice will show", "notice.so", kNotPlayable, true, false},
      {"the program ends before its application object", "ended.so", kPlayable, false, false},
  };
  for (const Case& c : cases) {
    const std::string engine = RegisterFreshEngineCopy(c.library);
    {
      StartupPreload preload([&c] { return c.support; });
      if (c.applicationStarts) {
        const StartupPreload::ApplicationWork work = preload.ApplicationStarted();
      }
      EXPECT_EQ(preload.CheckPlayback().versionText, c.support.versionText) << c.what;
    }
    EXPECT_EQ(Loaded(engine), c.engineLoaded) << c.what;
  }
}

TEST_F(StartupPreloadTest, AFailingCheckReachesTheStartUpCheckAsItself) {
  const std::string engine = RegisterFreshEngineCopy("failed-check.so");
  {
    StartupPreload preload([]() -> mediaplayer::PlaybackSupport { throw std::runtime_error("no media framework"); });
    const StartupPreload::ApplicationWork work = preload.ApplicationStarted();
    try {
      preload.CheckPlayback();
      ADD_FAILURE() << "the check's failure was lost";
    } catch (const std::runtime_error& failure) {
      EXPECT_STREQ(failure.what(), "no media framework");
    }
  }
  EXPECT_FALSE(Loaded(engine));
}

TEST_F(StartupPreloadTest, AnUnregisteredEngineStillEndsTheLaunchWithAWayToRegisterIt) {
  ASSERT_TRUE(fake_engine::Unregister());
  StartupPreload preload([] { return kPlayable; });
  const StartupPreload::ApplicationWork work = preload.ApplicationStarted();
  auto* check = new frmSetupVerification([&preload] { return preload.CheckPlayback(); });
  EXPECT_ANY_THROW(check->Form_Load(QString()));
  ASSERT_EQ(Messages().size(), 1);
  const QString text = Messages()[0];
  EXPECT_TRUE(text.startsWith("An unexpected error occurred while launching Tolvarine: ")) << text.toStdString();
  EXPECT_TRUE(text.contains("regsvr")) << text.toStdString();
  EXPECT_EQ(check->MainWindow(), nullptr);
}

}  // namespace
}  // namespace player
