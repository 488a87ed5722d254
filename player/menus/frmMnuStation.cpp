/*
 * Shows one sub-genre's stations as a sortable name-and-bitrate list in a frameless tool window
 * owned by the chain's owner window. The sub-category menu feeds it through the three setters,
 * then Reset, AddItem for each station and ResizeForm. AddItem keeps a running widest-name width,
 * and ResizeForm uses it to size the name column, the list, the title and the window. The pointer
 * selects the row under it, and a click or Enter passes that row's name and bitrate to the chain's
 * ChooseStation. Escape or Left hides this menu through mnuStation, and each handler runs its work
 * through Report.
 */
#include "player/menus/frmMnuStation.h"

#include "player/common/failure_report.h"
#include "player/menus/class_menu.h"
#include "player/menus/frmMnuSubCategory.h"
#include "player/menus/menu_look.h"
#include "player/menus/station_list_model.h"
#include "player/menus/station_list_view.h"
#include "player/menus/station_menu_chain.h"
#include "player/window_helpers.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace player {

namespace {

constexpr char kStationMenuError[] = "An unexpected error occurred while displaying the station menu: ";

}  // namespace

frmMnuStation::frmMnuStation(StationMenuChain& menus)
    : QWidget(&menus.Owner(), Qt::Tool | Qt::FramelessWindowHint),
      m_Menus(menus),
      m_NameWidths(menu_look::ItemFont()) {
  setObjectName(QStringLiteral("frmMnuStation"));
  setFont(menu_look::ItemFont());
  setAttribute(Qt::WA_OpaquePaintEvent);

  lblTitle = menu_look::MakeTitle(QStringLiteral("Stations"), 100, this);

  // Three model columns match the Column enum: the name, the bitrate text and a padded copy of the
  // bitrate, which the header hides and which the bitrate column sorts by.
  m_Model = new StationListModel({QStringLiteral("Name"), QStringLiteral("Bitrate"), QStringLiteral("Bitrate")}, this);
  lvStations = MakeStationListView(m_Model, this);
  lvStations->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lvStations->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  lvStations->setFrameShape(QFrame::NoFrame);
  // Tracking is needed on both the view and its viewport so that moves arrive with no button held;
  // eventFilter reads them from the viewport.
  lvStations->setMouseTracking(true);
  lvStations->viewport()->setMouseTracking(true);
  QPalette listColours = lvStations->palette();
  listColours.setColor(QPalette::Base, menu_look::kBackColor);
  listColours.setColor(QPalette::Text, menu_look::kItemTextColor);
  listColours.setColor(QPalette::Highlight, menu_look::kHilightBackColor);
  listColours.setColor(QPalette::HighlightedText, menu_look::kHilightTextColor);
  lvStations->setPalette(listColours);
  lvStations->move(2, menu_look::kTitleTop + menu_look::kTitleHeight);

  QHeaderView* header = lvStations->header();
  header->setSortIndicatorShown(true);
  // Sections keep the widths set in code. The bitrate column is the width of its heading plus 15
  // pixels, and ResizeForm sets the name column later.
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setSectionHidden(kColumnBitrateSort, true);
  header->resizeSection(kColumnBitrate,
                        static_cast<int>(std::lround(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("Bitrate")))) +
                            15);
  // Qt's logicalIndex counts from 0, while lvStations_ColumnClick takes a 1-based position, hence
  // the +1.
  connect(header, &QHeaderView::sectionClicked, this, [this](int logicalIndex) {
    Report([&] { lvStations_ColumnClick(logicalIndex + 1); });
  });
  connect(lvStations, &QAbstractItemView::clicked, this, [this](const QModelIndex&) {
    Report([&] { lvStations_Click(); });
  });
  // The view receives the key presses and its viewport the mouse moves, so the filter is installed
  // on both.
  lvStations->installEventFilter(this);
  lvStations->viewport()->installEventFilter(this);
  Reset();
}

frmMnuStation::~frmMnuStation() = default;

