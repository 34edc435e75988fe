// Page 10, multi-city weather: the world and the Chinese cities from the
// weather portal's daily lists, and up to five custom cities whose weather
// comes from runs of a chosen weather plug-in.
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "online/Login.h"
#include "online/UManyWeather.h"
#include "online/uScriptWeatherThread.h"
#include "online/uWeatherGlobals.h"
#include "online/uWeatherMacros.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/FormControls.h"
#include "platform/win/Profile.h"
#include "shell/FormMain.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

namespace {

// Builds the three weather tabs and fills their lists. Choosing the world or the Chinese tab, or
// refreshing it, asks FillManyCityWeather for rows, and the ShowCityRows hook installed here puts
// rows into the matching list. The custom tab keeps two sets of cities: the list box holds the
// user's edits, while DIYCities holds those last loaded or read, and is unset until the tab first
// opens. Reading copies the box into DIYCities and starts one plug-in run per usable city. A
// finished run returns through g_PanelWeatherRunDone, which adds its row if the city is still in
// DIYCities.
enum { kWorldTab = 0, kChinaTab = 1, kDIYTab = 2 };

// A read-only report list with its columns' captions and widths; the first
// column is the (empty) caption.
vcl::TListView* CityWeatherList(const char* Name, const QStringList& Captions, const std::vector<int>& Widths) {
  auto* list = vcl::Named(new vcl::TListView, Name);
  list->setColumnCount(static_cast<int>(Captions.size()));
  list->setHeaderLabels(Captions);
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The zero minimum permits the caption column its width of 0. With the last section not
  // stretched either, the columns keep the widths given here.
  list->header()->setMinimumSectionSize(0);
  list->header()->setStretchLastSection(false);
  for (size_t c = 0; c < Widths.size(); ++c) list->setColumnWidth(static_cast<int>(c), Widths[c]);
  return list;
}

void AddRow(vcl::TListView* List, const TCityWeatherRow& Row, bool WithWind) {
  // The leading empty cell fills the zero-width caption column, so the city lands in column 1. The
  // number of cells must match the headers: five without wind, six with it.
  QStringList cells{QString(), ToQ(Row.City), ToQ(Row.Desc), ToQ(Row.Low), ToQ(Row.High)};
  if (WithWind) cells << ToQ(Row.Wind);
  new QTreeWidgetItem(List, cells);
}

void ShowRows(vcl::TListView* List, const TCityWeatherRows& Rows, bool WithWind) {
  // Painting is held back while the old rows are deleted and the new ones added, so the list
  // repaints once rather than row by row.
  List->setUpdatesEnabled(false);
  List->clear();
  for (const TCityWeatherRow& row : Rows) AddRow(List, row, WithWind);
  List->setUpdatesEnabled(true);
}

// A tab page holding Content alone.
QWidget* TabPage(const char* Name, QWidget* Content) {
  auto* tab = vcl::Named(new QWidget, Name);
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Content);
  return tab;
}

