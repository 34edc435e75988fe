// Page 13, the rates: the stock rankings of the two exchanges, the industry
// ranking and the exchange rates, each tab loaded from the finance portals'
// pages whenever it is shown.
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "online/uWebService.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/FormControls.h"
#include "shell/FormMain.h"
#include "shell/uRatePages.h"
#include "wkUnits/wkFormLangRes.h"

namespace {

// Shows stock rankings and exchange rates in tabs and downloads a tab's content afresh for each
// load, with no cache. CreateRatesPage builds the widgets and installs the show hook. Showing the
// page, switching tabs and the refresh action all end in LoadRatePage. From there the fetched
// lines are parsed into a TRateList, which ShowRateList copies into the tree widget. The tab index
// is the key throughout: it selects the addresses, the parser and the target lists.
constexpr int kRateColumnWidth = 80;
// These values are tab positions, so they depend on the order of the addTab calls in
// CreateRatesPage: three stock tabs take 0 to 2, then come these two. Inserting or moving a tab
// means changing them and the views table in FillRatePage.
constexpr int kIndustryTab = 3, kForexTab = 4;

vcl::TListView* RateList(QWidget* Parent, const char* Name) {
  auto* list = vcl::Named(new vcl::TListView(Parent), Name);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->header()->setStretchLastSection(false);
  // A QTreeWidget starts with one column; zero keeps a stray header from showing before the first
  // load.
  list->setColumnCount(0);
  return list;
}

// A captioned list in a column of its own.
QWidget* CaptionedList(QWidget* Parent, const char* LabelName, const char* Caption, vcl::TListView*& List,
                       const char* ListName) {
  auto* box = new QWidget(Parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 2, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(vcl::Named(new QLabel(QLatin1String(Caption), box), LabelName));
  List = RateList(box, ListName);
  layout->addWidget(List, 1);
  return box;
}

// A tab sheet holding one list.
QWidget* ListSheet(QWidget* Parent, const char* SheetName, vcl::TListView*& List, const char* ListName) {
  auto* sheet = vcl::Named(new QWidget(Parent), SheetName);
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  List = RateList(sheet, ListName);
  layout->addWidget(List);
  return sheet;
}

// The page's lines of Address; none when it does not load.
TStringList RatePageLines(const std::string& Address) {
  TStringList lines;
  const std::string reply = SendURL22(Address);
  if (reply != ServiceErrorReply) lines.SetText(RatePageText(reply));
  return lines;
}

// The new column's index is the count before it grows, so captions land at 0, 1, 2 and so on only
// if the caller has first set the count to zero.
void AddRateColumn(QTreeWidget* View, const std::string& Caption) {
  const int column = View->columnCount();
  View->setColumnCount(column + 1);
  View->headerItem()->setText(column, ToQ(Caption));
  View->setColumnWidth(column, kRateColumnWidth);
}

// View shows List's columns and rows.
void ShowRateList(QTreeWidget* View, const TRateList& List) {
  // Painting is held back while the rows are replaced, so the list is not redrawn for each one.
  View->setUpdatesEnabled(false);
  View->clear();
  // clear() removes the rows but leaves the header, so the old columns have to go separately.
  View->setColumnCount(0);
  for (const std::string& caption : List.Columns) AddRateColumn(View, caption);
  for (const std::vector<std::string>& cells : List.Rows) {
    // Constructing the item with View as parent appends it and gives View ownership.
    auto* row = new QTreeWidgetItem(View);
    for (size_t i = 0; i < cells.size(); ++i) row->setText(static_cast<int>(i), ToQ(cells[i]));
  }
  View->setUpdatesEnabled(true);
}

}  // namespace

// The columns are the fetched pages' own.
const std::vector<const char*> TFrmMain::RatesPageUntranslated{
    "LVStockIclu", "LVStockIcShen", "LVStockDeLu", "LVStockDeShen", "LvbusinessLu", "LvbusinessShen", "LVbest", "LVFeq"};

void TFrmMain::CreateRatesPage() {
  RzPRate = vcl::Named(new QTabWidget, "RzPRate");
  PMRate = vcl::Named(new QMenu(RzPRate), "PMRate");
  s1 = PageAction(this, "s1", "&Refresh Now");
  connect(s1, &QAction::triggered, this, [this] { RzPRateChange(); });
  PMRate->addAction(s1);

  struct TStockTab {
    const char *Sheet, *Caption, *FirstLabel, *FirstCaption, *FirstList, *SecondLabel, *SecondCaption, *SecondList;
    // Addresses of the form's own list pointers: CaptionedList writes each new list through them,
    // so the fields are set as the tabs are built.
    vcl::TListView **First, **Second;
  };
  const TStockTab stockTabs[] = {
      {"Tsincrease", "Top Gainers", "lblStockIclu", "Shanghai: top gainers", "LVStockIclu", "lblStockIcShen",
       "Shenzhen: top gainers", "LVStockIcShen", &LVStockIclu, &LVStockIcShen},
      {"TsDecrease", "Top Losers", "lblStockDeLu", "Shanghai: top losers", "LVStockDeLu", "lblStockDeShen",
       "Shenzhen: top losers", "LVStockDeShen", &LVStockDeLu, &LVStockDeShen},
      {"Tsbusiness", "Top Turnover", "lblbusinessLu", "Shanghai: top turnover", "LvbusinessLu", "lblbusinessShen",
       "Shenzhen: top turnover", "LvbusinessShen", &LvbusinessLu, &LvbusinessShen}};
  for (const TStockTab& tab : stockTabs) {
    auto* splitter = vcl::Named(new QSplitter(Qt::Vertical, RzPRate), tab.Sheet);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(CaptionedList(splitter, tab.FirstLabel, tab.FirstCaption, *tab.First, tab.FirstList));
    splitter->addWidget(CaptionedList(splitter, tab.SecondLabel, tab.SecondCaption, *tab.Second, tab.SecondList));
    RzPRate->addTab(splitter, QLatin1String(tab.Caption));
  }
  RzPRate->addTab(ListSheet(RzPRate, "Tsbest", LVbest, "LVbest"), QStringLiteral("Industry Gainers"));
  RzPRate->addTab(ListSheet(RzPRate, "TabSheet14", LVFeq, "LVFeq"), QStringLiteral("Commodities and Exchange Rates"));
  // RateLists copies the field values, so this has to follow the creation of all the lists.
  for (vcl::TListView* list : RateLists()) AttachPopupMenu(list, PMRate);
  // Connected after the tabs are in place: adding the first one changes the current index from -1
  // to 0, which would otherwise start a download while the page is being built.
  connect(RzPRate, &QTabWidget::currentChanged, this, [this] { RzPRateChange(); });

  SetPageContent(13, RzPRate);
  // The hook is global and can outlive the window; the QPointer turns null when the window is
  // destroyed, and the call then does nothing.
  g_PageHooks.ShowRatesPage = [self = QPointer<TFrmMain>(this)] {
    if (self) self->ShowRatesPage();
  };
}

std::vector<vcl::TListView*> TFrmMain::RateLists() const {
  return {LVStockIclu, LVStockIcShen, LVStockDeLu, LVStockDeShen, LvbusinessLu, LvbusinessShen, LVbest, LVFeq};
}

void TFrmMain::ShowRatesPage() {
  {
    // Going back from another tab would emit currentChanged and load tab 0 a second time. With the
    // signal blocked, the explicit call below makes exactly one load, whether or not the index
    // changed.
    const QSignalBlocker quiet(RzPRate);
    RzPRate->setCurrentIndex(0);
  }
  LoadRatePage(0);
}

void TFrmMain::RzPRateChange() { LoadRatePage(RzPRate->currentIndex()); }

void TFrmMain::LoadRatePage(int Tab) {
  if (Tab != kIndustryTab) {
    FillRatePage(Tab, RateFirstURL(Tab), RateSecondURL(Tab));
    return;
  }
  const TStringList lines = RatePageLines(IndustryRankingURL());
  // With no lines the user gets the balloon and the list keeps its earlier rows.
  if (lines.Count() == 0) {
    ShowNetBreakoffBalloon();
    return;
  }
  TRateList list;
  FillListFromHtmlTable(lines, list);
  ShowRateList(LVbest, list);
}

void TFrmMain::FillRatePage(int Tab, const std::string& FirstURL, const std::string& SecondURL) {
  // Besides refusing the industry tab, which LoadRatePage handles, this keeps Tab within 0 to 2
  // for the views table once the forex case has returned.
  if (Tab < 0 || Tab > kForexTab || Tab == kIndustryTab) return;
  const TStringList first = RatePageLines(FirstURL);
  const TStringList second = SecondURL.empty() ? TStringList() : RatePageLines(SecondURL);
  TRateList list;
  if (Tab == kForexTab) {
    ParseForexHeader(first, list);
    ParseForexRows(first, list);
    ShowRateList(LVFeq, list);
    return;
  }
  // The row is the tab and the column the exchange: Tab 1 fills LVStockDeLu from the first address
  // and LVStockDeShen from the second.
  vcl::TListView* const views[3][2] = {
      {LVStockIclu, LVStockIcShen}, {LVStockDeLu, LVStockDeShen}, {LvbusinessLu, LvbusinessShen}};
  ParseRateHeader(first, list, true);
  ParseRateRows(first, list);
  ShowRateList(views[Tab][0], list);
  // A missing second page leaves the second list as it was; the first has already been updated.
  if (second.Count() == 0) return;
  // The same TRateList serves both exchanges, so the first view must be filled before this parse
  // changes it.
  ParseRateHeader(second, list, false);
  ParseRateRows(second, list);
  ShowRateList(views[Tab][1], list);
}
