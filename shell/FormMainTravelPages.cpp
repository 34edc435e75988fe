// Pages 7 and 8: the flight and train timetables of the web service, with
// the completion of city and station names, the weather icons beside the
// cities and the train window on a double click.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <set>
#include <tuple>

#include "online/Login.h"
#include "online/USelTrain.h"
#include "online/UShowTrainWeather.h"
#include "online/uScriptWeatherThread.h"
#include "online/uTravel.h"
#include "online/uWeatherMacros.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/FormControls.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkGraphics.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// The index passed to the image list's Draw in the icon cells; ShowFlightsPage and ShowTrainsPage
// have the list loaded before either page appears.
constexpr int kWeatherImage = 40;
constexpr int kRowHeight = 18;

// The icon columns, each before the column of its city.
const std::set<int> kFlightIcons{3, 6}, kTrainIcons{5, 8};
// The index is the column number, so the two entries of 18 stand at 3 and 6, the columns named in
// kFlightIcons. An inserted column shifts the icon, caption and width tables together.
constexpr int kFlightWidths[] = {0, 90, 130, 18, 90, 80, 18, 90, 80, 80, 80, 100};
// As for the flights: the entries of 18 stand at 5 and 8, the columns of kTrainIcons, and column 0
// is the one TimetableList hides.
constexpr int kTrainWidths[] = {0, 50, 72, 72, 70, 18, 72, 50, 18, 72, 50, 50, 50, 50, 50, 60, 60};
// The columns that take rsPlaneColumnCaption[1..9] and rsTrainColumnCaption[1..14].
constexpr int kFlightCaptioned[] = {1, 2, 4, 5, 7, 8, 9, 10, 11};
// Columns 5 and 8 are left out because they hold icons, so message numbers and column numbers
// drift apart: column 6 takes rsTrainColumnCaption[5] and column 16 takes [14].
constexpr int kTrainCaptioned[] = {1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
// lvCaptions' column g covers the train columns after kTrainGroupEnds[g - 1]
// up to kTrainGroupEnds[g].
constexpr std::array<int, 4> kTrainGroupEnds = {0, 4, 12, 16};

// The rows of a timetable, 18 pixels high and ruled, and the weather icon of
// a city with a weather code in the icon cells.
class TTimetableDelegate : public QStyledItemDelegate {
 public:
  // Icons is copied but Images is kept as a bare pointer, so the image list must outlive the
  // delegate.
  TTimetableDelegate(QObject* Parent, const std::set<int>& Icons, const vcl::TImageList* Images)
      : QStyledItemDelegate(Parent), icons_(Icons), images_(Images) {}

  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    return {QStyledItemDelegate::sizeHint(Option, Index).width(), kRowHeight};
  }

  // Ordinary columns are left to the base class. An icon cell shows its background and, if the
  // city in the next column has a weather code, the picture. Both kinds then get a right and a
  // bottom rule.
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    if (!icons_.count(Index.column())) {
      QStyledItemDelegate::paint(Painter, Option, Index);
    } else {
      // The cell's background only, then the icon.
      QStyleOptionViewItem cell = Option;
      // Fills in the row's text and colours; the text is then cleared, so the style draws only the
      // background and the selection.
      initStyleOption(&cell, Index);
      cell.text.clear();
      const QWidget* view = Option.widget;
      (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &cell, Painter, view);
      // The icon belongs to the city one column to the right: the cell in column 3 reads column 4.
      // StartCityWeather is called with the same column + 1, so drawing and clicking agree on the
      // city.
      const std::string city = FromQ(Index.sibling(Index.row(), Index.column() + 1).data().toString());
      if (!CityCodeLookup(city, "WeatherOnline").empty())
        images_->Draw(*Painter, Option.rect.left() + 1, Option.rect.top() + 1, kWeatherImage);
    }
    // The painter is shared with the cells drawn afterwards, so the pen is put back once the rules
    // are drawn.
    Painter->save();
    Painter->setPen(Option.palette.color(QPalette::Midlight));
    Painter->drawLine(Option.rect.topRight(), Option.rect.bottomRight());
    Painter->drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
    Painter->restore();
  }

 private:
  const std::set<int> icons_;
  // Not owned; it points to the form's ImageList1.
  const vcl::TImageList* images_;
};