QToolButton* BarButton(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* button = vcl::Named(new QToolButton(Parent), Name);
  button->setText(Caption);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// RzPManager must already hold its sheets, because SetPageContent puts the tab widget into the
// tenth. No weather is asked for here; that waits for the page's on-show step.
void TFrmMain::CreateManyWeatherPage() {
  RzPManyWeather = vcl::Named(new QTabWidget, "RzPManyWeather");

  lvManyWorld = CityWeatherList("lvManyWorld", {"", "City", "Weather", "Low", "High"}, {0, 97, 121, 77, 77});
  lvManyChina =
      CityWeatherList("lvManyChina", {"", "City", "Weather", "Low", "High", "Wind"}, {0, 67, 101, 70, 70, 81});
  actRManyCityweather = PageAction(this, "actRManyCityweather", "Refresh");
  connect(actRManyCityweather, &QAction::triggered, this, [this] { actRManyCityweatherExecute(); });
  pmManyWeather = vcl::Named(new QMenu(RzPManyWeather), "pmManyWeather");
  pmManyWeather->addAction(actRManyCityweather);
  // One menu serves both lists, since the refresh action looks at the current tab to learn which
  // list is meant. The custom list gets no menu.
  for (vcl::TListView* list : {lvManyWorld, lvManyChina}) AttachPopupMenu(list, pmManyWeather);
  RzTManyWeather2 = TabPage("RzTManyWeather2", lvManyWorld);
  RzTManyWeather1 = TabPage("RzTManyWeather1", lvManyChina);
  // The order of the addTab calls must match kWorldTab, kChinaTab and kDIYTab, as the handlers
  // compare the tab index with those values. The numbers in the tabs' object names do not follow
  // that order.
  RzPManyWeather->addTab(RzTManyWeather2, QStringLiteral("World Cities"));
  RzPManyWeather->addTab(RzTManyWeather1, QStringLiteral("Chinese Cities"));

  // The custom cities: the button bar, the settings panel, the list.
  RzTManyWeather3 = vcl::Named(new QWidget, "RzTManyWeather3");
  auto* diy = new QVBoxLayout(RzTManyWeather3);
  diy->setContentsMargins(0, 4, 0, 0);
  auto* bar = new QHBoxLayout;
  BtnDIYWeather = BarButton(RzTManyWeather3, "BtnDIYWeather", QStringLiteral("Read Weather"));
  bitManyCityDIY = BarButton(RzTManyWeather3, "bitManyCityDIY", QStringLiteral("Custom Settings +"));
  connect(BtnDIYWeather, &QToolButton::clicked, this, [this] { BtnDIYWeatherClick(); });
  connect(bitManyCityDIY, &QToolButton::clicked, this, [this] { bitManyCityDIYClick(); });
  bar->addWidget(BtnDIYWeather);
  bar->addWidget(bitManyCityDIY);
  bar->addStretch();
  diy->addLayout(bar);

  Panel2 = vcl::Named(new QWidget(RzTManyWeather3), "Panel2");
  auto* settings = new QHBoxLayout(Panel2);
  settings->setContentsMargins(4, 0, 4, 0);
  auto* cities = vcl::Named(new QGroupBox(QStringLiteral("Add Custom Cities (5 at most)"), Panel2), "gbManyCityDIY");
  auto* citiesLayout = new QGridLayout(cities);
  edtAddCity = vcl::Named(new QLineEdit(cities), "edtAddCity");
  connect(edtAddCity, &QLineEdit::returnPressed, this, [this] { edtAddCityKeyDown(Qt::Key_Return); });
  spbAddManyCityDIY = BarButton(cities, "spbAddManyCityDIY", QStringLiteral("Add"));
  spbDelManyCityDIY = BarButton(cities, "spbDelManyCityDIY", QStringLiteral("Delete"));
  connect(spbAddManyCityDIY, &QToolButton::clicked, this, [this] { spbAddManyCityDIYClick(); });
  connect(spbDelManyCityDIY, &QToolButton::clicked, this, [this] { spbDelManyCityDIYClick(); });
  litManyCityDIY = vcl::Named(new QListWidget(cities), "litManyCityDIY");
  litManyCityDIY->setFixedHeight(84);
  citiesLayout->addWidget(edtAddCity, 0, 0);
  citiesLayout->addWidget(spbAddManyCityDIY, 0, 1);
  citiesLayout->addWidget(spbDelManyCityDIY, 0, 2);
  citiesLayout->addWidget(litManyCityDIY, 1, 0, 1, 3);
  auto* server = vcl::Named(new QGroupBox(QStringLiteral("Weather Server"), Panel2), "gbNetWeatherServer");
  auto* serverLayout = new QVBoxLayout(server);
  cbbNetWeatherServer = vcl::Named(new QComboBox(server), "cbbNetWeatherServer");
  cbbNetWeatherServer->setMinimumWidth(160);
  serverLayout->addWidget(cbbNetWeatherServer);
  serverLayout->addStretch();
  settings->addWidget(cities, 3);
  settings->addWidget(server, 2);
  // The panel starts hidden, which agrees with the "+" at the end of the button's caption;
  // bitManyCityDIYClick changes both together.
  Panel2->hide();
  diy->addWidget(Panel2);

  lvDIYCityWeather = CityWeatherList("lvDIYCityWeather", {"", "City", "Weather", "Low", "High", "Wind"},
                                     {0, 77, 121, 77, 77, 77});
  diy->addWidget(lvDIYCityWeather, 1);
  RzPManyWeather->addTab(RzTManyWeather3, QStringLiteral("Custom Cities"));
  // The user's cities and plug-ins are no words of the language file.
  for (const char* name : {"edtAddCity", "litManyCityDIY", "cbbNetWeatherServer"}) LangFrm->IgnoreControls.Add(name);
  // Connected only after the tabs are in place: adding the first tab to a QTabWidget emits
  // currentChanged, which would start a fill while the page is still being built.
  connect(RzPManyWeather, &QTabWidget::currentChanged, this, [this](int Index) { RzPManyWeatherChange(Index); });

  SetPageContent(10, RzPManyWeather);
  // The hooks are global and can outlive the window. The QPointer turns null when the window is
  // destroyed, and each hook then does nothing.
  const QPointer<TFrmMain> self(this);
  g_PageHooks.ShowManyCityWeather = [self] {
    if (self) self->ShowManyCityWeather();
  };
  // IsChina picks both the list and the wind column, because only the Chinese one of these two
  // lists has a sixth column.
  g_ManyWeatherViews.ShowCityRows = [self](bool IsChina, const TCityWeatherRows& Rows) {
    if (self) ShowRows(IsChina ? self->lvManyChina : self->lvManyWorld, Rows, IsChina);
  };
  g_ManyWeatherViews.ShowDIYRows = [self](const TCityWeatherRows& Rows) {
    if (self) ShowRows(self->lvDIYCityWeather, Rows, true);
  };
  g_PanelWeatherRunDone = [self](const std::string& Params, bool Succeeded) {
    if (self) self->AddDIYCityWeatherRow(Params, Succeeded);
  };
}

void TFrmMain::ShowManyCityWeather() {
  {
    // Without the blocker, a move from another tab would fill the world list twice, once through
    // RzPManyWeatherChange and once below. The explicit call is still needed, since no signal
    // comes when the world tab is already current.
    const QSignalBlocker blocker(RzPManyWeather);
    RzPManyWeather->setCurrentIndex(kWorldTab);
  }
  FillManyCityWeather(false, false);
}

void TFrmMain::RzPManyWeatherChange(int Index) {
  try {
    if (Index == kWorldTab || Index == kChinaTab) {
      FillManyCityWeather(Index == kChinaTab, false);
      return;
    }
    if (Index != kDIYTab) return;
    // The saved settings are read once. An empty saved list counts as loaded too, because
    // DIYCities then holds an empty vector rather than nothing.
    if (!DIYCities) {
      FillWeatherPluginList(cbbNetWeatherServer);
      // Connected after the box is filled, so that the index changes made while filling it do not
      // read plug-ins.
      connect(cbbNetWeatherServer, &QComboBox::currentIndexChanged, this, [this] { NetWeatherServerChange(); });
      const win::TIniFile ini(g_IniFile);
      TStringList cities;
      StrToStrings(ini.ReadString("system", "ManyWeatherCitys", ""), &cities, ",");
      DIYCities.emplace();
      for (int i = 0; i < cities.Count(); ++i)
        if (!cities[i].empty()) DIYCities->push_back(cities[i]);
      for (const std::string& city : *DIYCities) litManyCityDIY->addItem(ToQ(city));
      // The last entry is the fallback for a missing or outdated index. With four plug-ins, 0 to 3
      // are accepted and a saved 7 becomes 3. An empty box gives -1, which selects nothing.
      const int last = cbbNetWeatherServer->count() - 1;
      const int chosen = ini.ReadInteger("system", "ManyWeatherCitysIndex", last);
      // The signal is blocked and the handler called by hand, so the plug-in is read exactly once,
      // even if the index was already the chosen one.
      const QSignalBlocker blocker(cbbNetWeatherServer);
      cbbNetWeatherServer->setCurrentIndex(chosen >= 0 && chosen <= last ? chosen : last);
      NetWeatherServerChange();
      if (DIYCityPlugin.Name.empty()) return;
    }
    LoadDIYCityWeather();
  } catch (const std::exception&) {
  }
}

void TFrmMain::NetWeatherServerChange() {
  // Cleared first, so a choice without a plug-in name leaves DIYCityPlugin empty instead of
  // keeping the previous plug-in.
  DIYCityPlugin = {};
  const std::string name = FromQ(cbbNetWeatherServer->currentData().toString());
  if (!name.empty()) ReadWeatherPlugin(name, DIYCityPlugin);
}

void TFrmMain::actRManyCityweatherExecute() {
  const int tab = RzPManyWeather->currentIndex();
  if (tab == kWorldTab || tab == kChinaTab) FillManyCityWeather(tab == kChinaTab, true);
}

void TFrmMain::bitManyCityDIYClick() {
  // isHidden tells the panel's own state even while the tab or the window is not on screen, where
  // isVisible would be false in either state.
  Panel2->setVisible(Panel2->isHidden());
  QString caption = bitManyCityDIY->text();
  // Only the last character, the sign, is replaced, so the words before it stay whatever their
  // language. The caption must therefore always end in "+" or "-".
  caption.chop(1);
  bitManyCityDIY->setText(caption + (Panel2->isHidden() ? QLatin1Char('+') : QLatin1Char('-')));
}

void TFrmMain::spbAddManyCityDIYClick() {
  const std::string city = FromQ(edtAddCity->text());
  // A full list, a blank name and a city already listed are ignored silently; only a refused name
  // gets a message. A city added here reaches DIYCities and the settings file at the next Read
  // Weather.
  if (litManyCityDIY->count() >= MaxDIYCities || Trim(city).empty()) return;
  for (int i = 0; i < litManyCityDIY->count(); ++i)
    if (SameText(FromQ(litManyCityDIY->item(i)->text()), city)) return;
  if (!IsSafeCityName(city)) {
    SkinMessageBox(FormatLangString("rsManyCityNameRefused", {city}), GetLangString("rsWarning"), false);
    return;
  }
  litManyCityDIY->addItem(ToQ(city));
}

void TFrmMain::edtAddCityKeyDown(int Key) {
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) spbAddManyCityDIY->click();
}

