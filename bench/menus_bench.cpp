// The window work of the station menus, measured against the store calls
// that feed it, on the same catalog in the same run:
//   - opening the station menu of a sub-genre with 5,000 stations (the store
//     reads the stations; the menus fill, sort, size and show the list),
//   - the search dialog's result for a text that matches 20,000 of 200,000
//     stations (the store searches; the dialog fills and shows the rows).
// Prints min/median/max of (whole operation - store call) / store call; the
// goal is at most 1.5.
#include "bench/bench_measure.h"
#include "bench/bench_store_home.h"
#include "player/dialogs/frmSearch.h"
#include "player/main_window/frmMain.h"
#include "player/menus/class_menu.h"
#include "player/menus/frmMnuCategory.h"
#include "player/menus/frmMnuStation.h"
#include "player/menus/frmMnuSubCategory.h"
#include "player/menus/station_list_model.h"
#include "store/database/db_link.h"
#include "store/options/class_options.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 11;
constexpr int kMenuStations = 5000;
constexpr int kAllStations = 200000;
constexpr int kMatchingStations = 20000;
constexpr double kGoal = 1.5;

double Milliseconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Report(const std::string& what, const std::vector<double>& ratios, double storeMs, double wholeMs) {
  std::printf("%s: store %.1f ms, whole %.1f ms (medians)\n", what.c_str(), storeMs, wholeMs);
  bench::PrintRatios(what + ", window work", "the store call that feeds it", ratios, kGoal);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Genre "Big" with the sub-genre "Many" (5,000 stations) and the genre
// "Other" whose stations fill the catalog to 200,000; 20,000 of all the
// stations have "Zebra" in their names.
void FillCatalog() {
  DBLink db;
  db.ConnectSQLite(classOptions::DatabasePath());
  db.BeginTrans();
  db.ExecSQL("INSERT INTO Genres (GenreID, GenreName) VALUES (1, 'Big')");
  db.ExecSQL("INSERT INTO Genres (GenreID, GenreName) VALUES (2, 'Other')");
  db.ExecSQL("INSERT INTO SubGenres (SubGenreID, GenreID, SubGenreName) VALUES (1, 1, 'Many')");
  for (int s = 0; s < 50; ++s) {
    db.ExecSQL(QString("INSERT INTO SubGenres (SubGenreID, GenreID, SubGenreName) VALUES (%1, 2, 'Sub %1')").arg(s + 2));
  }
  const int bitrates[] = {24, 32, 56, 64, 128};
  for (int i = 0; i < kAllStations; ++i) {
    const int subGenre = i < kMenuStations ? 1 : 2 + i % 50;
    const QString word = i % (kAllStations / kMatchingStations) == 0 ? "Zebra" : "Radio";
    db.ExecSQL(QString("INSERT INTO Stations (SubGenreID, StationName, Bitrate) VALUES (%1, '%2 Station %3', %4)")
                   .arg(subGenre)
                   .arg(word)
                   .arg((i * 7919) % kAllStations)
                   .arg(bitrates[i % 5]));
  }
  db.CommitTrans();
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  bench::UseStoreHome(folder.path());
  QApplication app(argc, argv);
  using namespace player;

  try {
    {
      classOptions options;
      options.SetDefaults();
    }
    FillCatalog();

    frmMain main;
    main.Session().OpenStore();
    StationMenuChain& menus = main.Menus();
    menus.m_frmMnuCategory = new frmMnuCategory(menus);
    menus.m_frmMnuSubCategory = new frmMnuSubCategory(menus);
    menus.m_frmMnuStation = new frmMnuStation(menus);
    menus.mnuCategory = new classMenu(&main);
    menus.mnuSubCategory = new classMenu(&main);
    menus.mnuStation = new classMenu(&main);
    menus.mnuCategory->Init(*menus.m_frmMnuCategory);
    menus.mnuSubCategory->Init(*menus.m_frmMnuSubCategory, menus.mnuCategory);
    menus.mnuStation->Init(*menus.m_frmMnuStation, menus.mnuSubCategory);
    for (classMenu* menu : {menus.mnuCategory.data(), menus.mnuSubCategory.data(), menus.mnuStation.data()}) {
      menu->SetAnimation(classMenu::kAnimationNone);
      menu->SetSilent(true);
    }
    frmMnuSubCategory& subMenu = *menus.m_frmMnuSubCategory;
    subMenu.SetCategoryName("Big");
    subMenu.AddItem("Many");
    subMenu.ResizeForm();
    menus.mnuSubCategory->Show(10, 10);

    // The station menu: a press on the sub-genre opens it at once.
    std::vector<double> menuRatios, menuStore, menuWhole;
    for (int round = 0; round < kRounds; ++round) {
      QStringList names;
      QList<qint32> bitrates;
      const double store = Milliseconds([&] { main.Session().Store().GetStations("Big", "Many", names, bitrates); });
      const double whole = Milliseconds([&] {
        subMenu.SetItemIndex(1);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 30), QPointF(20, 30), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&subMenu, &press);
        QApplication::processEvents();
      });
      if (menus.m_frmMnuStation->Stations().RowCount() != kMenuStations) {
        std::fprintf(stderr, "the station menu lists %d stations\n", menus.m_frmMnuStation->Stations().RowCount());
        return 1;
      }
      menuStore.push_back(store);
      menuWhole.push_back(whole);
      menuRatios.push_back((whole - store) / store);
    }
    Report("station menu, 5,000 stations", menuRatios, Median(menuStore), Median(menuWhole));

    // The search dialog: a click on its Search button.
    frmSearch dialog(menus, &main);
    dialog.show();
    QApplication::processEvents();
    dialog.findChild<QLineEdit*>("txtSearch")->setText("Zebra");
    auto* search = dialog.findChild<QPushButton*>("pbSearch");
    std::vector<double> searchRatios, searchStore, searchWhole;
    for (int round = 0; round < kRounds; ++round) {
      RecordSet rows;
      const double store = Milliseconds([&] {
        classOptions options;
        options.SearchStations("Zebra", rows);
      });
      if (rows.UpperBound() != kMatchingStations) {
        std::fprintf(stderr, "the search found %d stations\n", rows.UpperBound());
        return 1;
      }
      const double whole = Milliseconds([&] {
        search->click();
        QApplication::processEvents();
      });
      searchStore.push_back(store);
      searchWhole.push_back(whole);
      searchRatios.push_back((whole - store) / store);
    }
    Report("search, 20,000 of 200,000", searchRatios, Median(searchStore), Median(searchWhole));
    main.Session().CloseStore();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "failed: %s\n", failure.what());
    return 1;
  }
  return 0;
}
