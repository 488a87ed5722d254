// The options dialog's construction: the toolbar, the three pages, the
// version line, the web link and the buttons, and the wiring of the controls.
#include "player/dialogs/frmOptions.h"

#include "player/dialogs/dialog_look.h"
#include "player/dialogs/options_rules.h"
#include "player/dialogs/player_link.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace player {

namespace {

// The client area and the pages, in pixels.
constexpr int kDialogWidth = 638;
// BuildControls applies both sizes as the opening size and as the minimum, so the dialog can grow
// but never shrink below them.
constexpr int kDialogHeight = 355;
// How far rows sit in from their headings. AddIndentedRow uses it as a left margin, while the
// Recording grid reserves kIndent - 6 = 18 pixels for its empty column 0 and its 6-pixel spacing
// adds the rest, so both kinds of page indent by 24.
constexpr int kIndent = 24;

// A page with its background picture and a column of sections.
QWidget* MakePage(QWidget* parent, QVBoxLayout*& column) {
  auto* page = new QWidget(parent);
  // The column is handed back through the reference for the caller to fill; as the page's layout
  // it owns everything added to it later.
  column = new QVBoxLayout(page);
  column->setContentsMargins(16, 12, 16, 8);
  column->setSpacing(6);
  return page;
}

// A row of controls indented under a heading.
QHBoxLayout* AddIndentedRow(QVBoxLayout& column) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(kIndent, 0, 0, 0);
  row->setSpacing(6);
  // The row is made without a parent; adding it to the column makes the column its owner.
  column.addLayout(row);
  return row;
}

QLabel* MakeText(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

}  // namespace

// Borrows the link, which must outlive the dialog since m_link only refers to it.
frmOptions::frmOptions(PlayerLink& link, QWidget* owner) : QDialog(owner), m_link(link) {
  // The order matters: the connections need the controls, and Form_Load runs after them, so its
  // own setText and setCurrentIndex calls fire wired change signals; that is why Form_Load clears
  // g_bChangesMade at its end.
  BuildControls();
  ConnectControls();
  Form_Load();
}

// m_ownLink is declared before m_link, so it is set first and m_link can bind to the object it now
// holds.
frmOptions::frmOptions(std::unique_ptr<PlayerLink> ownLink, QWidget* owner)
    : QDialog(owner), m_ownLink(std::move(ownLink)), m_link(*m_ownLink) {
  BuildControls();
  ConnectControls();
  Form_Load();
}

// Defined here rather than in the header, where PlayerLink is only declared, because destroying
// m_ownLink needs the complete type.
frmOptions::~frmOptions() = default;

