/*
 * Lists the rewind cache kept by classOptions and acts on it through a PlayerLink. Form_Load first
 * deletes index entries whose files fail FileHasData, then reads the index into m_rsCachedFiles
 * and makes one row per record. Each row stores its record number under kKeyRole, so RowOf still
 * finds the record for play and capture after any sort. The link is either borrowed or held in
 * m_ownLink; m_link refers to it either way. Playing a track closes the dialog as accepted.
 */
#include "player/dialogs/frmGoBack.h"

#include "player/common/failure_report.h"
#include "player/common/message_box.h"
#include "player/common/record_path.h"
#include "player/common/screen_pointer.h"
#include "player/dialogs/dialog_look.h"
#include "player/dialogs/list_view.h"
#include "player/dialogs/player_link.h"
#include "store/database/value_conversion.h"
#include "store/files/file_helpers.h"
#include "store/options/cache_texts.h"
#include "store/options/class_options.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace player {

namespace {

// The order must match the headers given to MakeReportList; kTimeSortedColumn is a hidden copy of
// the time that sorts correctly as text.
enum ListColumn {
  kTimeColumn = 0,
  kGenreColumn,
  kArtistColumn,
  kTrackColumn,
  kDurationColumn,
  kBitrateColumn,
  kStationColumn,
  kTimeSortedColumn,
};

constexpr char kCaptureTitle[] = "Capture Tracks";
// A key such as "Index:7" names record 7; RowOf reads the number after the colon.
constexpr char kRowKeyPrefix[] = "Index:";
// Where a list row keeps its key.
constexpr int kKeyRole = Qt::UserRole;

// The cache time as year, month, day and time, so that it sorts as text.
QString TimeSortedText(const QString& cacheTime) {
  try {
    // A cache time that ToDate cannot convert is kept unchanged, so that row still sorts, only by
    // its raw text.
    return ToDate(cacheTime).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
  } catch (const std::exception&) {
    return cacheTime;
  }
}

// The column a header click sorts by: the hidden sortable time for "Time".
int SortColumnOf(int clickedColumn) { return clickedColumn == kTimeColumn ? kTimeSortedColumn : clickedColumn; }

}  // namespace

frmGoBack::frmGoBack(PlayerLink& link, QWidget* owner) : QDialog(owner), m_link(link) {
  BuildControls();
  Form_Load();
}

frmGoBack::frmGoBack(std::unique_ptr<PlayerLink> ownLink, QWidget* owner)
    : QDialog(owner), m_ownLink(std::move(ownLink)), m_link(*m_ownLink) {
  BuildControls();
  Form_Load();
}

frmGoBack::~frmGoBack() = default;

void frmGoBack::BuildControls() {
  ApplyDialogLook(*this, QStringLiteral("Cached Files"));
  resize(840, 420);

  auto* toolbar = MakeToolbar(this);
  m_captureButton = AddToolbarButton(*toolbar, QStringLiteral("Capture"), QStringLiteral("Capture Selected Tracks"),
                                     QStringLiteral("capture"));
  toolbar->addSeparator();
  m_playButton = AddToolbarButton(*toolbar, QStringLiteral("Play      "), QStringLiteral("Play Selected Track"),
                                  QStringLiteral("play"));
  connect(m_captureButton, &QToolButton::clicked, this, &frmGoBack::CaptureSelectedTracks);
  connect(m_playButton, &QToolButton::clicked, this, &frmGoBack::PlaySelectedTrack);

  lvCachedFiles = MakeReportList({QStringLiteral("Time"), QStringLiteral("Genre"), QStringLiteral("Artist"),
                                  QStringLiteral("Track"), QStringLiteral("Duration"), QStringLiteral("Bitrate"),
                                  QStringLiteral("Station"), QStringLiteral("TimeSorted")},
                                 this);
  lvCachedFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Room for the widest text each column usually holds.
  const QFontMetrics metrics(lvCachedFiles->font());
  const struct {
    int column;
    const char* sample;
  } widths[] = {{kTimeColumn, "0000-00-00 00:00:00"}, {kGenreColumn, "Alternative"},
                {kArtistColumn, "Ella Fitzgerald & Louis"}, {kTrackColumn, "Somewhere Over The Rainbow"},
                {kDurationColumn, "Duration"}, {kBitrateColumn, "22.05K/sec"}};
  for (const auto& width : widths)
    lvCachedFiles->setColumnWidth(width.column, metrics.horizontalAdvance(QString::fromLatin1(width.sample)) + 16);
  // A hidden column still takes part in sorting.
  lvCachedFiles->setColumnHidden(kTimeSortedColumn, true);
  lvCachedFiles->header()->setSectionsClickable(true);
  lvCachedFiles->header()->setSortIndicatorShown(true);
  connect(lvCachedFiles->header(), &QHeaderView::sectionClicked, this, &frmGoBack::lvCachedFiles_ColumnClick);
  // A double-click plays the track, just as the Play button does.
  connect(lvCachedFiles, &QTreeWidget::itemDoubleClicked, this, [this] { PlaySelectedTrack(); });

  pbClose = new QPushButton(QStringLiteral("&Close"), this);
  pbClose->setAutoDefault(false);
  connect(pbClose, &QPushButton::clicked, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(MakeHeading(QStringLiteral("Cached Files"), this));
  top->addStretch(1);
  top->addWidget(toolbar);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(pbClose);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 8, 12, 10);
  layout->addLayout(top);
  layout->addWidget(lvCachedFiles, 1);
  layout->addLayout(bottom);
}