void TFrmMain::spbDelManyCityDIYClick() {
  // A list can have a current item that is not selected, so both are tested. Deleting a
  // QListWidgetItem also takes it out of its list.
  if (QListWidgetItem* city = litManyCityDIY->currentItem(); city && city->isSelected()) delete city;
}

// The inverse of the split in RzPManyWeatherChange: "Paris" and "Oslo" become "Paris,Oslo", and an
// empty list gives an empty string.
std::string TFrmMain::JoinDIYCities() {
  std::string text;
  for (int i = 0; i < litManyCityDIY->count(); ++i)
    text += (i ? "," : "") + FromQ(litManyCityDIY->item(i)->text());
  return text;
}

void TFrmMain::BtnDIYWeatherClick() {
  if (!SignInToService(0, 0)) return;
  BtnDIYWeather->setEnabled(false);
  // Must come before RefreshDIYCities, which takes its cities from DIYCities, and before any
  // result arrives, since AddDIYCityWeatherRow drops cities not found there.
  DIYCities.emplace();
  for (int i = 0; i < litManyCityDIY->count(); ++i) DIYCities->push_back(FromQ(litManyCityDIY->item(i)->text()));
  // Results are appended to the list, so the rows of the previous read have to go first.
  lvDIYCityWeather->clear();
  BeginDIYCityRead();
  RefreshDIYCities(-1);
  const win::TIniFile ini(g_IniFile);
  ini.WriteString("system", "ManyWeatherCitys", JoinDIYCities());
  ini.WriteInteger("system", "ManyWeatherCitysIndex", cbbNetWeatherServer->currentIndex());
  BtnDIYWeather->setEnabled(true);
}