// The pointer over a list's rows.
class TListPointer : public QObject {
 public:
  // The list owns this object, so callers need not keep or delete it. Move and Press are called
  // unchecked and must be set; DoubleClick may be null, as it is for the flights.
  TListPointer(QAbstractItemView* List, std::function<void(const QPoint&)> Move,
               std::function<void(Qt::MouseButton, const QPoint&)> Press, std::function<void()> DoubleClick)
      : QObject(List), move_(std::move(Move)), press_(std::move(Press)), doubleClick_(std::move(DoubleClick)) {
    // Without tracking, Qt reports moves only while a button is held, and the hand cursor and
    // TrainRow would not follow the pointer.
    List->viewport()->setMouseTracking(true);
    // Mouse events of an item view arrive at its viewport, and their positions are in the
    // viewport's coordinates, which indexAt expects.
    List->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    const QEvent::Type type = Event->type();
    // Qt delivers the second press of a double click as MouseButtonDblClick, so a double click
    // calls press_ once and then doubleClick_.
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
      return false;
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    if (type == QEvent::MouseMove)
      move_(mouse->position().toPoint());
    else if (type == QEvent::MouseButtonPress)
      press_(mouse->button(), mouse->position().toPoint());
    else if (doubleClick_)
      doubleClick_();
    // The event is passed on in every case, so the list still selects rows by itself.
    return false;
  }

 private:
  std::function<void(const QPoint&)> move_;
  std::function<void(Qt::MouseButton, const QPoint&)> press_;
  std::function<void()> doubleClick_;
};

// A name edit lying over the text of its drop-down list, whose button stays
// visible beside it; typing goes on in the edit while the list is down.
class TNameEdit : public QObject {
 public:
  // The combo becomes the parent of both this object and the edit. Two widgets are watched: the
  // combo for its size and its list for the keys pressed while it is down.
  TNameEdit(QComboBox* Combo, QLineEdit* Edit) : QObject(Combo), combo_(Combo), list_(Combo->view()), edit_(Edit) {
    Edit->setParent(Combo);
    Combo->setMaxVisibleItems(12);
    Combo->installEventFilter(this);
    list_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // The style works out where the combo's text field lies, and the edit is fitted to it at each
    // resize, which leaves the drop-down button uncovered.
    if (Watched == combo_ && Event->type() == QEvent::Resize) {
      QStyleOptionComboBox option;
      option.initFrom(combo_);
      edit_->setGeometry(
          combo_->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo_));
    } else if (Watched == list_ && Event->type() == QEvent::KeyPress) {
      // Keys that move through the list, pick from it or close it stay with the list. Any other
      // key goes to the edit, where a changed text refills the list through AutoCompleteCity.
      switch (static_cast<QKeyEvent*>(Event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
          break;
        default:
          QApplication::sendEvent(edit_, Event);
          // Stops the key here; otherwise the list would also use the typed letter for its own
          // keyboard search.
          return true;
      }
    }
    return false;
  }

 private:
  QComboBox* combo_;
  QAbstractItemView* list_;
  QLineEdit* edit_;
};

// Returns the combo and hands back its edit through Edit. Parent may be null, since QueryTab later
// gives the combo its parent; the edit gets the combo as its parent in TNameEdit.
QComboBox* NameCombo(QWidget* Parent, const char* ComboName, const char* EditName, QLineEdit*& Edit) {
  auto* combo = vcl::Named(new QComboBox(Parent), ComboName);
  combo->setMinimumWidth(150);
  Edit = vcl::Named(new QLineEdit, EditName);
  Edit->setFrame(false);
  new TNameEdit(combo, Edit);
  return combo;
}

