// The loaded main window with a small catalog, favourites and a recent
// station, and the station menus opened through its Station button.
//
// Category entries: 1 search, 2 favourites, 3 recent, 4 "Jazz", 5 "Rock",
// 6 "[Live] Mix" (a genre whose name starts with a marker character).
#pragma once

#include "player/menus/class_menu.h"
#include "player/menus/frmMnuCategory.h"
#include "player/menus/frmMnuStation.h"
#include "player/menus/frmMnuSubCategory.h"
#include "store/options/class_options.h"
#include "tests/player/menus/menu_test_support.h"
#include "tests/player/support/main_window_fixture.h"

#include <string>

namespace player {

class MenuWindowsFixture : public MainWindowFixture {
 protected:
  static constexpr int kSearchEntry = 1;
  static constexpr int kFavoritesEntry = 2;
  static constexpr int kRecentEntry = 3;
  static constexpr int kJazzEntry = 4;
  static constexpr int kRockEntry = 5;
  static constexpr int kLiveMixEntry = 6;

  void SetUp() override {
    MainWindowFixture::SetUp();
    auto store = OpenStore();
    WriteCatalog({
        {"Jazz", "Smooth", "Smooth Jazz", 64},
        {"Jazz", "Smooth", "Night Jazz", 24},
        {"Jazz", "Big Band", "Swing Hall", 128},
        {"Jazz", "Big Band", "Jazz FM", 128},
        {"Rock", "Classic", "Rock One", 128},
        {"Rock", "Classic", "O'Brien Radio", 96},
        {"Rock", "Quiet", "", 0},
        {"[Live] Mix", "Sets", "Live Set", 56},
    });
    store->SetFavoriteList({"", "Twin FM", "Twin FM"}, {0, 32, 128}, {0, 99, 99});
    store->AppendToRecentList("Rock One", 128);
    store->SetScreenPosition("0:0");  // the menus open from the screen's top-left corner
    store.reset();
    ASSERT_TRUE(LoadMainWindow());
    // Power-on tunes into the recent station; the tests start after it.
    ASSERT_TRUE(PumpUntil([] { return Called("RequestStationURL"); }));
    fake_engine::Clear();
  }

  // Opens the category menu as the Station button does.
  void OpenMenus() {
    Click("pbStation");
    ASSERT_TRUE(Main().Menus().m_frmMnuCategory);
    ASSERT_TRUE(WaitUntil([&] { return Category().isVisible(); }));
  }
  // Opens the sub-category menu of a category entry by a press on it.
  void OpenSubMenu(int entry) {
    PressItem(Category(), entry);
    ASSERT_TRUE(WaitUntil([&] { return SubCategory().isVisible(); }));
  }
  // Opens the three menus: Jazz, then Smooth.
  void OpenStationMenu() {
    OpenMenus();
    OpenSubMenu(kJazzEntry);
    PressItem(SubCategory(), 2);
    ASSERT_TRUE(WaitUntil([&] { return Station().isVisible(); }));
  }

  frmMnuCategory& Category() { return *Main().Menus().m_frmMnuCategory; }
  frmMnuSubCategory& SubCategory() { return *Main().Menus().m_frmMnuSubCategory; }
  frmMnuStation& Station() { return *Main().Menus().m_frmMnuStation; }
  bool NoMenuVisible() {
    for (QWidget* form : {static_cast<QWidget*>(Main().Menus().m_frmMnuCategory.data()),
                          static_cast<QWidget*>(Main().Menus().m_frmMnuSubCategory.data()),
                          static_cast<QWidget*>(Main().Menus().m_frmMnuStation.data())}) {
      if (form && form->isVisible()) return false;
    }
    return true;
  }

  static bool Called(const std::string& name) {
    for (const std::string& call : fake_engine::CallNames()) {
      if (call == name) return true;
    }
    return false;
  }
  // The station and bitrate of the last station request.
  static std::pair<std::string, std::int32_t> LastStationRequest() {
    std::pair<std::string, std::int32_t> request;
    for (const fake_engine::Entry& entry : fake_engine::Log()) {
      if (entry.name != "RequestStationURL" || entry.arguments.size() < 2) continue;
      request = {std::get<std::string>(entry.arguments[0]), std::get<std::int32_t>(entry.arguments[1])};
    }
    return request;
  }
};

}  // namespace player
