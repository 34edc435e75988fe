/*
 * Lists the stops of one train and leads from a chosen stop to its weather. The constructor builds
 * the widgets; the first show fetches the stops, colours the travelled section and puts the times
 * in the status bar. A header-only list above the stops carries the group headings, and its widths
 * have to be copied again after those of the stop list change. Selecting a stop that has no open
 * weather window deletes the shared station weather file, starts the city's weather run and polls
 * for the new file until it appears or the wait timer ends the polling.
 */
#include "online/USelTrain.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOption>
#include <QVBoxLayout>
#include <cstdlib>
#include <exception>
#include <vector>

#include "online/uScriptWeatherThread.h"
#include "online/uTravel.h"
#include "online/uWeatherMacros.h"
#include "online/uWebService.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Timer.h"
#include "platform/xml/Reply.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

struct TColumn {
  const char* Caption;
  int Width;
};
// The stop columns after the empty first one.
constexpr TColumn kStopColumns[10] = {{"Station", 80},      {"Arrives", 50},     {"Departs", 50},   {"Distance", 50},
                                      {"Elapsed", 50},      {"Speed", 50},       {"Hard seat", 55}, {"Soft seat", 55},
                                      {"Hard sleeper", 60}, {"Soft sleeper", 60}};
// lvCaptions' groups: its column 1 over stop columns 1 to 3, 2 over 4 to 6,
// 3 over 7 to 10.
constexpr const char* kGroups[4] = {"", "Stop", "Run", "Fare"};
// Entry g is the last stop column under heading g, and a group starts one after the previous
// entry. A stop column added or removed shifts every later end.
constexpr std::array<int, 4> kGroupEnds = {0, 3, 6, 10};

const QColor kInside(0, 0, 255), kOutside(255, 0, 0);

// Minutes as hours "00" and minutes "00" with their units.
std::string DurationText(int Minutes) {
  // Quotient and remainder are the whole hours and the minutes left: 135 gives 2 and 15, shown as
  // 02 and 15 with their units.
  const std::div_t parts = std::div(Minutes, 60);
  return FormatFloat("00", parts.quot) + GetLangString("rsSelTrainHour") + FormatFloat("00", parts.rem) +
         GetLangString("rsSelTrainMinute");
}

}  // namespace

// The title also identifies the window: BringTrainFormToTop compares whole titles, so both sides
// have to build it here.
std::string TrainWindowCaption(const std::string& TrainName) { return "车次：" + TrainName; }

void MakeHeaderGroups(vcl::TListView* Groups, const QStringList& Captions, const vcl::TListView* List) {
  Groups->setHeaderLabels(Captions);
  QHeaderView* header = Groups->header();
  // Without this the style's minimum width could keep a heading wider than the columns under it.
  header->setMinimumSectionSize(0);
  header->setSectionsMovable(false);
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setStretchLastSection(false);
  Groups->setFocusPolicy(Qt::NoFocus);
  Groups->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Groups->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Groups->setFrameShape(QFrame::NoFrame);
  // With the height fixed to the header's own, no room is left for rows.
  Groups->setFixedHeight(header->sizeHint().height());
  // The group list's own scroll bar is off, so its header takes its offset from List, which has to
  // exist before this call.
  QObject::connect(List->horizontalScrollBar(), &QScrollBar::valueChanged, header, &QHeaderView::setOffset);
}

void FitColumnToCaption(vcl::TListView* List, int Column) {
  const QHeaderView* header = List->header();
  QStyleOptionHeader caption;
  // Supplies the header's font metrics and state, from which the style works out the text size
  // plus its margins.
  caption.initFrom(header);
  caption.text = List->headerItem()->text(Column);
  const int fit = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &caption, QSize(), header).width();
  if (List->columnWidth(Column) < fit) List->setColumnWidth(Column, fit);
}

void AlignHeaderGroups(vcl::TListView* Groups, const vcl::TListView* List, const std::array<int, 4>& Ends) {
  Groups->setColumnWidth(0, List->columnWidth(0));
  // With the starting widths of kStopColumns, group 1 is 80 + 50 + 50 = 180 wide, group 2 is 150
  // and group 3 is 55 + 55 + 60 + 60 = 230.
  for (int group = 1; group < 4; ++group) {
    int width = 0;
    for (int c = Ends[group - 1] + 1; c <= Ends[group]; ++c) width += List->columnWidth(c);
    Groups->setColumnWidth(group, width);
  }
}