// An index inside the list reads that city alone; any other value reads them all. With three
// cities, 1 reads the second, while -1 and 3 both read all three. A single city is run even with
// an empty code, whereas the full pass puts "123" in its place.
void TFrmMain::RefreshDIYCities(int Index) {
  if (!DIYCities) return;
  const std::vector<std::string>& cities = *DIYCities;
  // The name is tested again here because cities loaded from the settings file have not passed the
  // Add button's test.
  const auto run = [this](const std::string& City, const std::string& Code) {
    // The city names its cache file.
    if (!IsSafeCityName(City)) {
      LogMessage("A custom city that cannot name a file is not read: " + City, 2);
      return;
    }
    // AddDIYCityWeatherRow picks City and WeatherInfoFile out of this text again, so the key names
    // and the semicolons must agree on both sides. For Oslo the file is g_ManyWeatherPath followed
    // by "Oslo.ini".
    RunPanelWeatherPlugin(Format("WeatherInfoFile=%s.ini;City=%s;CityCode=%s;WeatherPlugins=%s",
                                 {g_ManyWeatherPath + City, City, Code, DIYCityPlugin.Name}));
  };
  if (Index >= 0 && Index < static_cast<int>(cities.size())) {
    if (Index < MaxDIYCities && !cities[Index].empty())
      run(cities[Index], CityCodeLookup(cities[Index], DIYCityPlugin.CodeType));
    return;
  }
  if (CityCodeTable(DIYCityPlugin.CodeType).empty()) return;
  // The limit applies here as well, since a settings file may list more cities than the Add button
  // would allow. Empty names count towards it.
  for (size_t i = 0; i < cities.size() && i < MaxDIYCities; ++i) {
    if (cities[i].empty()) continue;
    const std::string code = CityCodeLookup(cities[i], DIYCityPlugin.CodeType);
    run(cities[i], code.empty() ? "123" : code);
  }
}

