/*
 * Runs a fixed-size station search dialog. pbSearch_Click asks a fresh store object for stations
 * matching the typed text and fills a list model. Header clicks sort that model. Select, Enter or
 * a double click hands the current row's name and bitrate to the station menu chain, then closes
 * the dialog. Each row carries a hidden padded bitrate column beside the shown one, and both
 * sorting and selecting read it. An event filter on the search box moves the default button, so
 * Enter searches while typing there and selects once the focus has left. Search, sort and
 * selection failures each go through ReportFailures with their own message.
 */
#include "player/dialogs/frmSearch.h"

#include "player/common/background_picture.h"
#include "player/common/failure_report.h"
#include "player/common/screen_pointer.h"
#include "player/common/window_placement.h"
#include "player/menus/station_list_model.h"
#include "player/menus/station_list_view.h"
#include "player/menus/station_menu_chain.h"
#include "store/database/value_conversion.h"
#include "store/options/class_options.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

namespace player {

namespace {

constexpr char kSearchError[] = "An unexpected error occurred while searching for the requested stations: ";
constexpr char kSortError[] = "An unexpected error occurred while sorting the station list: ";
constexpr char kSelectError[] = "An unexpected error occurred while selecting the station: ";

// The search button's picture: a magnifying glass.
QPixmap MagnifierPicture() {
  // 20 by 20, the icon size the search button is given, so the picture is not scaled.
  QPixmap picture(20, 20);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 0, 128), 2.2));
  painter.setBrush(QColor(218, 226, 255));
  painter.drawEllipse(QRectF(2.5, 2.5, 10, 10));
  painter.setPen(QPen(QColor(0, 0, 128), 3.2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
  return picture;
}

}  // namespace