TFrmSelTrain::TFrmSelTrain(const std::string& TNID, const std::string& TrainName, const std::string& FromStation,
                           const std::string& ToStation, int QueryKind)
    : QWidget(nullptr, Qt::Tool),
      TNID(TNID),
      TrainName(TrainName),
      FromStation(FromStation),
      ToStation(ToStation),
      QueryKind(QueryKind),
      lvCaptions(new vcl::TListView(this)),
      lvTrain(new vcl::TListView(this)),
      statTrain(new QStatusBar(this)),
      Timer_TrainWeather(new vcl::TTimer(this, 1000, false)),
      tmrCloseWait(new vcl::TTimer(this, 5000, false)),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FrmSelTrain"));
  // Closing frees the window, so it has to be created with new, as ShowTrainDetail does.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(ToQ(TrainWindowCaption(TrainName)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  lvCaptions->setObjectName(QStringLiteral("lvCaptions"));
  QStringList groups;
  for (const char* group : kGroups) groups << QLatin1String(group);
  MakeHeaderGroups(lvCaptions, groups, lvTrain);
  layout->addWidget(lvCaptions);

  lvTrain->setObjectName(QStringLiteral("lvTrain"));
  QStringList captions{QString()};
  for (const TColumn& column : kStopColumns) captions << QLatin1String(column.Caption);
  lvTrain->setHeaderLabels(captions);
  lvTrain->header()->setMinimumSectionSize(0);
  lvTrain->header()->setSectionsMovable(false);
  lvTrain->header()->setStretchLastSection(false);
  lvTrain->setColumnWidth(0, 20);
  for (int c = 0; c < 10; ++c) lvTrain->setColumnWidth(c + 1, kStopColumns[c].Width);
  lvTrain->setAllColumnsShowFocus(true);
  lvTrain->setUniformRowHeights(true);
  // Mouse presses on the rows go to the viewport, not to the list itself, so the filter is put
  // there.
  lvTrain->viewport()->installEventFilter(this);
  connect(lvTrain->header(), &QHeaderView::sectionClicked, this, [this] { AlignCaptions(); });
  connect(lvTrain, &QTreeWidget::itemSelectionChanged, this, [this] {
    const QList<QTreeWidgetItem*> selected = lvTrain->selectedItems();
    if (!selected.isEmpty()) lvTrainSelectItem(selected.first());
  });
  layout->addWidget(lvTrain, 1);

  statTrain->setObjectName(QStringLiteral("statTrain"));
  statTrain->setSizeGripEnabled(true);
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(statTrain);
    StatusPanels[i]->setObjectName(QStringLiteral("statTrainPanel%1").arg(i + 1));
    StatusPanels[i]->setTextFormat(Qt::PlainText);  // the service's station names
    LangFrm->IgnoreControls.Add(FromQ(StatusPanels[i]->objectName()));  // the window's own texts
    statTrain->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
  }
  layout->addWidget(statTrain);

  Timer_TrainWeather->OnTimer = [this] { Timer_TrainWeatherTimer(); };
  tmrCloseWait->OnTimer = [this] { tmrCloseWaitTimer(); };
  resize(598, 326);
  // rect() already has the new size: 598 by 326 has its centre at (298, 162), and taking that from
  // the screen's centre gives the window's corner.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  // Comes last because it activates LangFrm and measures captions, for which the columns and the
  // ignore list have to be ready.
  FormCreate();
}

void TFrmSelTrain::FormCreate() {
  // The caption names the train.
  LangFrm->IgnoreFormCaption = true;
  LangFrm->IncludeListViewHead = true;
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
  // Done after the language is applied, so that the widths suit the captions then in force. Column
  // 0 has no caption and keeps its 20 pixels.
  for (int c = 1; c < lvTrain->columnCount(); ++c) FitColumnToCaption(lvTrain, c);
}

void TFrmSelTrain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window hidden and shown again gets another show event; the flag keeps it from fetching the
  // stops anew.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TFrmSelTrain::FormShow() {
  try {
    // Taken before the request, so that an exception in LoadStops still leaves captions for the
    // weather windows.
    DayCaptions = NextDayCaptions();
    LoadStops();
    AlignCaptions();
    StatusPanels[2]->setText(ToQ(GetLangString("rsSelTrainStat3")));
  } catch (const std::exception&) {
  }
}