QLabel* HintLabel(const char* Name, const std::string& Caption) {
  auto* label = vcl::Named(new QLabel(ToQ(Caption)), Name);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// A timetable list: ruled rows of 18 pixels, whole rows selected, sorted by
// a header click (a second click reverses), the first column hidden.
template <size_t N>
vcl::TListView* TimetableList(const char* Name, const int (&Widths)[N], const std::set<int>& Icons,
                              const vcl::TImageList* Images, QMenu* Popup) {
  auto* list = vcl::Named(new vcl::TListView, Name);
  list->setColumnCount(N);
  // The captions stay empty here; SetColumnCaptions fills them when the page is shown.
  list->setHeaderLabels(QStringList(N, QString()));
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setAllColumnsShowFocus(true);
  list->setUniformRowHeights(true);
  list->setItemDelegate(new TTimetableDelegate(list, Icons, Images));
  QHeaderView* header = list->header();
  // Comes before the widths, because the style's default minimum could otherwise widen the 18
  // pixel icon columns.
  header->setMinimumSectionSize(0);
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  // Section -1 means that no column carries the sort arrow at first.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  for (size_t c = 0; c < N; ++c) list->setColumnWidth(static_cast<int>(c), Widths[c]);
  // Hidden, but its text can still be read: lvLiecheDblClick passes text(0) of the row to
  // ShowTrainDetail.
  list->setColumnHidden(0, true);
  QObject::connect(header, &QHeaderView::sectionClicked, list, [list, header](int Column) {
    const bool again = header->sortIndicatorSection() == Column && header->sortIndicatorOrder() == Qt::AscendingOrder;
    list->sortItems(Column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
  });
  AttachPopupMenu(list, Popup);
  return list;
}

// The page: the query tabs with their button beside them over the lists.
QWidget* TimetablePage(QTabWidget* Tabs, QPushButton* Query, const QList<QWidget*>& Lists) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(Tabs, 1);
  top->addWidget(Query, 0, Qt::AlignBottom);
  layout->addLayout(top);
  layout->setSpacing(4);
  // Only the last list stretches. On the train page lvCaptions therefore keeps its own height
  // directly above lvLieche, which takes the remaining space.
  for (QWidget* list : Lists) layout->addWidget(list, list == Lists.back() ? 1 : 0);
  // The fixed height keeps the query tabs from sharing the spare height with the list.
  Tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return page;
}

// A tab of query controls in a row over their hint.
QWidget* QueryTab(const QList<QWidget*>& Controls, QLabel* Hint) {
  auto* tab = new QWidget;
  auto* layout = new QGridLayout(tab);
  auto* row = new QHBoxLayout;
  for (QWidget* control : Controls) {
    control->setParent(tab);
    row->addWidget(control);
  }
  // Takes up the spare width, so the controls stay together at the left.
  row->addStretch();
  layout->addLayout(row, 0, 0);
  Hint->setParent(tab);
  layout->addWidget(Hint, 1, 0);
  return tab;
}

// The lines of an enciphered name list; List stays as it was when the file
// is missing or cannot be read.
void LoadNameList(const std::string& FileName, std::vector<std::string>& List) {
  // Reads the whole text first and replaces List only after that has succeeded. The vector itself
  // is kept, because the completion handlers hold pointers to PlaneCityList and TrainCityList.
  if (!FileExists(FileName)) return;
  std::string text;
  try {
    DecryptFileToText(FileName, g_TravelListPassPhrase, text);
  } catch (const std::exception&) {
    return;
  }
  TStringList lines;
  lines.SetText(text);
  List.clear();
  // Empty lines are dropped; AutoCompleteCity would otherwise offer them as blank rows when
  // nothing is typed.
  for (int i = 0; i < lines.Count(); ++i)
    if (!lines[i].empty()) List.push_back(lines[i]);
}

// Columns take the messages Message[1], Message[2], ... as their captions,
// each column at least as wide as its caption.
template <size_t N>
void SetColumnCaptions(vcl::TListView* List, const int (&Columns)[N], const std::string& Message) {
  // Messages count from 1 and the array from 0. For the flights n = 2 gives column 4 the text of
  // rsPlaneColumnCaption[3].
  for (size_t n = 0; n < N; ++n) {
    List->headerItem()->setText(Columns[n], ToQ(GetLangString(Message + "[" + IntToStr(n + 1) + "]")));
    FitColumnToCaption(List, Columns[n]);
  }
}

// The main window's pictures, once the resource folder is known.
void LoadMainImages(vcl::TImageList* Images) {
  // Both pages call this on showing; the count check loads the file for the first one only.
  if (!Images->Count()) LoadPngToImageList(g_ResPath + "MainImages.png", Images, clWhite);
}

}  // namespace

// The arrows and the lists' captions are the pages' own.
const std::vector<const char*> TFrmMain::TravelPagesUntranslated{"lblQry1HB", "lblQry1LC", "lvHangban", "lvLieche"};