// The title-bar flags allow a system menu and a close button but no minimize, maximize or help
// buttons.
frmSearch::frmSearch(StationMenuChain& menus, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_Menus(menus) {
  setObjectName(QStringLiteral("frmSearch"));
  setWindowTitle(QStringLiteral("Station Search"));
  // Fixed size, since every child below is placed by absolute geometry.
  setFixedSize(707, 394);
  CentreWhenFirstShown(*this);
  QFont dialogFont(QStringLiteral("Tahoma"));
  dialogFont.setPointSizeF(8.25);
  setFont(dialogFont);

  auto* Label3 = new QLabel(QStringLiteral("Stations"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  QFont headingFont(QStringLiteral("Arial"));
  headingFont.setPointSizeF(9.75);
  headingFont.setBold(true);
  headingFont.setItalic(true);
  Label3->setFont(headingFont);
  QPalette headingColours = Label3->palette();
  headingColours.setColor(QPalette::WindowText, QColor(0, 0, 192));
  Label3->setPalette(headingColours);
  Label3->move(20, 21);
  Label3->adjustSize();

  txtSearch = new QLineEdit(this);
  txtSearch->setObjectName(QStringLiteral("txtSearch"));
  txtSearch->setGeometry(88, 20, 523, 19);

  pbSearch = new QPushButton(this);
  pbSearch->setObjectName(QStringLiteral("pbSearch"));
  pbSearch->setGeometry(621, 15, 67, 27);
  pbSearch->setIcon(MagnifierPicture());
  pbSearch->setIconSize(QSize(20, 20));
  pbSearch->setToolTip(QStringLiteral("Search"));

  // The frame around the list area.
  auto* Shape3 = new QFrame(this);
  Shape3->setObjectName(QStringLiteral("Shape3"));
  Shape3->setFrameShape(QFrame::Box);
  Shape3->setGeometry(27, 60, 651, 261);
  QPalette frameColours = Shape3->palette();
  frameColours.setColor(QPalette::WindowText, QColor(0, 0, 128));
  Shape3->setPalette(frameColours);

  // BitrateRaw holds each row's padded bitrate; it is hidden below and serves sorting and reading
  // the bitrate back in SelectStation.
  m_Model = new StationListModel(
      {QStringLiteral("Station"), QStringLiteral("Genre"), QStringLiteral("Bitrate"), QStringLiteral("BitrateRaw")},
      this);
  lvStations = MakeStationListView(m_Model, this);
  lvStations->setGeometry(37, 70, 631, 241);
  lvStations->setFont(dialogFont);
  QPalette listColours = lvStations->palette();
  listColours.setColor(QPalette::Base, QColor(218, 226, 233));
  listColours.setColor(QPalette::Text, Qt::black);
  lvStations->setPalette(listColours);
  QHeaderView* header = lvStations->header();
  // The three widths add up to 587 of the list's 631 pixels; the stretch mode set below lets Genre
  // fill the rest.
  header->resizeSection(kColumnStation, 400);
  header->resizeSection(kColumnGenre, 127);
  header->resizeSection(kColumnBitrate, 60);
  header->setSectionHidden(kColumnBitrateRaw, true);
  // The genre column takes what the list's width leaves, so the rows reach its right edge.
  header->setSectionResizeMode(kColumnGenre, QHeaderView::Stretch);

  pbSelectStation = new QPushButton(QStringLiteral("&Select"), this);
  pbSelectStation->setObjectName(QStringLiteral("pbSelectStation"));
  pbSelectStation->setGeometry(538, 354, 71, 24);
  pbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  pbCancel->setObjectName(QStringLiteral("pbCancel"));
  pbCancel->setGeometry(616, 354, 71, 24);

  setTabOrder(txtSearch, pbSearch);
  setTabOrder(pbSearch, lvStations);
  setTabOrder(lvStations, pbSelectStation);
  setTabOrder(pbSelectStation, pbCancel);

  connect(pbSearch, &QPushButton::clicked, this, [this] { pbSearch_Click(); });
  connect(pbSelectStation, &QPushButton::clicked, this, [this] { SelectStation(); });
  connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(lvStations, &QAbstractItemView::doubleClicked, this, [this] { SelectStation(); });
  // The header reports 0-based columns and lvStations_ColumnClick takes 1-based ones, hence the +
  // 1 that it undoes again.
  connect(header, &QHeaderView::sectionClicked, this, [this](int logicalIndex) {
    ReportFailures(this, [&] { lvStations_ColumnClick(logicalIndex + 1); }, kSortError);
  });
  // The filter watches the box's focus to move the default button between Search and Select.
  txtSearch->installEventFilter(this);
  SetDefaultButton(pbSearch);
  txtSearch->setFocus();
  Form_Load();
}

frmSearch::~frmSearch() = default;

void frmSearch::Form_Load() {
  // A failure here reaches the window that opens the dialog.
  SetScreenPointer(ScreenPointer::Hourglass);
  // The pointer is put back before the failure is rethrown, so the hourglass never outlasts a
  // failed load.
  try {
    LoadBackgroundPicture(*this);
  } catch (...) {
    SetScreenPointer(ScreenPointer::Default);
    throw;
  }
  SetScreenPointer(ScreenPointer::Default);
}

bool frmSearch::eventFilter(QObject* watched, QEvent* event) {
  // Enter searches while the search box has the focus, and chooses the
  // selected station once the focus has moved on.
  if (watched == txtSearch && event->type() == QEvent::FocusIn) SetDefaultButton(pbSearch);
  if (watched == txtSearch && event->type() == QEvent::FocusOut) SetDefaultButton(pbSelectStation);
  // The event is never consumed, so the box still gets its own focus handling.
  return QDialog::eventFilter(watched, event);
}

void frmSearch::SetDefaultButton(QPushButton* button) {
  // Of the two buttons, only the one passed stays default.
  pbSearch->setDefault(button == pbSearch);
  pbSelectStation->setDefault(button == pbSelectStation);
}

void frmSearch::pbSearch_Click() {
  ReportFailures(
      this,
      [this] {
        // Cleared first, so an empty search box leaves an empty list and returns without calling
        // the store.
        m_Model->Clear();
        const QString text = txtSearch->text();
        if (text.isEmpty()) return;
        SetScreenPointer(ScreenPointer::Hourglass);
        try {
          // Declared outside the inner block so the rows outlive the store object that fills them.
          RecordSet rows;
          {
            // A store object of its own for each search.
            classOptions store;
            store.SearchStations(text, rows);
          }
          if (rows.IsTable()) {
            // Rows run from 1 to UpperBound with name, genre and bitrate in columns 0 to 2; a
            // bitrate of 128 shows as 128K/sec beside its padded twin.
            for (int row = 1; row <= rows.UpperBound(); ++row) {
              const qint32 bitrate = ToLong(rows.At(row, 2));
              m_Model->AppendRow({ToText(rows.At(row, 0)), ToText(rows.At(row, 1)),
                                  QString::number(bitrate) + QStringLiteral("K/sec"),
                                  StationListModel::PaddedBitrate(bitrate)});
            }
            // The first row is made current so Select and Enter work without clicking the list.
            if (m_Model->RowCount() > 0) lvStations->setCurrentIndex(m_Model->index(0, kColumnStation));
          }
        } catch (...) {
          SetScreenPointer(ScreenPointer::Default);
          throw;
        }
        SetScreenPointer(ScreenPointer::Default);
      },
      kSearchError);
}

void frmSearch::lvStations_ColumnClick(int p) {
  // An empty list is not sorted and shows no indicator.
  if (m_Model->RowCount() == 0) return;
  // The bitrate sorts by its padded twin.
  const int key = p - 1 == kColumnBitrate ? kColumnBitrateRaw : p - 1;
  const Qt::SortOrder order = m_Model->SortOnHeaderClick(key);
  lvStations->header()->setSortIndicatorShown(true);
  // The indicator goes on the visible column even when the sort used the hidden twin: a Bitrate
  // click sorts on BitrateRaw yet marks Bitrate.
  lvStations->header()->setSortIndicator(key == kColumnBitrateRaw ? kColumnBitrate : key, order);
}

void frmSearch::SelectStation() {
  // A QPointer turns null if the dialog is destroyed while the station is being chosen, so self is
  // checked before touching the dialog again.
  const QPointer<frmSearch> self = this;
  bool chosen = false;
  const bool succeeded = ReportFailures(
      this,
      [&] {
        if (m_Model->RowCount() == 0) return;
        const QModelIndex current = lvStations->currentIndex();
        if (!current.isValid()) return;
        // The dialog hides before the choice takes effect; a failure shows it again below.
        hide();
        // The station menu's controller closes the menus and raises the
        // choice; without menus the main window starts the station at once.
        m_Menus.ChooseStation(m_Model->Text(current.row(), kColumnStation),
                              m_Model->Text(current.row(), kColumnBitrateRaw).toInt());
        chosen = true;
      },
      kSelectError);
  if (!self) return;
  // After a failure the dialog stays open.
  if (!succeeded) show();
  // Only an actual choice closes the dialog; with no rows or no current row it stays as it is.
  if (chosen) done(QDialog::Accepted);
}

}  // namespace player