void frmOptions::BuildControls() {
  ApplyDialogLook(*this, QStringLiteral("Tolvarine Streaming Media Recorder"));
  resize(kDialogWidth, kDialogHeight);
  setMinimumSize(kDialogWidth, kDialogHeight);

  auto* toolbar = MakeToolbar(this);
  const struct {
    const char* caption;
    const char* tip;
    const char* picture;
  } kPages[] = {
      {"Favorites     ", "Favorite and Recent Station Setup", "favorites"},
      {"Recording     ", "Recording and Rewind Setup", "recording"},
      {"Stations     ", "Master Station List Setup", "stations"},
  };
  for (int i = 0; i < 3; ++i) {
    m_toolbarButtons[i] = AddToolbarButton(*toolbar, kPages[i].caption, kPages[i].tip, kPages[i].picture);
    // Checkable and auto-exclusive, so of these sibling buttons only one stays checked; button i
    // stands for page i + 1.
    m_toolbarButtons[i]->setCheckable(true);
    m_toolbarButtons[i]->setAutoExclusive(true);
  }

  // The page area: the pages, then the version, the web link and the buttons.
  pageArea = new QWidget(this);
  Picture1 = new QStackedWidget(pageArea);
  // Picture1 must exist first, since each page is built as its child.
  picFavorites = BuildFavoritesPage();
  picRecording = BuildRecordingPage();
  picStations = BuildStationsPage();
  // The adding order fixes the stack indexes 0, 1 and 2 that ShowPage reaches as n - 1, so page 2
  // is the Recording page that SaveChanges shows on a failed check.
  Picture1->addWidget(picFavorites);
  Picture1->addWidget(picRecording);
  Picture1->addWidget(picStations);

  lblVersion = new QLabel(pageArea);
  lblWebSite = new LinkLabel(QString::fromLatin1(kWebSiteAddress), pageArea);
  // The web link keeps the usual look of text; only its pointer tells it is a link.
  lblWebSite->setFont(font());
  lblWebSite->setPalette(palette());
  pbOK = new QPushButton(QStringLiteral("&OK"), pageArea);
  pbOK->setDefault(true);
  pbOK->setAutoDefault(true);
  pbCancel = new QPushButton(QStringLiteral("&Cancel"), pageArea);
  // Cancel does not take the default role when focused, so Enter keeps pressing OK.
  pbCancel->setAutoDefault(false);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(16, 4, 12, 10);
  bottom->setSpacing(6);
  bottom->addWidget(MakeText(QStringLiteral("Version:"), pageArea));
  bottom->addWidget(lblVersion);
  bottom->addSpacing(16);
  bottom->addWidget(lblWebSite);
  bottom->addStretch(1);
  bottom->addWidget(pbOK);
  bottom->addWidget(pbCancel);

  auto* areaLayout = new QVBoxLayout(pageArea);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  areaLayout->setSpacing(0);
  areaLayout->addWidget(Picture1, 1);
  areaLayout->addLayout(bottom);

  auto* dialogLayout = new QVBoxLayout(this);
  dialogLayout->setContentsMargins(0, 0, 0, 0);
  dialogLayout->setSpacing(0);
  dialogLayout->addWidget(toolbar);
  dialogLayout->addWidget(pageArea, 1);

  ShowPage(1);
}

QWidget* frmOptions::BuildFavoritesPage() {
  QVBoxLayout* column = nullptr;
  QWidget* page = MakePage(Picture1, column);

  column->addWidget(MakeHeading(QStringLiteral("Recent Stations"), page));
  QHBoxLayout* recent = AddIndentedRow(*column);
  cmbRecentStationCount = new QComboBox(page);
  // Item i holds the text of i, so the index is the count itself: SaveChanges stores currentIndex
  // as the number of history stations, and index 0 means none.
  for (int i = 0; i <= kMaxRecentStations; ++i) cmbRecentStationCount->addItem(QString::number(i));
  recent->addWidget(MakeText(QStringLiteral("Maximum of "), page));
  recent->addWidget(cmbRecentStationCount);
  recent->addWidget(MakeText(QStringLiteral("stations"), page));
  recent->addStretch(1);

  column->addSpacing(10);
  column->addWidget(MakeHeading(QStringLiteral("Favorite Stations"), page));
  QHBoxLayout* favorites = AddIndentedRow(*column);
  lblFavoriteStationText = MakeText(QString::fromLatin1(kNoFavoriteStations), page);
  lblAddFavoriteStation = new LinkLabel(QStringLiteral("Add Current"), page);
  lblConfigureFavoriteStations = new LinkLabel(QStringLiteral("Configure"), page);
  favorites->addWidget(lblFavoriteStationText);
  favorites->addSpacing(16);
  favorites->addWidget(lblAddFavoriteStation);
  favorites->addSpacing(12);
  favorites->addWidget(lblConfigureFavoriteStations);
  favorites->addStretch(1);
  column->addStretch(1);
  return page;
}