// Builds both pages and connects them, but reads no captions, pictures or name lists; these wait
// for ShowFlightsPage and ShowTrainsPage, which are reached through the hooks.
void TFrmMain::CreateTravelPages() {
  // Created switched off; StartCityWeather turns it on while a forecast is awaited.
  Timer_TrainWeather = new vcl::TTimer(this, 1000, false);
  Timer_TrainWeather->OnTimer = [this] { Timer_TrainWeatherTimer(); };
  g_PageHooks.ShowFlightsPage = [this] { ShowFlightsPage(); };
  g_PageHooks.ShowTrainsPage = [this] { ShowTrainsPage(); };

  actOutputDataPlane = PageAction(this, "actOutputDataPlane", "Export Shown Records (Excel)");
  actOutputDataTrain = PageAction(this, "actOutputDataTrain", "Export Shown Records (Excel)");
  actShowTrainList = PageAction(this, "actShowTrainList", "Stops of the Train");
  connect(actOutputDataPlane, &QAction::triggered, this, &TFrmMain::actOutputDataPlaneExecute);
  connect(actOutputDataTrain, &QAction::triggered, this, &TFrmMain::actOutputDataTrainExecute);
  connect(actShowTrainList, &QAction::triggered, this, &TFrmMain::actShowTrainListExecute);
  PMplane = vcl::Named(new QMenu(this), "PMplane");
  PMplane->addAction(actOutputDataPlane);
  pmTrainInfo = vcl::Named(new QMenu(this), "pmTrainInfo");
  pmTrainInfo->addAction(actShowTrainList);
  pmTrainInfo->addSeparator();
  pmTrainInfo->addAction(actOutputDataTrain);

  // Page 7.
  RzPgHangBan = vcl::Named(new QTabWidget, "RzPgHangBan");
  chkQry1HBTurn = vcl::Named(new QCheckBox(QStringLiteral("Return")), "chkQry1HBTurn");
  lblQry1HB = vcl::Named(new QLabel(QStringLiteral("-->")), "lblQry1HB");
  cmbQry1HB1 = NameCombo(nullptr, "cmbQry1HB1", "edtQry1HB1", edtQry1HB1);
  cmbQry1HB2 = NameCombo(nullptr, "cmbQry1HB2", "edtQry1HB2", edtQry1HB2);
  // The order of the tabs matters: actQryHBExecute switches on the current index, 0 for city to
  // city, 1 for the flight and 2 for the airport.
  RzPgHangBan->addTab(
      QueryTab({chkQry1HBTurn, cmbQry1HB1, lblQry1HB, cmbQry1HB2},
               HintLabel("lblQry1HBhelp", "Enter the city's name or its pinyin initials, e.g. BJX for Beijing West")),
      QStringLiteral("City to City"));
  edtQry2HB = vcl::Named(new QLineEdit, "edtQry2HB");
  edtQry2HB->setMinimumWidth(150);
  RzPgHangBan->addTab(
      QueryTab({edtQry2HB},
               HintLabel("lblQry2HBhelp", "Enter the city's name or its pinyin initials, e.g. BJ for Beijing")),
      QStringLiteral("Flight"));
  rdbQry3HB1 = vcl::Named(new QRadioButton(QStringLiteral("Arrivals")), "rdbQry3HB1");
  rdbQry3HB2 = vcl::Named(new QRadioButton(QStringLiteral("Departures")), "rdbQry3HB2");
  // One of the two is checked from the start, so an airport query has a direction without further
  // input.
  rdbQry3HB1->setChecked(true);
  cmbQry3HB = NameCombo(nullptr, "cmbQry3HB", "edtQry3HB", edtQry3HB);
  RzPgHangBan->addTab(
      QueryTab({rdbQry3HB1, rdbQry3HB2, cmbQry3HB},
               HintLabel("lblQry3HBhelp", "Enter the city's name or its pinyin initials, e.g. BJ for Beijing")),
      QStringLiteral("Airport"));
  RzBitBtn1 = vcl::Named(new QPushButton(QStringLiteral("Query")), "RzBitBtn1");
  lvHangban = TimetableList("lvHangban", kFlightWidths, kFlightIcons, &ImageList1, PMplane);
  SetPageContent(7, TimetablePage(RzPgHangBan, RzBitBtn1, {lvHangban}));

  // Page 8.
  RzPgLieche = vcl::Named(new QTabWidget, "RzPgLieche");
  chkQry1LCTurn = vcl::Named(new QCheckBox(QStringLiteral("Return")), "chkQry1LCTurn");
  lblQry1LC = vcl::Named(new QLabel(QStringLiteral("-->")), "lblQry1LC");
  cmbQry1LC1 = NameCombo(nullptr, "cmbQry1LC1", "edtQry1LC1", edtQry1LC1);
  cmbQry1LC2 = NameCombo(nullptr, "cmbQry1LC2", "edtQry1LC2", edtQry1LC2);
  // Here too the order is fixed, since the tab's index becomes TrainQueryKind and is passed on to
  // QueryTrains and ShowTrainDetail.
  RzPgLieche->addTab(
      QueryTab({chkQry1LCTurn, cmbQry1LC1, lblQry1LC, cmbQry1LC2},
               HintLabel("lblQry1LChelp", "Hint: a station may be typed as its pinyin initials, e.g. BJ for Beijing")),
      QStringLiteral("Station to Station"));
  edtQry2LC = vcl::Named(new QLineEdit, "edtQry2LC");
  edtQry2LC->setMinimumWidth(150);
  RzPgLieche->addTab(QueryTab({edtQry2LC}, HintLabel("lblQry2LChelp", "Hint: double-click a train to see its stops")),
                     QStringLiteral("Train"));
  cmbQry3LC = NameCombo(nullptr, "cmbQry3LC", "edtQry3LC", edtQry3LC);
  RzPgLieche->addTab(
      QueryTab({cmbQry3LC}, HintLabel("lblQry3LChelp", "Hint: click the header above the results to sort them")),
      QStringLiteral("Station"));
  Button2 = vcl::Named(new QPushButton(QStringLiteral("Query")), "Button2");
  lvCaptions = vcl::Named(new vcl::TListView, "lvCaptions");
  lvLieche = TimetableList("lvLieche", kTrainWidths, kTrainIcons, &ImageList1, pmTrainInfo);
  // The empty first caption stands for the hidden column 0; the other three match the ranges in
  // kTrainGroupEnds.
  MakeHeaderGroups(lvCaptions,
                   {QString(), QStringLiteral("Train"), QStringLiteral("Journey"), QStringLiteral("Fares (yuan)")},
                   lvLieche);
  SetPageContent(8, TimetablePage(RzPgLieche, Button2, {lvCaptions, lvLieche}));

  connect(RzBitBtn1, &QPushButton::clicked, this, &TFrmMain::actQryHBExecute);
  connect(Button2, &QPushButton::clicked, this, &TFrmMain::actQryLCExecute);
  // 13 is the Enter key's code. Both flight edits can share one handler because it runs the query
  // of whichever tab is current.
  connect(edtQry2HB, &QLineEdit::returnPressed, this, [this] { edtQry3HBKeyPress(13); });
  connect(edtQry3HB, &QLineEdit::returnPressed, this, [this] { edtQry3HBKeyPress(13); });
  connect(edtQry2LC, &QLineEdit::returnPressed, this, [this] { edtQry3LCKeyPress(13); });
  connect(edtQry3LC, &QLineEdit::returnPressed, this, [this] { edtQry3LCKeyPress(13); });
  connect(chkQry1HBTurn, &QCheckBox::clicked, this, &TFrmMain::chkQry1HBTurnClick);
  connect(chkQry1LCTurn, &QCheckBox::clicked, this, &TFrmMain::chkQry1LCTurnClick);
  // Ties each completing edit to its combo and name list. The lists are passed by address, so
  // names loaded later are found without connecting again. edtQry2HB and edtQry2LC have no
  // completion.
  for (auto [edit, combo, list] : {std::tuple{edtQry1HB1, cmbQry1HB1, &PlaneCityList},
                                   {edtQry1HB2, cmbQry1HB2, &PlaneCityList},
                                   {edtQry3HB, cmbQry3HB, &PlaneCityList},
                                   {edtQry1LC1, cmbQry1LC1, &TrainCityList},
                                   {edtQry1LC2, cmbQry1LC2, &TrainCityList},
                                   {edtQry3LC, cmbQry3LC, &TrainCityList}}) {
    connect(edit, &QLineEdit::textChanged, this,
            [edit = edit, combo = combo, list = list] { AutoCompleteCity(edit, combo, *list); });
    // The activated signal comes only from a user's choice, so clearing and refilling the combo
    // while typing does not overwrite the edit.
    connect(combo, &QComboBox::activated, this, [edit = edit, combo = combo] { ComboPickToEdit(combo, edit); });
  }
  // The flights have no detail window, hence the null double click handler.
  new TListPointer(
      lvHangban, [this](const QPoint& Pos) { lvHangbanMouseMove(Pos); },
      [this](Qt::MouseButton Button, const QPoint& Pos) { lvHangbanMouseDown(Button, Pos); }, nullptr);
  new TListPointer(
      lvLieche, [this](const QPoint& Pos) { lvLiecheMouseMove(Pos); },
      [this](Qt::MouseButton Button, const QPoint& Pos) { lvLiecheMouseDown(Button, Pos); },
      [this] { lvLiecheDblClick(); });

  // The hooks go with the pages.
  connect(lvHangban, &QObject::destroyed, [] {
    // Both hooks capture the form, so they are emptied when its flight list is destroyed; a later
    // call would otherwise reach a form that is gone.
    g_PageHooks.ShowFlightsPage = nullptr;
    g_PageHooks.ShowTrainsPage = nullptr;
  });
}