void TFrmMain::AddDIYCityWeatherRow(const std::string& Params, bool Succeeded) {
  if (!DIYCities) return;
  try {
    const std::string city = GetDelimitedValue(Params, "City", ";");
    // A run may end after the user has changed the list; the result of a city no longer in
    // DIYCities is dropped.
    if (city.empty() || !CityListed(city, *DIYCities)) return;
    // Another panel's run for a city of the same name is none of the list's.
    const std::string file = GetDelimitedValue(Params, "WeatherInfoFile", ";");
    if (file != g_ManyWeatherPath + city + ".ini") return;
    TCityWeatherRow row;
    row.City = city;
    // A failed run still gets a row, with the city alone, and that row is not stored. A run that
    // succeeded but left no file gets no row at all.
    if (Succeeded) {
      if (!FileExists(file)) return;
      TWeatherInfo info;
      LoadWeatherCache(file, info);
      row.Desc = ReplaceWeatherMacros("<#0DayDesc>", info);
      row.Low = ReplaceWeatherMacros("<#0TmpLow>℃", info);
      row.High = ReplaceWeatherMacros("<#0TmpHigh>℃", info);
      row.Wind = ReplaceWeatherMacros("<#0Desc_Wind>", info);
      StoreDIYCityRow(row);
    }
    AddRow(lvDIYCityWeather, row, true);
  } catch (const std::exception&) {
  }
}