QWidget* frmOptions::BuildRecordingPage() {
  QVBoxLayout* column = nullptr;
  QWidget* page = MakePage(Picture1, column);

  // Both sections share one grid so their boxes line up; column 0 indents
  // the rows under their headings.
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);
  grid->setColumnMinimumWidth(0, kIndent - 6);
  grid->setColumnStretch(2, 1);

  int row = 0;
  // Headings span all four columns from 0, so they start at the page's left while the rows below
  // start in column 1.
  grid->addWidget(MakeHeading(QStringLiteral("Cached Files"), page), row++, 0, 1, 4, Qt::AlignLeft);
  txtCacheLocation = new QLineEdit(page);
  lblBrowseCacheLocation = new LinkLabel(QStringLiteral("Browse"), page);
  grid->addWidget(MakeText(QStringLiteral("Location:"), page), row, 1);
  grid->addWidget(txtCacheLocation, row, 2);
  grid->addWidget(lblBrowseCacheLocation, row++, 3);

  txtMaxRewindCache = new QLineEdit(page);
  txtMaxRewindCache->setMaxLength(kMaxRewindCacheDigits);
  // The width fits five digit widths plus 12 pixels whatever the length limit, which Form_Load may
  // raise for a longer stored value.
  txtMaxRewindCache->setFixedWidth(txtMaxRewindCache->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
  auto* space = new QHBoxLayout;
  space->addWidget(txtMaxRewindCache);
  space->addWidget(MakeText(QStringLiteral("MB"), page));
  space->addStretch(1);
  grid->addWidget(MakeText(QStringLiteral("Maximum disk space:"), page), row, 1);
  grid->addLayout(space, row++, 2);

  grid->setRowMinimumHeight(row++, 8);
  grid->addWidget(MakeHeading(QStringLiteral("Recording Setup"), page), row++, 0, 1, 4, Qt::AlignLeft);
  txtRecordingLocation = new QLineEdit(page);
  lblBrowseRecordingLocation = new LinkLabel(QStringLiteral("Browse"), page);
  grid->addWidget(MakeText(QStringLiteral("Location:"), page), row, 1);
  grid->addWidget(txtRecordingLocation, row, 2);
  grid->addWidget(lblBrowseRecordingLocation, row++, 3);

  cmbOutputFormat = new QComboBox(page);
  // The item order is the stored format less one: SaveChanges stores currentIndex + 1, so MP3 is 1
  // and WMA 2.
  cmbOutputFormat->addItems({QStringLiteral("MP3"), QStringLiteral("WMA")});
  auto* format = new QHBoxLayout;
  format->addWidget(cmbOutputFormat);
  format->addStretch(1);
  grid->addWidget(MakeText(QStringLiteral("Output format:"), page), row, 1);
  grid->addLayout(format, row++, 2);

  lblRecordingRestrictions = MakeText(QString::fromLatin1(kNoArtistRestrictions), page);
  lblConfigureRestrictions = new LinkLabel(QStringLiteral("Configure"), page);
  auto* restrictions = new QHBoxLayout;
  restrictions->addWidget(lblRecordingRestrictions);
  restrictions->addSpacing(16);
  restrictions->addWidget(lblConfigureRestrictions);
  restrictions->addStretch(1);
  grid->addLayout(restrictions, row++, 1, 1, 3);

  column->addLayout(grid);
  column->addStretch(1);
  return page;
}

QWidget* frmOptions::BuildStationsPage() {
  QVBoxLayout* column = nullptr;
  QWidget* page = MakePage(Picture1, column);

  column->addWidget(MakeHeading(QStringLiteral("Station Menus"), page));
  QHBoxLayout* master = AddIndentedRow(*column);
  lblMasterStationText = MakeText(QString::fromLatin1(kNoStationsConfigured), page);
  master->addWidget(lblMasterStationText);
  master->addStretch(1);

  QHBoxLayout* rate = AddIndentedRow(*column);
  cmbMaxBroadcastRate = new QComboBox(page);
  // Items follow kRateChoices in order, so a box index is also a table index: SaveChanges turns it
  // back into a rate with RateAt and compares it with the loaded index to decide on re-fetching.
  for (const RateChoice& choice : kRateChoices) cmbMaxBroadcastRate->addItem(QString::fromLatin1(choice.entry));
  rate->addWidget(MakeText(QStringLiteral("Include stations with broadcasting rates up to:"), page));
  rate->addWidget(cmbMaxBroadcastRate);
  rate->addWidget(MakeText(QStringLiteral("kbps"), page));
  rate->addStretch(1);
  column->addStretch(1);
  return page;
}