void TFrmMain::ShowFlightsPage() {
  LoadMainImages(&ImageList1);
  RzPgHangBan->setCurrentIndex(0);
  SetFlightColumnCaptions();
  // Read again at each showing; if that fails, the names loaded before remain in use.
  LoadNameList(g_ResPath + "PlaneCity.txt", PlaneCityList);
  SetStatusText(1, "");
  SetStatusText(2, "");
  SetStatusText(3, GetLangString("rsPlaneExplain"));
}

void TFrmMain::ShowTrainsPage() {
  LoadMainImages(&ImageList1);
  RzPgLieche->setCurrentIndex(0);
  // The captions are set at the first showing only, while the groups below are aligned at every
  // showing.
  if (!trainCaptionsSet_) {
    SetTrainColumnCaptions();
    trainCaptionsSet_ = true;
  }
  // Follows the captions, because fitting a column to its caption can widen it and shift the group
  // borders.
  ArrangeTrainColumnGroups();
  LoadNameList(g_ResPath + "TrainCity.txt", TrainCityList);
  SetStatusText(3, GetLangString("rsTrainExplain"));
}

void TFrmMain::SetFlightColumnCaptions() { SetColumnCaptions(lvHangban, kFlightCaptioned, "rsPlaneColumnCaption"); }