template <typename Work>
void frmMnuStation::Report(Work&& work) {
  // Runs the work through ReportFailures with this window and the station-menu message as prefix.
  ReportFailures(this, std::forward<Work>(work), kStationMenuError);
}

void frmMnuStation::SetParentItemIndex(qint32 Index) { m_lParentItemIndex = Index; }
void frmMnuStation::SetCategoryName(const QString& strName) { m_strCategoryName = strName; }
void frmMnuStation::SetSubCategoryName(const QString& strName) { m_strSubCategoryName = strName; }

void frmMnuStation::Reset() {
  // An invalid size stops paintEvent from drawing the frame until the next ResizeForm.
  m_FrameSize = QSize();
  update();
  m_Model->Clear();
  // The model's sort state and the header's indicator are kept separately, so both are set back to
  // name, ascending.
  m_Model->SetSortState(kColumnName, Qt::AscendingOrder, true);
  lvStations->header()->setSortIndicator(kColumnName, Qt::AscendingOrder);
  // Both width trackers start again from zero, so a new list is not sized by the previous
  // sub-genre's longest name.
  m_lMaxItemWidth = 0;
  m_WidestEstimate = 0;
}

void frmMnuStation::AddItem(const QString& strItem, qint32 lBitrate) {
  Report([&] {
    m_Model->AppendRow({strItem, BitrateText(lBitrate), PaddedBitrateText(lBitrate)});
    // Thousands of names: each is estimated by the sum of its characters'
    // widths, and only a name wider than every one before it is laid out and
    // measured exactly.
    const qreal estimate = m_NameWidths.Estimate(strItem);
    // For example, once "Jazz Radio" has set the estimate to 70, a later "Pop" estimated at 25
    // returns here without being laid out; the widest estimate never falls within one list.
    if (estimate <= m_WidestEstimate) return;
    m_WidestEstimate = estimate;
    // The larger of the estimate and the exact measurement is kept, so the name column is never
    // narrower than either.
    const int width = static_cast<int>(std::lround(std::max(estimate, m_NameWidths.Measure(strItem))));
    if (width > m_lMaxItemWidth) m_lMaxItemWidth = width;
  });
}

// Few bitrates recur among thousands of stations: their texts are made once.
const QString& frmMnuStation::BitrateText(qint32 lBitrate) {
  // Each bitrate's text is made at its first use, for example 128 becomes "128", and later
  // stations with 128 reuse it.
  auto found = m_BitrateTexts.constFind(lBitrate);
  if (found == m_BitrateTexts.constEnd()) found = m_BitrateTexts.insert(lBitrate, QString::number(lBitrate));
  return *found;
}

const QString& frmMnuStation::PaddedBitrateText(qint32 lBitrate) {
  auto found = m_PaddedBitrateTexts.constFind(lBitrate);
  if (found == m_PaddedBitrateTexts.constEnd()) {
    found = m_PaddedBitrateTexts.insert(lBitrate, StationListModel::PaddedBitrate(lBitrate));
  }
  return *found;
}