void frmOptions::ConnectControls() {
  for (int i = 0; i < 3; ++i) {
    connect(m_toolbarButtons[i], &QToolButton::clicked, this, [this, i] { ShowPage(i + 1); });
  }
  auto markChanged = [this] { g_bChangesMade = true; };
  connect(txtMaxRewindCache, &QLineEdit::textChanged, this, markChanged);
  connect(txtCacheLocation, &QLineEdit::textChanged, this, markChanged);
  connect(txtRecordingLocation, &QLineEdit::textChanged, this, markChanged);
  connect(cmbOutputFormat, &QComboBox::currentIndexChanged, this, markChanged);
  connect(cmbMaxBroadcastRate, &QComboBox::currentIndexChanged, this, markChanged);
  // Only this handler checks m_bLoading; the changes the other handlers report during Form_Load
  // are wiped when it clears g_bChangesMade at its end.
  connect(cmbRecentStationCount, &QComboBox::currentIndexChanged, this, [this] {
    if (!m_bLoading) g_bChangesMade = true;
  });
  connect(lblBrowseCacheLocation, &LinkLabel::clicked, this, [this] {
    BrowseInto(*lblBrowseCacheLocation, *txtCacheLocation);
  });
  connect(lblBrowseRecordingLocation, &LinkLabel::clicked, this, [this] {
    BrowseInto(*lblBrowseRecordingLocation, *txtRecordingLocation);
  });
  connect(lblAddFavoriteStation, &LinkLabel::clicked, this, &frmOptions::lblAddFavoriteStation_Click);
  connect(lblConfigureFavoriteStations, &LinkLabel::clicked, this,
          &frmOptions::lblConfigureFavoriteStations_Click);
  connect(lblConfigureRestrictions, &LinkLabel::clicked, this, &frmOptions::lblConfigureRestrictions_Click);
  connect(lblWebSite, &LinkLabel::clicked, this, &frmOptions::lblWebSite_Click);
  connect(pbOK, &QPushButton::clicked, this, &frmOptions::pbOK_Click);
  // Cancel goes through Unload as reject does, so unsaved changes are asked about before closing.
  connect(pbCancel, &QPushButton::clicked, this, [this] { Unload(QDialog::Rejected); });
}

void frmOptions::ShowPage(int n) {
  // Numbers outside 1 to 3 are ignored, leaving the page and m_nPage as they were.
  if (n < 1 || n > 3) return;
  m_nPage = n;
  // setChecked does not emit clicked, so this does not call ShowPage again.
  m_toolbarButtons[n - 1]->setChecked(true);
  Picture1->setCurrentIndex(n - 1);
}

// Escape and the close button land here instead of in QDialog::reject, so Form_Unload's question
// is asked.
void frmOptions::reject() { Unload(QDialog::Rejected); }

void frmOptions::showEvent(QShowEvent* event) {
  // The close is queued so the show finishes and exec's event loop is running before done() is
  // called; spontaneous shows, which come from the window system, do not trigger it.
  QDialog::showEvent(event);
  // A dialog that could not be filled closes as soon as it is shown.
  if (m_bLoadFailed && !event->spontaneous())
    QMetaObject::invokeMethod(this, [this] { Unload(QDialog::Rejected); }, Qt::QueuedConnection);
}

void frmOptions::Unload(int result) {
  // Only the first call does anything, whichever of Cancel, Escape, OK or the queued close from
  // showEvent gets here first.
  if (m_bUnloaded) return;
  m_bUnloaded = true;
  // m_bUnloading is set before Form_Unload because its Yes answer runs pbOK_Click, which then
  // skips its own Unload and leaves the closing to done() below.
  m_bUnloading = true;
  Form_Unload();
  QDialog::done(result);
}

}  // namespace player