void TFrmMain::SetTrainColumnCaptions() { SetColumnCaptions(lvLieche, kTrainCaptioned, "rsTrainColumnCaption"); }

// With the ends 0, 4, 12 and 16 the groups cover columns 1 to 4, 5 to 12 and 13 to 16. At the
// starting widths the first is 50 + 72 + 72 + 70 = 264 pixels wide.
void TFrmMain::ArrangeTrainColumnGroups() { AlignHeaderGroups(lvCaptions, lvLieche, kTrainGroupEnds); }

// Runs the query of the current flight tab once sign-in and the VIP check have both passed. An
// exception ends the query without a message.
void TFrmMain::actQryHBExecute() {
  try {
    // Kept in the form, because Timer_TrainWeatherTimer needs these captions later for the weather
    // window.
    DayCaptions = NextDayCaptions();
    if (!SignInToService(0, 0) || !CheckVIP()) return;
    const TStatusText status = [this](int Index, const std::string& Text) { SetStatusText(Index, Text); };
    // City names go through CityAlias first, so a few common names are replaced by the longer ones
    // used for the query.
    auto city = [](const QLineEdit* Edit) { return CityAlias(FromQ(Edit->text())); };
    switch (RzPgHangBan->currentIndex()) {
      case 0:
        // With the return box checked the two cities change places; the edits themselves keep
        // their text.
        if (chkQry1HBTurn->isChecked())
          QueryFlights(0, city(edtQry1HB2), city(edtQry1HB1), false, lvHangban, status);
        else
          QueryFlights(0, city(edtQry1HB1), city(edtQry1HB2), false, lvHangban, status);
        break;
      case 1:
        // An empty edit sends no query, and the list keeps its rows.
        if (!edtQry2HB->text().isEmpty()) QueryFlights(1, city(edtQry2HB), "", false, lvHangban, status);
        break;
      case 2:
        if (rdbQry3HB1->isChecked() || rdbQry3HB2->isChecked())
          QueryFlights(2, city(edtQry3HB), "", rdbQry3HB2->isChecked(), lvHangban, status);
        break;
    }
  } catch (const std::exception&) {
  }
}

