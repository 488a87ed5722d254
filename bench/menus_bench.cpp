// The station menus against a plain Qt list view showing the same rows, on
// the same catalog in the same run, each side timed by wall clock as a whole
// operation (the store call that reads the rows included) in alternated pairs:
//   - the station menu of a sub-genre with 5,000 stations, opened by a press on
//     the sub-genre (the store reads the stations; the menu fills, sorts,
//     sizes and shows its list), against a plain list as big as the menu's
//     opened anew with the same store call's rows;
//   - the search dialog's result for a text that matches 20,000 of 200,000
//     stations, after a click on its Search button (a store of its own
//     searches; the dialog fills and shows the rows), against a plain list as
//     big as the dialog's filled with the same search's rows.
#include "bench/bench_measure.h"
#include "bench/bench_store_home.h"
#include "bench/menus_plain_list.h"
#include "player/dialogs/frmSearch.h"
#include "player/main_window/frmMain.h"
#include "player/menus/class_menu.h"
#include "player/menus/frmMnuCategory.h"
#include "player/menus/frmMnuStation.h"
#include "player/menus/frmMnuSubCategory.h"
#include "player/menus/station_list_model.h"
#include "store/database/db_link.h"
#include "store/database/value_conversion.h"
#include "store/options/class_options.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPairs = 11;
constexpr int kMenuStations = 5000;
constexpr int kAllStations = 200000;
constexpr int kMatchingStations = 20000;
// The menus' own work (sorting, sizing, width estimates, the hot row) adds at
// most half as much again to what a plain list costs.
constexpr double kGoal = 1.5;

double Milliseconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `repeats` runs of an operation that gives its ms, or -1 when it went wrong:
// their mean, or -1.
double MeanOf(int repeats, const std::function<double()>& operation) {
  double total = 0;
  for (int i = 0; i < repeats; ++i) {
    const double ms = operation();
    if (ms < 0) return -1;
    total += ms;
  }
  return total / repeats;
}

// Alternated pairs of the two operations, each side's run the mean of
// `repeats` operations (so that a short operation is not all noise), the
// medians, and the result's lines; false when an operation went wrong.
// `storeMs` gathers the times of the plain list's store calls.
bool Compare(const std::string& what, const std::string& reference, const std::vector<double>& storeMs, int repeats,
             const std::function<double()>& ours, const std::function<double()>& plain) {
  ours();  // both once, so that neither pays for first use
  plain();
  const std::vector<bench::Pair> pairs = bench::AlternatedPairs(
      kPairs, [&] { return MeanOf(repeats, ours); }, [&] { return MeanOf(repeats, plain); });
  if (bench::AnyFailed(pairs)) return false;
  const bench::Pair medians = bench::Medians(pairs);
  std::printf("%s: ours %.1f ms, plain list %.1f ms, of which the store call %.1f ms (medians)\n", what.c_str(),
              medians.ours, medians.reference, bench::Median(storeMs));
  bench::PrintRatios(what + ", whole operation", reference, bench::Ratios(pairs), kGoal);
  return true;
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
    frmMnuStation& stationMenu = *menus.m_frmMnuStation;
    auto openMenu = [&] {
      const double ms = Milliseconds([&] {
        subMenu.SetItemIndex(1);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 30), QPointF(20, 30), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&subMenu, &press);
        QApplication::processEvents();
      });
      if (stationMenu.Stations().RowCount() == kMenuStations) return ms;
      std::fprintf(stderr, "the station menu lists %d stations\n", stationMenu.Stations().RowCount());
      return -1.0;
    };
    openMenu();
    menus_bench::PlainList menuList({"Name", "Bitrate"}, stationMenu.List()->size());
    std::vector<double> menuStore;
    auto openPlainMenu = [&] {
      return Milliseconds([&] {
        QStringList names;
        QList<qint32> bitrates;
        menuStore.push_back(Milliseconds([&] { main.Session().Store().GetStations("Big", "Many", names, bitrates); }));
        QList<QStringList> rows;
        rows.reserve(names.size() - 1);
        for (qsizetype i = 1; i < names.size(); ++i) rows.push_back({names[i], QString::number(bitrates[i])});
        menuList.Reopen(std::move(rows));
      });
    };
    if (!Compare("station menu, 5,000 stations", "a plain Qt list view opened with the same rows", menuStore, 5,
                 openMenu, openPlainMenu))
      return 1;

    // The search dialog: a click on its Search button.
    frmSearch dialog(menus, &main);
    dialog.show();
    QApplication::processEvents();
    dialog.findChild<QLineEdit*>("txtSearch")->setText("Zebra");
    auto* search = dialog.findChild<QPushButton*>("pbSearch");
    auto* dialogList = dialog.findChild<QTreeView*>("lvStations");
    auto searchInDialog = [&] {
      const double ms = Milliseconds([&] {
        search->click();
        QApplication::processEvents();
      });
      if (dialogList->model()->rowCount() == kMatchingStations) return ms;
      std::fprintf(stderr, "the search dialog lists %d stations\n", dialogList->model()->rowCount());
      return -1.0;
    };
    menus_bench::PlainList searchList({"Station", "Genre", "Bitrate"}, dialogList->size());
    searchList.Reopen({});
    std::vector<double> searchStore;
    auto searchInPlainList = [&] {
      return Milliseconds([&] {
        RecordSet found;
        searchStore.push_back(Milliseconds([&] {
          classOptions store;
          store.SearchStations("Zebra", found);
        }));
        QList<QStringList> rows;
        rows.reserve(found.UpperBound());
        for (int row = 1; row <= found.UpperBound(); ++row) {
          rows.push_back({ToText(found.At(row, 0)), ToText(found.At(row, 1)),
                          QString::number(ToLong(found.At(row, 2))) + QStringLiteral("K/sec")});
        }
        searchList.Refill(std::move(rows));
      });
    };
    if (!Compare("search, 20,000 of 200,000", "a plain Qt list view filled with the same rows", searchStore, 1,
                 searchInDialog, searchInPlainList))
      return 1;
    main.Session().CloseStore();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "failed: %s\n", failure.what());
    return 1;
  }
  return 0;
}