void frmMnuStation::ResizeForm() {
  Report([&] {
    const int rows = m_Model->RowCount();
    // An empty list shows its header alone.
    if (rows > 0) lvStations->setCurrentIndex(m_Model->index(0, kColumnName));
    // With no screen, a 1024 by 768 area is assumed.
    const QRect screenArea = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    // An empty list takes its row height from the font height plus 2.
    const int rowHeight = rows > 0 ? lvStations->sizeHintForRow(0) : QFontMetrics(font()).height() + 2;
    const int headerHeight = lvStations->header()->sizeHint().height();
    // For example, a 20-pixel header with 100 rows of 18 pixels gives 20 + 1800 + 5 = 1825; on a
    // screen 768 pixels high the cap is 576, so the list is capped.
    int listHeight = headerHeight + rowHeight * rows + 5;
    const int maxHeight = static_cast<int>(std::lround(screenArea.height() * 0.75));
    const bool capped = listHeight > maxHeight;
    if (capped) listHeight = maxHeight;
    // The name column is the widest name plus 15, at most a quarter of the screen width: a
    // 300-pixel name on a 1024-wide screen gives 315, which is capped to 256.
    int nameWidth = m_lMaxItemWidth + 15;
    const int maxNameWidth = static_cast<int>(std::lround(screenArea.width() / 4.0));
    if (nameWidth > maxNameWidth) nameWidth = maxNameWidth;
    lvStations->header()->resizeSection(kColumnName, nameWidth);
    int listWidth = nameWidth + lvStations->header()->sectionSize(kColumnBitrate);
    // A capped list shows its vertical scroll bar, and the bar's width is added so that it lies
    // beside the bitrate column rather than over it.
    if (capped) listWidth += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvStations);
    lvStations->resize(listWidth, listHeight);
    lblTitle->resize(listWidth, lblTitle->height());
    // The 4 extra pixels leave a 2-pixel border on each side for the raised frame; the list sits
    // at x = 2.
    resize(listWidth + 4, listHeight + lblTitle->height() + 4);
    m_FrameSize = size();
    update();
  });
}

void frmMnuStation::lvStations_ColumnClick(int p) {
  // The visible "Bitrate" column sorts by its padded twin.
  const int key = p - 1 == kColumnName ? kColumnName : kColumnBitrateSort;
  const Qt::SortOrder order = m_Model->SortOnHeaderClick(key);
  lvStations->header()->setSortIndicator(key == kColumnName ? kColumnName : kColumnBitrate, order);
}

void frmMnuStation::lvStations_Click() {
  const QModelIndex current = lvStations->currentIndex();
  // Without a current row, for example in an empty list, nothing is chosen.
  if (!current.isValid()) return;
  ChooseRow(current.row());
}

void frmMnuStation::ChooseRow(int row) {
  if (!m_Menus.mnuStation) throw ProgramError(kObjectNotSet);
  // The bitrate is read back from its displayed text with toInt.
  m_Menus.ChooseStation(m_Model->Text(row, kColumnName), m_Model->Text(row, kColumnBitrate).toInt());
}

void frmMnuStation::KeepParentItemLit() {
  // Keeps the sub-category entry that opened this menu highlighted while the pointer is over the
  // stations.
  if (m_Menus.m_frmMnuSubCategory) m_Menus.m_frmMnuSubCategory->SetItemIndex(m_lParentItemIndex);
}

bool frmMnuStation::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lvStations->viewport() && event->type() == QEvent::MouseMove) {
    // The row under the pointer is the selected row, as in a menu.
    const auto* move = static_cast<QMouseEvent*>(event);
    const QModelIndex under = lvStations->indexAt(move->position().toPoint());
    Report([&] {
      // The current row changes only when the pointer reaches a different row.
      if (under.isValid() && under.row() != lvStations->currentIndex().row()) lvStations->setCurrentIndex(under);
      KeepParentItemLit();
    });
  }
  if (watched == lvStations && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // These four keys are routed to keyPressEvent, and returning true keeps the view from handling
    // them too. Other keys, such as Up and Down, go on to the view.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Left) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void frmMnuStation::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Left:
      // This menu alone closes; the menus above stay.
      Report([&] {
        if (!m_Menus.mnuStation) throw ProgramError(kObjectNotSet);
        m_Menus.mnuStation->Hide();
      });
      return;
    case Qt::Key_Return:
    // Enter chooses the current row, as a click does.
    case Qt::Key_Enter: Report([&] { lvStations_Click(); }); return;
    default: QWidget::keyPressEvent(event);
  }
}

void frmMnuStation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // WA_OpaquePaintEvent is set, so each paint fills the whole window before drawing the frame.
  painter.fillRect(rect(), menu_look::kBackColor);
  if (m_FrameSize.isValid()) menu_look::DrawRaisedFrame(painter, m_FrameSize, palette());
}

}  // namespace player