void TFrmMain::actQryLCExecute() {
  try {
    DayCaptions = NextDayCaptions();
    if (!SignInToService(0, 0) || !CheckVIP()) return;
    const TStatusText status = [this](int Index, const std::string& Text) { SetStatusText(Index, Text); };
    // Station names are only trimmed; the aliases of CityAlias apply to flights alone.
    auto station = [](const QLineEdit* Edit) { return Trim(FromQ(Edit->text())); };
    // Remembered for lvLiecheDblClick, since the user may change tabs while the results are still
    // listed. It is set after the sign-in checks, so a refused query leaves the kind of the
    // earlier one.
    TrainQueryKind = RzPgLieche->currentIndex();
    if (TrainQueryKind == 0 && chkQry1LCTurn->isChecked())
      QueryTrains(0, station(edtQry1LC2), station(edtQry1LC1), lvLieche, status);
    else if (TrainQueryKind == 0)
      QueryTrains(0, station(edtQry1LC1), station(edtQry1LC2), lvLieche, status);
    else if (TrainQueryKind == 1)
      QueryTrains(1, station(edtQry2LC), "", lvLieche, status);
    else if (TrainQueryKind == 2)
      QueryTrains(2, station(edtQry3LC), "", lvLieche, status);
  } catch (const std::exception&) {
  }
}

void TFrmMain::edtQry3HBKeyPress(int Key) {
  if (Key == 13) actQryHBExecute();
}

void TFrmMain::edtQry3LCKeyPress(int Key) {
  if (Key == 13) actQryLCExecute();
}

// Refills the drop-down with the entries that begin with the typed text, ignoring case: "bj" finds
// an entry "BJ--北京". An empty edit matches every entry, and no match closes the list.
void TFrmMain::AutoCompleteCity(QLineEdit* Edit, QComboBox* Combo, const std::vector<std::string>& List) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString typed = Edit->text().toUpper();
  Combo->clear();
  for (const std::string& entry : List) {
    const QString text = ToQ(entry);
    if (text.toUpper().startsWith(typed)) Combo->addItem(text);
  }
  if (Combo->count() > 0)
    Combo->showPopup();
  else
    Combo->hidePopup();
  QApplication::restoreOverrideCursor();
}

void TFrmMain::ComboPickToEdit(QComboBox* Combo, QLineEdit* Edit) {
  // Copied before setText, because the changed text makes AutoCompleteCity clear and refill this
  // combo.
  const QString entry = Combo->currentText();
  const qsizetype dashes = entry.indexOf(QStringLiteral("--"));
  // Keeps what follows the first "--": in "BJ--北京" it is found at 2, so the text from 4 on, "北京",
  // goes into the edit. An entry without dashes is taken whole.
  Edit->setText(dashes < 0 ? entry : entry.mid(dashes + 2));
  // Setting the text may have opened the list again through AutoCompleteCity, so it is closed
  // last.
  Combo->hidePopup();
}

// Compares the whole name, so a name with extra blanks or letters comes back unchanged.
std::string TFrmMain::CityAlias(const std::string& Name) {
  if (Name == "中甸" || Name == "迪庆") return "迪庆香格里拉";
  if (Name == "景洪西双版纳") return "景洪嘎洒西双版纳";
  if (Name == "芒市") return "德宏芒市";
  return Name;
}

void TFrmMain::chkQry1HBTurnClick() {
  // The arrow is display only; actQryHBExecute reads the check box itself.
  lblQry1HB->setText(chkQry1HBTurn->isChecked() ? QStringLiteral("<--") : QStringLiteral("-->"));
}

void TFrmMain::chkQry1LCTurnClick() {
  lblQry1LC->setText(chkQry1LCTurn->isChecked() ? QStringLiteral("<--") : QStringLiteral("-->"));
}

void TFrmMain::lvHangbanMouseMove(const QPoint& Pos) {
  const QModelIndex cell = lvHangban->indexAt(Pos);
  // The hand appears over the whole icon column, even in rows whose city has no weather code and
  // so no icon.
  if (cell.isValid() && kFlightIcons.count(cell.column()))
    lvHangban->viewport()->setCursor(Qt::PointingHandCursor);
  else
    lvHangban->viewport()->unsetCursor();
}

void TFrmMain::lvLiecheMouseMove(const QPoint& Pos) {
  const QModelIndex cell = lvLieche->indexAt(Pos);
  // Remembers the row for lvLiecheDblClick, which receives no position. Off the rows the last
  // value stays.
  if (cell.isValid()) TrainRow = cell.row();
  if (cell.isValid() && kTrainIcons.count(cell.column()))
    lvLieche->viewport()->setCursor(Qt::PointingHandCursor);
  else
    lvLieche->viewport()->unsetCursor();
}