void frmGoBack::Form_Load() {
  // The pointer is set outside ReportFailures, so it is put back once that call returns, whatever
  // the load did.
  SetScreenPointer(ScreenPointer::Hourglass);
  ReportFailures(this, [this] {
    SetBackgroundPicture(*this);
    // Loading starts newest first on the hidden time; lvCachedFiles_ColumnClick toggles from this
    // state.
    m_nSortColumn = kTimeSortedColumn;
    m_bSortAscending = false;
    DropVanishedFiles();
    FillList();
  });
  SetScreenPointer(ScreenPointer::Default);
}

void frmGoBack::DropVanishedFiles() {
  classOptions store;
  RecordSet rows;
  store.GetCachedFileList(rows);
  if (!rows.IsTable()) return;
  // Records are numbered from 1 to UpperBound inclusive.
  for (int i = 1; i <= rows.UpperBound(); ++i) {
    const QString filePath = ToText(rows.At(i, kCachedFilePath));
    // Entries with an empty path are left in place; only those whose file fails FileHasData are
    // deleted.
    if (filePath.isEmpty() || FileHasData(filePath)) continue;
    classOptions().DeleteCachedFile(filePath);
  }
}

void frmGoBack::FillList() {
  // This read follows DropVanishedFiles, so dropped entries are not listed. The record set is kept
  // because play and capture read it by record number.
  classOptions().GetCachedFileList(m_rsCachedFiles);
  if (!m_rsCachedFiles.IsTable()) return;
  // The playing track is found by comparing its cache time, as text, with each record's.
  const QString playing = m_link.CurrentCacheTime();
  QTreeWidgetItem* selected = nullptr;
  for (int i = 1; i <= m_rsCachedFiles.UpperBound(); ++i) {
    auto text = [this, i](int column) { return ToText(m_rsCachedFiles.At(i, column)); };
    const QString cacheTime = text(kCachedCacheTime);
    auto* row = new QTreeWidgetItem(
        lvCachedFiles,
        {cacheTime, text(kCachedGenre), text(kCachedArtist), text(kCachedTrack),
         CacheDurationText(m_rsCachedFiles.At(i, kCachedDurationSec)),
         CacheBitrateText(m_rsCachedFiles.At(i, kCachedBitrate)), text(kCachedStationName), TimeSortedText(cacheTime)});
    row->setData(kTimeColumn, kKeyRole, kRowKeyPrefix + QString::number(i));
    if (cacheTime == playing) selected = row;
  }
  lvCachedFiles->sortItems(m_nSortColumn, m_bSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  // The sort runs on the hidden column, but the indicator is shown on the visible Time header.
  lvCachedFiles->header()->setSortIndicator(kTimeColumn, Qt::DescendingOrder);
  // The track playing is the one selected; otherwise the newest.
  SelectRow(*lvCachedFiles, selected ? lvCachedFiles->indexOfTopLevelItem(selected) : 0);
  lvCachedFiles->scrollToItem(lvCachedFiles->currentItem());
}

void frmGoBack::lvCachedFiles_ColumnClick(int column) {
  // With an empty list, header clicks are ignored and the sort state stays as it was.
  if (lvCachedFiles->topLevelItemCount() == 0) return;
  ReportFailures(this, [this, column] {
    const int sortColumn = SortColumnOf(column);
    // Clicking the sorted column again flips the order, and a new column starts ascending. For
    // example, the first click on Time after loading maps to kTimeSortedColumn, equal to the
    // current column, so descending becomes ascending.
    if (sortColumn == m_nSortColumn) {
      m_bSortAscending = !m_bSortAscending;
    } else {
      m_nSortColumn = sortColumn;
      m_bSortAscending = true;
    }
    const Qt::SortOrder order = m_bSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    lvCachedFiles->sortItems(m_nSortColumn, order);
    // The indicator goes on the clicked header, which for Time is not the column actually sorted.
    lvCachedFiles->header()->setSortIndicator(column, order);
  });
}

int frmGoBack::RowOf(const QTreeWidgetItem& item) const {
  const QString key = item.data(kTimeColumn, kKeyRole).toString();
  // For "Index:12" the colon is at 5 and mid(6) gives "12", so 12. A row with no key gives empty
  // text and therefore 0.
  return key.mid(key.indexOf(u':') + 1).toInt();
}

void frmGoBack::PlaySelectedTrack() {
  if (lvCachedFiles->topLevelItemCount() == 0) return;
  // This is the position in the sorted view; RowOf maps it to the record.
  const int row = SelectedRowIndex(*lvCachedFiles);
  if (row < 0) return;
  const int i = RowOf(*lvCachedFiles->topLevelItem(row));
  auto text = [this, i](int column) { return ToText(m_rsCachedFiles.At(i, column)); };
  // A record without a file path is not played.
  if (text(kCachedFilePath).isEmpty()) return;
  const bool played = ReportFailures(this, [&] {
    m_link.LoadCachedFile(ToDate(text(kCachedCacheTime)), text(kCachedStationWebAddress), text(kCachedStationName),
                          ToLong(m_rsCachedFiles.At(i, kCachedBitrate)), text(kCachedArtist), text(kCachedTrack),
                          text(kCachedFilePath));
  });
  // The dialog closes only when ReportFailures returns true; otherwise it stays open on the list.
  if (played) Unload();
}

void frmGoBack::CaptureSelectedTracks() {
  if (lvCachedFiles->topLevelItemCount() == 0) return;
  SetScreenPointer(ScreenPointer::Hourglass);
  try {
    // The record folder is read once for all the copies.
    const QString recordDirectory = classOptions().RecordDirectory();
    // Every selected row is copied in view order, and rows without a file path are skipped.
    for (int r = 0; r < lvCachedFiles->topLevelItemCount(); ++r) {
      const QTreeWidgetItem* item = lvCachedFiles->topLevelItem(r);
      if (!item->isSelected()) continue;
      const int i = RowOf(*item);
      const QString filePath = ToText(m_rsCachedFiles.At(i, kCachedFilePath));
      if (filePath.isEmpty()) continue;
      CopyToRecordFolder(recordDirectory, ToText(m_rsCachedFiles.At(i, kCachedStationName)),
                         ToText(m_rsCachedFiles.At(i, kCachedArtist)), filePath);
    }
  } catch (const std::exception& failure) {
    SetScreenPointer(ScreenPointer::Default);
    ShowMessage(this,
                QStringLiteral("An unexpected error occurred while attempting to capture the selected tracks: ") +
                    QString::fromUtf8(failure.what()),
                kCaptureTitle, MessageIcon::Critical);
    return;
  }
  // The pointer is reset before the message box opens, on this path as on the failure path.
  SetScreenPointer(ScreenPointer::Default);
  ShowMessage(this, QStringLiteral("The selected tracks have been captured."), kCaptureTitle,
              MessageIcon::Information);
}

// Closing with Accepted makes exec() return Accepted to the main window.
void frmGoBack::Unload() { QDialog::done(QDialog::Accepted); }

}  // namespace player