// One pass adds the rows and notes the two stations; the times are worked out at the last stop,
// whose elapsed time is the whole journey. With 60 minutes elapsed at the start station, a stay of
// 5 there and 200 elapsed at the destination, the section takes 200 - 5 - 60 = 135 minutes. A
// reply without stops empties the list but leaves the status texts.
void TFrmSelTrain::LoadStops() {
  xml::TReply reply;
  if (!ReadServiceList(ServiceFetch("TRAINSINFO.pr.prQueryByTNID.do?TNID=" + ServiceEscape(TNID)), reply)) return;
  std::vector<pugi::xml_node> stops;
  for (pugi::xml_node stop : reply.Root().children("train")) stops.push_back(stop);
  lvTrain->clear();
  From = -1;
  To = -1;
  int board = 0, alight = 0, stay = 0;
  for (size_t i = 0; i < stops.size(); ++i) {
    auto value = [&stop = stops[i]](const char* name) { return std::string(stop.attribute(name).value()); };
    const std::string city = value("CITYNAME"), elapsed = value("NEWTIMELENGTH");
    new QTreeWidgetItem(lvTrain, {QString(), ToQ(city), ToQ(value("ENDTIME")), ToQ(value("STARTTIME")),
                                  ToQ(value("MILIMETER")), ToQ(elapsed), ToQ(value("SPEED")),
                                  ToQ(FormatFare(value("YZ_FARE"))), ToQ(FormatFare(value("RZ_FARE"))),
                                  ToQ(FormatFare(value("YW_FARE"))), ToQ(FormatFare(value("RW_FARE")))});
    // The start station has to match the whole name, while the destination below need only be the
    // beginning of the stop's name. If several stops match, the last one counts.
    if (city == FromStation) {
      From = static_cast<int>(i);
      // The wait at the start station is subtracted later, so that the section counts from the
      // departure.
      stay = MinutesBetweenTimes(value("ENDTIME"), value("STARTTIME"));
      board = std::max(0, TimeTextMinutes(elapsed));
    }
    if (city.starts_with(ToStation)) {
      To = static_cast<int>(i);
      alight = std::max(0, TimeTextMinutes(elapsed));
    }
    if (i + 1 == stops.size()) {
      const int total = std::max(0, TimeTextMinutes(elapsed));
      // By station the section runs to the end of the journey, unless the
      // train starts or ends there; by train number it is the whole journey.
      const bool section = QueryKind == 0 || (QueryKind == 2 && From != 0 && FromStation != city);
      // Kind 0 keeps the To found by name. In kind 2 a start station that is not in the list
      // leaves From at -1 and board and stay at 0, so the section time equals the total.
      if (QueryKind == 2 && section) {
        To = static_cast<int>(i);
        alight = total;
      }
      if (!section) {
        From = -1;
        To = -1;
      }
      StatusPanels[0]->setText(
          ToQ(GetLangString("rsSelTrainStat1") + DurationText(section ? alight - stay - board : total)));
      StatusPanels[1]->setText(ToQ(GetLangString("rsSelTrainStat2") + DurationText(total)));
    }
  }
  // Colours wait until here because From and To can still change at the last stop.
  for (int row = 0; row < lvTrain->topLevelItemCount(); ++row)
    for (int c = 0; c < lvTrain->columnCount(); ++c) lvTrain->topLevelItem(row)->setForeground(c, RowColour(row));
}

QColor TFrmSelTrain::RowColour(int Row) const {
  return (From == -1 && To == -1) || (Row >= From && Row <= To) ? kInside : kOutside;
}

// The widths are copied, not bound, so this runs again on a header click and on a press on the
// rows.
void TFrmSelTrain::AlignCaptions() { AlignHeaderGroups(lvCaptions, lvTrain, kGroupEnds); }

bool TFrmSelTrain::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == lvTrain->viewport() && Event->type() == QEvent::MouseButtonPress) AlignCaptions();
  return QWidget::eventFilter(Watched, Event);
}

void TFrmSelTrain::lvTrainSelectItem(QTreeWidgetItem* Item) {
  Station = FromQ(Item->text(1));
  if (BringTrainWeatherToTop(Station)) return;
  const std::string code = CityCodeLookup(Station, "WeatherOnline");
  if (code.empty()) {
    AppServices().MessageBox("没有[" + Station + "]的天气预报信息！", GetLangString("rsWarning"), false);
    return;
  }
  // The file's presence is the timer's only sign that the run has delivered, so an earlier city's
  // file has to be gone before the run starts.
  DeleteFile(StationWeatherFile());
  RunCityWeatherPlugin(Station, code);
  Timer_TrainWeather->SetEnabled(true);
}

void TFrmSelTrain::Timer_TrainWeatherTimer() {
  // Started before the file test, so that the limit also covers a run that writes no file.
  tmrCloseWait->SetEnabled(true);
  if (!FileExists(StationWeatherFile())) return;
  Timer_TrainWeather->SetEnabled(false);
  tmrCloseWait->SetEnabled(false);
  ShowTrainWeather(Station, DayCaptions);
}

// Gives up without a message; selecting another stop can start the polling again.
void TFrmSelTrain::tmrCloseWaitTimer() {
  Timer_TrainWeather->SetEnabled(false);
  tmrCloseWait->SetEnabled(false);
}

void ShowTrainDetail(const std::string& TNID, const std::string& TrainName, const std::string& FromStation,
                     const std::string& ToStation, int QueryKind) {
  (new TFrmSelTrain(TNID, TrainName, FromStation, ToStation, QueryKind))->show();
}

// Hidden windows do not count: a closed one can stay among the top-level widgets until its
// deferred deletion.
bool BringTrainFormToTop(const std::string& TrainName) {
  const QString caption = ToQ(TrainWindowCaption(TrainName));
  bool found = false;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* train = qobject_cast<TFrmSelTrain*>(window);
        train && train->isVisible() && train->windowTitle() == caption) {
      train->raise();
      train->activateWindow();
      found = true;
    }
  return found;
}