void TFrmMain::lvHangbanMouseDown(Qt::MouseButton, const QPoint& Pos) {
  const QModelIndex cell = lvHangban->indexAt(Pos);
  // Any mouse button starts the forecast. The city stands one column to the right of the icon.
  if (cell.isValid() && kFlightIcons.count(cell.column()))
    StartCityWeather(lvHangban->topLevelItem(cell.row()), cell.column() + 1, GetLangString("rsWarning"));
}

void TFrmMain::lvLiecheMouseDown(Qt::MouseButton Button, const QPoint& Pos) {
  const QModelIndex cell = lvLieche->indexAt(Pos);
  // A press on an icon whose city has no code ends here, after StartCityWeather has shown its
  // message; all other presses go on to the alignment below.
  if (cell.isValid() && kTrainIcons.count(cell.column()) &&
      !StartCityWeather(lvLieche->topLevelItem(cell.row()), cell.column() + 1,
                        cell.column() == 5 ? "" : GetLangString("rsWarning")))
    return;
  // Brings the group captions back in line with column widths that may have changed since the last
  // alignment.
  if (Button == Qt::LeftButton) ArrangeTrainColumnGroups();
}

// Starts fetching a city's forecast and returns at once; Timer_TrainWeatherTimer shows it when the
// file has arrived. Returns false, with a message under Title, if the city has no code.
bool TFrmMain::StartCityWeather(QTreeWidgetItem* Item, int CityColumn, const std::string& Title) {
  const std::string city = FromQ(Item->text(CityColumn));
  const std::string code = CityCodeLookup(city, "WeatherOnline");
  if (code.empty()) {
    SkinMessageBox("没有[" + city + "]的天气预报信息！", Title, false);
    return false;
  }
  WeatherCity = city;
  // The timer takes the file's existence as the sign that the forecast is ready, so an older file
  // must go before the plugin starts; otherwise the previous city's weather would be shown under
  // the new name.
  DeleteFile(StationWeatherFile());
  RunCityWeatherPlugin(city, code);
  Timer_TrainWeather->SetEnabled(true);
  return true;
}

// Looks for the forecast file at each tick. Until it exists, tmrCloseWait is kept enabled and the
// polling goes on.
void TFrmMain::Timer_TrainWeatherTimer() {
  tmrCloseWait->SetEnabled(true);
  if (!FileExists(StationWeatherFile())) return;
  // Both timers are switched off before the window is shown, so no further tick opens the same
  // forecast again.
  Timer_TrainWeather->SetEnabled(false);
  tmrCloseWait->SetEnabled(false);
  ShowTrainWeather(WeatherCity, DayCaptions);
}

void TFrmMain::lvLiecheDblClick() {
  // Gives null when TrainRow is not a row of the present list, for example after a shorter result
  // has replaced a longer one.
  QTreeWidgetItem* train = lvLieche->topLevelItem(TrainRow);
  if (!train) return;
  std::string first, second;
  // Picks the stations in the order actQryLCExecute used, swapped when the return box is checked.
  // A query by train, kind 1, leaves both empty, and one by station fills only the first.
  if (TrainQueryKind == 0) {
    first = FromQ((chkQry1LCTurn->isChecked() ? edtQry1LC2 : edtQry1LC1)->text());
    second = FromQ((chkQry1LCTurn->isChecked() ? edtQry1LC1 : edtQry1LC2)->text());
  } else if (TrainQueryKind == 2) {
    first = FromQ(edtQry3LC->text());
  }
  const std::string name = FromQ(train->text(1));
  // A train whose window is already open is brought to the front instead of being opened a second
  // time.
  if (BringTrainFormToTop(name)) return;
  ShowTrainDetail(FromQ(train->text(0)), name, first, second, TrainQueryKind);
}

// Unlike the queries, a failed export tells the user, with the exception's text as the message.
void TFrmMain::actOutputDataPlaneExecute() {
  try {
    ExportExtListView(lvHangban);
  } catch (const std::exception& e) {
    SkinMessageBox(e.what(), GetLangString("rsWarning"), false);
  }
}

void TFrmMain::actOutputDataTrainExecute() {
  try {
    ExportExtListView(lvLieche);
  } catch (const std::exception& e) {
    SkinMessageBox(e.what(), GetLangString("rsWarning"), false);
  }
}
