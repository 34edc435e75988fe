// The main window's flights and trains pages against the fake service's
// timetables: the pages' on-show, the completion of names from the
// enciphered lists, which query each tab sends, the sign-in and VIP gate,
// the weather icons beside the cities and the wait for a city's weather,
// the train window on a double click, the export. Message boxes are
// answered by a queued answerer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <chrono>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "online/USelTrain.h"
#include "online/UShowTrainWeather.h"
#include "online/uScriptWeatherThread.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Threads.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/LanguageFixture.h"
#include "tests/TestSupport.h"
#include "tests/online/TravelTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

using namespace std::chrono_literals;

using TRows = std::vector<std::vector<std::string>>;
using TParamList = std::vector<std::pair<std::string, std::string>>;

// Each entry is a key, two dashes and a name. The order counts, since the completion offers its
// matches in list order. Four keys begin with B and three of them with BJ, so each further letter
// typed has something to drop.
const std::vector<std::string> kPlaneCities = {"BJ--北京", "SH--上海",    "BJX--北京西",
                                               "KM--昆明", "BJN--北京南", "BB--蚌埠"};
// 天津西 is in this list and not among the flight cities, so a completion that finds it must have
// come from the stations.
const std::vector<std::string> kTrainStations = {"BJX--北京西", "TJX--天津西", "NJ--南京", "BJ--北京"};

// Every entry ends with CR LF, the last one too. SetUp enciphers the result into the files that
// the pages read when they are shown.
std::string Lines(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  return text;
}

// The program's texts are GBK bytes. They are turned into UTF-8 for failure messages and for
// comparison with the texts that the answerer collects from the boxes.
std::string Utf8(const std::string& gbk) { return GbkToUtf8(gbk); }

// Hidden windows are left out, so a window counts as open only while it is visible. The pointers
// are borrowed: after a window is deleted the tests ask again instead of using an older result.
template <typename T>
std::vector<T*> Windows() {
  std::vector<T*> windows;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* w = qobject_cast<T*>(window); w && w->isVisible()) windows.push_back(w);
  return windows;
}

// sendEvent delivers at once, so the effects are there when this returns, with no need to run the
// event loop. A line edit inserts the event's text and not its key code, so a letter needs both;
// Return or Down can do without a text.
void Key(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// A move carries no button, neither as its cause nor as held down, so the list sees a hover and
// not a drag. The position is in the target's own coordinates, and the global one is worked out
// from it.
void Mouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : button,
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// The program's folders with the name lists, the pictures and the weather
// codes of 北京, 上海 and 郑州; a signed-in VIP user; the fake service.
class TravelPagesTest : public testing::Test {
 protected:
  // The form is a member and so exists before this runs. That does no harm to the lists, because
  // they are read when a page is selected and not when the form is built. Signed in and VIP is the
  // starting state, so that queries pass the gate; the gate's own test takes both away.
  void SetUp() override {
    ResetPubLibVariables();
    ResetSettingVariables();
    g_AppPath = dir.Path();
    g_ResPath = dir / "Res/";
    g_DataPath = dir / "Data/";
    // The notice for accounts without VIP is formatted with this value, so the gate's test can
    // predict its whole text.
    g_MakerSiteURL = "http://maker.example";
    ForceDirectories(g_ResPath);
    // The folder is named after g_NickName, set further down; the file of StationFile lies in it.
    ForceDirectories(g_DataPath + "tester");
    ForceDirectories(dir / "Plugins/Weather");
    ASSERT_TRUE(EncryptTextToFile(g_ResPath + "PlaneCity.txt", Lines(kPlaneCities), g_TravelListPassPhrase));
    ASSERT_TRUE(EncryptTextToFile(g_ResPath + "TrainCity.txt", Lines(kTrainStations), g_TravelListPassPhrase));
    WriteBytes(g_ResPath + "MainImages.png", ReadBytes(ResourceFile("Res/MainImages.png")));
    // The tests use the gaps as much as the entries: 天津西, 南京 and 昆明 have no code, so a press on
    // the icon column beside them ends in a message.
    WriteCityCodes(g_AppPath, {"北京", "上海", "郑州"});
    g_NickName = "tester";
    g_IsLogin = true;
    g_IsVIP = true;
    form.resize(1000, 640);
  }
  void TearDown() override {
    // topLevelWidgets returns a list of its own, so deleting windows does not disturb the loop.
    // Train and weather windows left open by a test would otherwise be found by Windows in the
    // next one.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<TFrmSelTrain*>(window) || qobject_cast<TFrmShowTrainWeather*>(window)) delete window;
    // A press on an icon can start a weather run that outlasts the test's last check. It has to be
    // over before the variables are reset and the paths put back.
    EXPECT_TRUE(vcl::WaitUntil(WeatherRunsIdle, 10s));
    form.hide();
    ResetPubLibVariables();
    ResetSettingVariables();
    g_MakerSiteURL = savedMakerSite_;
    g_AppPath = savedAppPath_;
  }

  std::string Status(int panel) {
    auto* label = form.statusBar()->findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel%1").arg(panel));
    return label ? FromQ(label->text()) : "<none>";
  }
  // Column 0 is included although it is shown with no width; for a train it holds a number such as
  // 10109. The icon columns come out as empty strings, so the positions agree with the list's own
  // column numbers.
  static TRows Rows(const vcl::TListView* list) {
    TRows rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      std::vector<std::string>& row = rows.emplace_back();
      for (int c = 0; c < list->columnCount(); ++c) row.push_back(FromQ(list->topLevelItem(i)->text(c)));
    }
    return rows;
  }
  // at() throws for a column that the list does not have, so a wrong number fails the test instead
  // of reading past the row.
  static std::vector<std::string> Column(const vcl::TListView* list, int column) {
    std::vector<std::string> texts;
    for (const auto& row : Rows(list)) texts.push_back(row.at(column));
    return texts;
  }
  static std::vector<std::string> Items(const QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(FromQ(combo->itemText(i)));
    return items;
  }
  static std::vector<std::string> Captions(const vcl::TListView* list) {
    std::vector<std::string> captions;
    for (int c = 0; c < list->columnCount(); ++c) captions.push_back(FromQ(list->headerItem()->text(c)));
    return captions;
  }
  // The requests of Path since the last look, their parameters.
  std::vector<TParamList> Sent(const std::string& path) {
    std::vector<TParamList> sent;
    for (const fake::TLoggedRequest& request : service.Requests(path)) sent.push_back(request.Params);
    // The whole log is emptied, not just the entries of this path, so requests to other paths made
    // by the same step are forgotten as well.
    service.ClearLog();
    return sent;
  }
  // The centre is in the coordinates of the list's viewport, so the mouse events made from it must
  // go to the viewport and not to the list.
  static QPoint Cell(const vcl::TListView* list, int row, int column) {
    return list->visualRect(list->model()->index(row, column)).center();
  }
  // setText emits textChanged but not textEdited. The completion follows texts set this way too,
  // so no key events are needed to fill a combo box.
  static void SetText(QLineEdit* edit, const std::string& text) { edit->setText(ToQ(text)); }
  // The file of the current user's last city weather. A press beside a city with a code deletes it
  // and waits for a new one; a press beside a city without a code leaves it alone.
  std::string StationFile() const { return g_DataPath + "tester/tWeather.ini"; }

  // The order of these members matters. The service is built on the folder's path, and the
  // reference points into the service. They are destroyed in reverse, so the form goes while the
  // service and the folder still exist.
  TempDir dir;
  TTravelService travel{dir / ""};
  fake::TFakeService& service = travel.Service;
  PagedFrmMain form;
  BoxAnswerer boxes{QMessageBox::AcceptRole};

 private:
  // Read while the fixture is being built, before SetUp overwrites both; TearDown puts them back.
  const std::string savedMakerSite_ = g_MakerSiteURL, savedAppPath_ = g_AppPath;
};

TEST_F(TravelPagesTest, ShowingTheFlightPageReadsItsCitiesAndSetsItsCaptions) {
  // Another tab and a status text are set beforehand, so that the checks for the first tab and an
  // empty panel prove that the showing reset them.
  form.RzPgHangBan->setCurrentIndex(2);
  form.SetStatusText(1, "x");
  form.SelectPage(7);
  EXPECT_EQ(form.RzPgHangBan->currentIndex(), 0);
  EXPECT_EQ(form.PlaneCityList, kPlaneCities);
  EXPECT_EQ(Captions(form.lvHangban),
            (std::vector<std::string>{"", "flight No", "company", "", "start city", "start time", "", "end city",
                                      "end time", "schedule(week)", "Type", "fly Times"}));
  EXPECT_EQ(Status(1), "");
  EXPECT_EQ(Status(2), "");
  EXPECT_EQ(Status(3), GetLangString("rsPlaneExplain"));
  EXPECT_EQ(form.ImageList1.Count(), 41) << "the weather icon is picture 40";

  // Without its file the list stays as it was.
  DeleteFile(g_ResPath + "PlaneCity.txt");
  // This entry is not in the deleted file, so finding it afterwards shows that the list was
  // neither read again nor emptied.
  form.PlaneCityList = {"XA--西安"};
  form.SelectPage(7);
  EXPECT_EQ(form.PlaneCityList, std::vector<std::string>{"XA--西安"});
}

TEST_F(TravelPagesTest, ShowingTheTrainPageReadsItsStationsAndArrangesItsColumnGroups) {
  form.RzPgLieche->setCurrentIndex(1);
  form.SelectPage(8);
  EXPECT_EQ(form.RzPgLieche->currentIndex(), 0);
  EXPECT_EQ(form.TrainCityList, kTrainStations);
  EXPECT_EQ(Captions(form.lvLieche),
            (std::vector<std::string>{"", "Coach number", "First station", "Last station", "Type", "", "start station",
                                      "start time", "", "end station", "end time", "inner count", "all times",
                                      "Hard place", "Soft place", "Hard berth", "Soft berth"}));
  EXPECT_EQ(Status(3), GetLangString("rsTrainExplain"));
  auto width = [this](int column) { return form.lvLieche->columnWidth(column); };
  auto groups = [this] {
    return std::vector<int>{form.lvCaptions->columnWidth(1), form.lvCaptions->columnWidth(2),
                            form.lvCaptions->columnWidth(3)};
  };
  // The three group captions span columns 1 to 4, 5 to 12 and 13 to 16. Column 0 has no width, so
  // together they cover the whole list. A column added or moved has to be entered in its group
  // here.
  EXPECT_EQ(groups(),
            (std::vector<int>{width(1) + width(2) + width(3) + width(4),
                              width(5) + width(6) + width(7) + width(8) + width(9) + width(10) + width(11) + width(12),
                              width(13) + width(14) + width(15) + width(16)}));
  EXPECT_EQ(width(0), 0);
  EXPECT_EQ(width(5), 18);
  EXPECT_EQ(width(8), 18);

  // The captions are set at the first showing only; the groups every time.
  form.lvLieche->headerItem()->setText(1, QStringLiteral("Mine"));
  form.lvLieche->setColumnWidth(1, 200);
  form.SelectPage(8);
  EXPECT_EQ(FromQ(form.lvLieche->headerItem()->text(1)), "Mine");
  EXPECT_EQ(groups()[0], 200 + width(2) + width(3) + width(4));
}

// The columns keep their widths where their captions fit, and grow to fit
// them where they do not.
TEST_F(TravelPagesTest, AColumnIsAtLeastAsWideAsItsCaption) {
  struct Case {
    const char* language;
    const char* trainCaption;
    bool trainColumnGrows;
  };
  // The first visible train column is designed 50 wide. The short Chinese caption fits into that
  // and the English one does not, so the two languages show both sides of the rule.
  for (const Case& c : {Case{"Chinese", "车次", false}, Case{"English", "Coach number", true}}) {
    SCOPED_TRACE(c.language);
    WriteLanguage(g_AppPath, c.language, ShippedLanguage(c.language));
    PagedFrmMain window;
    window.SelectLanguage(c.language);
    window.SelectPage(7);
    window.SelectPage(8);
    // The designed widths, one for each column. The 18s are the weather icon columns: 3 and 6 for
    // flights, 5 and 8 for trains.
    const int flights[] = {0, 90, 130, 18, 90, 80, 18, 90, 80, 80, 80, 100};
    const int trains[] = {0, 50, 72, 72, 70, 18, 72, 50, 18, 72, 50, 50, 50, 50, 50, 60, 60};
    // Inside the tuples the arrays decay to pointers, which gives both tuples the same type, as
    // the braced list needs. It also loses the arrays' lengths, so each is passed along as the
    // third value.
    for (auto [list, designs, count] : {std::tuple{window.lvHangban, flights, std::size(flights)},
                                        std::tuple{window.lvLieche, trains, std::size(trains)}})
      for (size_t column = 0; column < count; ++column) {
        const int width = list->columnWidth(static_cast<int>(column));
        const QString caption = list->headerItem()->text(static_cast<int>(column));
        EXPECT_GE(width, designs[column]) << column;
        // An icon column has no caption to make room for, so its width must be exactly the
        // designed one. A column with a caption must be wider than the bare text, since the header
        // needs some margin around it.
        if (caption.isEmpty()) {
          EXPECT_EQ(width, designs[column]) << column;
        } else if (column > 0) {
          EXPECT_GT(width, list->header()->fontMetrics().horizontalAdvance(caption)) << column;
        }
      }
    EXPECT_EQ(FromQ(window.lvLieche->headerItem()->text(1)), c.trainCaption);
    EXPECT_EQ(window.lvLieche->columnWidth(1) > 50, c.trainColumnGrows);
    EXPECT_EQ(window.lvHangban->columnWidth(2), 130) << "a wide column stays";
  }
}

TEST_F(TravelPagesTest, TheShippedListsHoldKeyAndNameEntries) {
  // The pattern runs over bytes and not characters, so a name of two Chinese characters is matched
  // as four bytes. A space or a dash within a name is refused, which leaves the two dashes as the
  // one separator.
  const std::regex entry("[A-Z]+--[^ -]+");
  for (const char* file : {"Res/PlaneCity.txt", "Res/TrainCity.txt"}) {
    SCOPED_TRACE(file);
    std::string text;
    DecryptFileToText(ResourceFile(file), g_TravelListPassPhrase, text);
    TStringList lines;
    lines.SetText(text);
    // Asserted and not just expected: with an empty list the loop below would check nothing and
    // still pass.
    ASSERT_GT(lines.Count(), 150);
    for (int i = 0; i < lines.Count(); ++i) {
      EXPECT_TRUE(std::regex_match(lines[i], entry)) << Utf8(lines[i]);
      const size_t dashes = lines[i].find("--");
      // A key letter per character of the name (two bytes each).
      EXPECT_EQ(2 * dashes, lines[i].size() - dashes - 2) << Utf8(lines[i]);
    }
    EXPECT_GE(lines.IndexOf("BJ--北京"), 0);
  }
  std::string stations;
  DecryptFileToText(ResourceFile("Res/TrainCity.txt"), g_TravelListPassPhrase, stations);
  EXPECT_NE(stations.find("BJX--北京西\r\n"), std::string::npos) << "the hint's example";
  std::string cities;
  DecryptFileToText(ResourceFile("Res/PlaneCity.txt"), g_TravelListPassPhrase, cities);
  // The dashes in front and the line end behind pin the whole name, so a longer name that merely
  // contains one of these does not count. These four are the names that CityAlias replaces for the
  // service.
  for (const char* name : {"--中甸\r\n", "--迪庆\r\n", "--景洪西双版纳\r\n", "--芒市\r\n"})
    EXPECT_NE(cities.find(name), std::string::npos) << Utf8(name);
}

TEST_F(TravelPagesTest, TypingInACityEditListsTheEntriesThatBeginWithItAndPickingOneTakesItsName) {
  // Focus and a dropped-down list need a window on the screen, so the form is shown before the
  // page is selected.
  form.show();
  form.SelectPage(7);
  QLineEdit* edit = form.edtQry1HB1;
  QComboBox* combo = form.cmbQry1HB1;
  edit->setFocus();
  Key(edit, Qt::Key_B, QStringLiteral("b"));
  // The small b matches the capital keys, and the matches keep the order of the list: BB comes
  // last although it would sort first.
  EXPECT_EQ(Items(combo), (std::vector<std::string>{"BJ--北京", "BJX--北京西", "BJN--北京南", "BB--蚌埠"}));
  ASSERT_TRUE(combo->view()->isVisible()) << "dropped down";
  // The list has the keyboard while it is down; the typing goes on in the edit.
  Key(combo->view(), Qt::Key_J, QStringLiteral("j"));
  EXPECT_EQ(FromQ(edit->text()), "bj");
  EXPECT_EQ(Items(combo), (std::vector<std::string>{"BJ--北京", "BJX--北京西", "BJN--北京南"}));
  EXPECT_TRUE(combo->view()->isVisible());
  // One step down from the first entry, BJ--北京, is BJX--北京西. The edit takes the part after the
  // dashes and not the key.
  Key(combo->view(), Qt::Key_Down);
  Key(combo->view(), Qt::Key_Return);
  EXPECT_EQ(FromQ(edit->text()), "北京西");
  EXPECT_FALSE(combo->view()->isVisible());

  SetText(edit, "xyz");
  EXPECT_TRUE(Items(combo).empty());
  EXPECT_FALSE(combo->view()->isVisible());
  SetText(edit, "");
  EXPECT_EQ(Items(combo), kPlaneCities) << "an empty text matches every entry";
  // The empty text has listed every entry. The list is closed here because an open one would keep
  // the keyboard while the next page is used.
  combo->hidePopup();

  // The station edits complete from the station list.
  form.SelectPage(8);
  form.RzPgLieche->setCurrentIndex(2);
  SetText(form.edtQry3LC, "tj");
  EXPECT_EQ(Items(form.cmbQry3LC), std::vector<std::string>{"TJX--天津西"});
  form.cmbQry3LC->hidePopup();
}

TEST_F(TravelPagesTest, AFlightCityTakesTheServicesName) {
  struct Case {
    const char *typed, *asked;
  };
  // The whole text must be equal for a name to be replaced: a leading space or two more characters
  // leave it as typed. A name that is already the service's own stays, so applying the function
  // twice does no harm.
  for (const Case& c :
       {Case{"中甸", "迪庆香格里拉"}, Case{"迪庆", "迪庆香格里拉"}, Case{"迪庆香格里拉", "迪庆香格里拉"},
        Case{"景洪西双版纳", "景洪嘎洒西双版纳"}, Case{"芒市", "德宏芒市"}, Case{"北京", "北京"},
        Case{" 芒市", " 芒市"}, Case{"芒市机场", "芒市机场"}, Case{"", ""}})
    EXPECT_EQ(TFrmMain::CityAlias(c.typed), c.asked) << Utf8(c.typed);
}

TEST_F(TravelPagesTest, EachFlightTabSendsItsQuery) {
  form.SelectPage(7);
  // The same two parameters serve several tabs. A return journey swaps their values and keeps
  // their names and order; the airport tab sends its city under one or the other.
  const std::string between = "PLANE.pr.PlaneInterface.do", from = "T_AIRPLANEINFO/FLYLOCUS/criteria/value",
                    to = "T_AIRPLANEINFO/ARRIVELOCUS/criteria/value";
  SetText(form.edtQry1HB1, "北京");
  SetText(form.edtQry1HB2, "上海");
  form.RzBitBtn1->click();
  EXPECT_EQ(Sent(between), (std::vector<TParamList>{{{from, "北京"}, {to, "上海"}}}));
  EXPECT_EQ(Column(form.lvHangban, 1), (std::vector<std::string>{"CA1501", "CZ3907"}));
  EXPECT_EQ(Status(1), "Records:");
  EXPECT_EQ(Status(2), "2");
  EXPECT_EQ(Status(3), GetLangString("rsPlaneExplain"));

  // The return journey: the arrow turns and the cities swap.
  form.chkQry1HBTurn->click();
  EXPECT_EQ(form.lblQry1HB->text(), QStringLiteral("<--"));
  form.actQryHBExecute();
  EXPECT_EQ(Sent(between), (std::vector<TParamList>{{{from, "上海"}, {to, "北京"}}}));
  EXPECT_EQ(Column(form.lvHangban, 1), std::vector<std::string>{"MU5102"});
  form.chkQry1HBTurn->click();
  EXPECT_EQ(form.lblQry1HB->text(), QStringLiteral("-->"));

  // The service's names of the cities, the texts as typed.
  SetText(form.edtQry1HB1, "中甸");
  // The space at the end is sent along. The train queries differ here: they trim the stations and
  // the train number.
  SetText(form.edtQry1HB2, "昆明 ");
  form.actQryHBExecute();
  EXPECT_EQ(Sent(between), (std::vector<TParamList>{{{from, "迪庆香格里拉"}, {to, "昆明 "}}}));

  // By flight number, not for an empty one; Enter asks too.
  form.RzPgHangBan->setCurrentIndex(1);
  form.actQryHBExecute();
  // Sent has just emptied the log, so an empty log now means that this call sent nothing to any
  // path.
  EXPECT_TRUE(service.Requests().empty());
  SetText(form.edtQry2HB, "ca4176");
  Key(form.edtQry2HB, Qt::Key_Return);
  // The number goes out in small letters, just as typed, and the fake service still finds CA4176.
  EXPECT_EQ(Sent("PLANE.pr.ScheduledFlightInterface.do"),
            (std::vector<TParamList>{{{"T_AIRPLANEINFO/PLANE/criteria/value", "ca4176"}}}));
  EXPECT_EQ(Column(form.lvHangban, 1), std::vector<std::string>{"CA4176"});

  // By airport: arrivals, then departures.
  form.RzPgHangBan->setCurrentIndex(2);
  SetText(form.edtQry3HB, "北京");
  // Arrivals must be the choice at the start, since the first airport query below relies on it
  // without clicking anything.
  ASSERT_TRUE(form.rdbQry3HB1->isChecked());
  form.actQryHBExecute();
  EXPECT_EQ(Sent("PLANE.pr.AirportInterface.do"), (std::vector<TParamList>{{{to, "北京"}}}));
  EXPECT_EQ(Column(form.lvHangban, 1), (std::vector<std::string>{"MU5102", "CA4176"}));
  form.rdbQry3HB2->click();
  // The keypad's Enter is a different key code from Return, and both must start the query.
  // Departures send the city as the place of departure and add a second parameter with the value
  // "out".
  Key(form.edtQry3HB, Qt::Key_Enter);
  EXPECT_EQ(Sent("PLANE.pr.AirportInterface.do"),
            (std::vector<TParamList>{{{from, "北京"}, {"T_AIRPLANEINFO/ARRIVELOCUS", "out"}}}));
  EXPECT_EQ(Column(form.lvHangban, 1), (std::vector<std::string>{"CA1501", "CZ3907"}));
}

TEST_F(TravelPagesTest, EachTrainTabSendsItsQueryAndAFailedOneChangesNothing) {
  form.SelectPage(8);
  const std::string between = "TRAINSINFO.pr.prQueryByStationToStation.do";
  // The spaces on both sides must be gone from the request below.
  SetText(form.edtQry1LC1, " 天津西 ");
  SetText(form.edtQry1LC2, "南京");
  form.Button2->click();
  EXPECT_EQ(Sent(between), (std::vector<TParamList>{{{"T_TRAINDETAIL/CITYNAME/fromstation", "天津西"},
                                                     {"T_TRAINDETAIL/CITYNAME/tostation", "南京"}}}));
  // The full row fixes which field lands in which column. Columns 5 and 8 are empty because they
  // hold the weather icons, and column 0 has the number that is not visible in the list.
  EXPECT_EQ(Rows(form.lvLieche), (TRows{{"10109", "T109", "北京", "上海", "空调特快", "", "天津西", "21:32", "", "南京",
                                         "07:20", "1024", "9:48", "96", "-", "173", "271"}}));
  EXPECT_EQ(form.TrainQueryKind, 0);

  // The return journey finds nothing: the rows and the status stay.
  form.chkQry1LCTurn->click();
  EXPECT_EQ(form.lblQry1LC->text(), QStringLiteral("<--"));
  // A marker: had the failed query written a record count, this text would be gone.
  form.SetStatusText(2, "kept");
  form.actQryLCExecute();
  EXPECT_EQ(Sent(between), (std::vector<TParamList>{{{"T_TRAINDETAIL/CITYNAME/fromstation", "南京"},
                                                     {"T_TRAINDETAIL/CITYNAME/tostation", "天津西"}}}));
  EXPECT_EQ(Column(form.lvLieche, 1), std::vector<std::string>{"T109"});
  EXPECT_EQ(Status(2), "kept");

  form.RzPgLieche->setCurrentIndex(1);
  SetText(form.edtQry2LC, "z11 ");
  Key(form.edtQry2LC, Qt::Key_Return);
  EXPECT_EQ(Sent("TRAINSINFO.pr.prQueryByTrainNo.do"),
            (std::vector<TParamList>{{{"T_TRAINNUMBER/TRAINNAME/criteria/value", "z11"}}}));
  EXPECT_EQ(Column(form.lvLieche, 1), std::vector<std::string>{"Z11"});
  // TrainQueryKind takes the index of the tab whose query was sent: 0 between stations, 1 by
  // number, 2 by station. The train window is later opened with this value.
  EXPECT_EQ(form.TrainQueryKind, 1);

  form.RzPgLieche->setCurrentIndex(2);
  SetText(form.edtQry3LC, "南京");
  form.actQryLCExecute();
  EXPECT_EQ(Sent("TRAINSINFO.pr.prQueryByStation.do"),
            (std::vector<TParamList>{{{"T_TRAINDETAIL/CITYNAME/criteria/value", "南京"}}}));
  EXPECT_EQ(Column(form.lvLieche, 1), (std::vector<std::string>{"D321", "T109"}));
  EXPECT_EQ(form.TrainQueryKind, 2);
  EXPECT_EQ(Status(1), "Records:");
  EXPECT_EQ(Status(2), "2");
}

TEST_F(TravelPagesTest, ANonVipAccountGetsTheNoticeAndNothingIsAsked) {
  // Two accounts with the same password. Which of them is in g_NickName decides whether the silent
  // sign-in ends in the notice or in a query.
  service.AddUser("plain", "pw", "1002", "1");
  service.AddUser("vip", "pw", "1001", "2");
  g_IsLogin = false;
  g_IsVIP = false;
  g_NickName = "plain";
  g_Password = "pw";
  form.SelectPage(7);
  SetText(form.edtQry1HB1, "北京");
  SetText(form.edtQry1HB2, "上海");
  // Placeholders, so that a query stopped at the gate still shows whether it renewed the captions.
  form.DayCaptions = {"a", "b", "c", "d", "e"};
  form.actQryHBExecute();
  EXPECT_TRUE(g_IsLogin) << "signed in silently with the stored account";
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], Utf8(Format(GetLangString("rsIsTekoniVIPmessage"), {g_MakerSiteURL})));
  EXPECT_TRUE(service.Requests("PLANE.pr.PlaneInterface.do").empty());
  EXPECT_EQ(form.DayCaptions, NextDayCaptions()) << "set before the gate";
  EXPECT_EQ(form.lvHangban->topLevelItemCount(), 0);

  form.SelectPage(8);
  // The second tab is chosen so that a query that got through would show itself by a
  // TrainQueryKind of 1.
  form.RzPgLieche->setCurrentIndex(1);
  SetText(form.edtQry2LC, "T109");
  form.actQryLCExecute();
  // The user is signed in by now, so this second notice comes from the VIP check alone, with no
  // new sign-in.
  EXPECT_EQ(boxes.texts.size(), 2u);
  EXPECT_TRUE(service.Requests("TRAINSINFO.pr.prQueryByTrainNo.do").empty());
  EXPECT_EQ(form.TrainQueryKind, 0) << "no train query was sent";

  // A VIP account signed in silently asks.
  g_IsLogin = false;
  g_NickName = "vip";
  form.actQryLCExecute();
  EXPECT_TRUE(g_IsVIP);
  EXPECT_EQ(service.Requests("TRAINSINFO.pr.prQueryByTrainNo.do").size(), 1u);
  // The count is still two: the gate let the VIP account through without a message.
  EXPECT_EQ(boxes.texts.size(), 2u);
}

TEST_F(TravelPagesTest, DoubleClickingATrainOpensItsWindowOnceAndThenRaisesIt) {
  form.show();
  form.SelectPage(8);
  // The return journey: the section runs from the second edit's station.
  SetText(form.edtQry1LC1, "郑州");
  SetText(form.edtQry1LC2, "石家庄");
  form.chkQry1LCTurn->click();
  form.actQryLCExecute();
  ASSERT_EQ(Column(form.lvLieche, 1), std::vector<std::string>{"Z11"});
  QWidget* viewport = form.lvLieche->viewport();
  // The move is what sets TrainRow. The double click and the menu action take the row from there,
  // so the pointer has to pass over the train before either of them is used.
  Mouse(viewport, QEvent::MouseMove, Cell(form.lvLieche, 0, 2));
  EXPECT_EQ(form.TrainRow, 0);
  // Emptied so that the count below holds only what the double click asked for.
  service.ClearLog();
  Mouse(viewport, QEvent::MouseButtonDblClick, Cell(form.lvLieche, 0, 2));
  ASSERT_EQ(Windows<TFrmSelTrain>().size(), 1u);
  TFrmSelTrain* train = Windows<TFrmSelTrain>()[0];
  EXPECT_EQ(FromQ(train->windowTitle()), "车次：Z11");
  EXPECT_EQ(train->TNID, "10011");
  EXPECT_EQ(train->FromStation, "石家庄");
  EXPECT_EQ(train->ToStation, "郑州");
  EXPECT_EQ(train->QueryKind, 0);
  EXPECT_EQ(std::pair(train->From, train->To), std::pair(1, 2));
  EXPECT_EQ(service.Requests("TRAINSINFO.pr.prQueryByTNID.do").size(), 1u);

  Mouse(viewport, QEvent::MouseButtonDblClick, Cell(form.lvLieche, 0, 2));
  form.actShowTrainList->trigger();
  EXPECT_EQ(Windows<TFrmSelTrain>().size(), 1u) << "raised, not opened again";
  // Raising the window must not load the train again, neither for the double click nor for the
  // action.
  EXPECT_EQ(service.Requests("TRAINSINFO.pr.prQueryByTNID.do").size(), 1u);

  // By station the second station is empty; a row that is gone opens nothing.
  delete train;
  form.RzPgLieche->setCurrentIndex(2);
  SetText(form.edtQry3LC, "郑州");
  form.actQryLCExecute();
  form.actShowTrainListExecute();
  ASSERT_EQ(Windows<TFrmSelTrain>().size(), 1u);
  EXPECT_EQ(Windows<TFrmSelTrain>()[0]->FromStation, "郑州");
  EXPECT_EQ(Windows<TFrmSelTrain>()[0]->ToStation, "");
  EXPECT_EQ(Windows<TFrmSelTrain>()[0]->QueryKind, 2);
  form.TrainRow = 3;
  // The open window goes first. If it were still there, raising it would look the same as opening
  // a new one.
  delete Windows<TFrmSelTrain>()[0];
  form.lvLiecheDblClick();
  EXPECT_TRUE(Windows<TFrmSelTrain>().empty());
}

TEST_F(TravelPagesTest, TheHandShowsOverAWeatherIconAndAPressBesideACityWithoutACodeOnlyTellsSo) {
  form.show();
  form.SelectPage(7);
  // The query asks for 迪庆香格里拉 instead, and the message below names the city in that form and not
  // as typed.
  SetText(form.edtQry1HB1, "中甸");
  SetText(form.edtQry1HB2, "昆明");
  form.actQryHBExecute();
  ASSERT_EQ(form.lvHangban->topLevelItemCount(), 1);
  QWidget* viewport = form.lvHangban->viewport();
  // Column 3 is the icon beside the start city. The hand belongs to the icon columns, so the
  // neighbouring column 2 must bring the arrow back.
  Mouse(viewport, QEvent::MouseMove, Cell(form.lvHangban, 0, 3));
  EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
  Mouse(viewport, QEvent::MouseMove, Cell(form.lvHangban, 0, 2));
  EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);

  // Put there beforehand so that its survival can be checked: a press that ends in the message
  // must not delete it or start a wait.
  WriteBytes(StationFile(), "[Day0]\nTmpHigh=1\n");
  // The right button asks for the weather as well; the presses on the train list further down use
  // the left one.
  Mouse(viewport, QEvent::MouseButtonPress, Cell(form.lvHangban, 0, 3), Qt::RightButton);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], Utf8("没有[迪庆香格里拉]的天气预报信息！"));
  EXPECT_EQ(boxes.titles[0], "Warning");
  EXPECT_FALSE(form.Timer_TrainWeather->Enabled());
  EXPECT_TRUE(FileExists(StationFile()));
  EXPECT_TRUE(WeatherRunsIdle());

  // The train list's departure icon asks with an empty title, and such a
  // press arranges no column groups.
  form.SelectPage(8);
  SetText(form.edtQry1LC1, "天津西");
  SetText(form.edtQry1LC2, "南京");
  form.actQryLCExecute();
  const int group = form.lvCaptions->columnWidth(1);
  // Widened by hand, so the groups are now 40 behind. The icon press must leave them like that,
  // and the later press on column 2 must make up exactly these 40.
  form.lvLieche->setColumnWidth(1, form.lvLieche->columnWidth(1) + 40);
  // The left button is used on purpose. It is the one that arranges the groups elsewhere in the
  // list, so it is the icon column that makes the difference here.
  Mouse(form.lvLieche->viewport(), QEvent::MouseButtonPress, Cell(form.lvLieche, 0, 5));
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[1], Utf8("没有[天津西]的天气预报信息！"));
  EXPECT_EQ(boxes.titles[1], "");
  EXPECT_EQ(form.lvCaptions->columnWidth(1), group);
  Mouse(form.lvLieche->viewport(), QEvent::MouseButtonPress, Cell(form.lvLieche, 0, 8));
  ASSERT_EQ(boxes.texts.size(), 3u);
  EXPECT_EQ(boxes.texts[2], Utf8("没有[南京]的天气预报信息！"));
  EXPECT_EQ(boxes.titles[2], "Warning");
  // A left press elsewhere arranges them.
  Mouse(form.lvLieche->viewport(), QEvent::MouseButtonPress, Cell(form.lvLieche, 0, 2));
  EXPECT_EQ(form.lvCaptions->columnWidth(1), group + 40);
  EXPECT_EQ(boxes.texts.size(), 3u);
  EXPECT_FALSE(form.Timer_TrainWeather->Enabled());
  EXPECT_TRUE(FileExists(StationFile()));
}

TEST_F(TravelPagesTest, TheWeatherIconIsDrawnBesideACityWithACodeOnly) {
  form.show();
  form.SelectPage(7);
  // Arrivals at 北京: from 上海, then from 昆明, which has no weather code.
  form.RzPgHangBan->setCurrentIndex(2);
  SetText(form.edtQry3HB, "北京");
  form.actQryHBExecute();
  ASSERT_EQ(Column(form.lvHangban, 4), (std::vector<std::string>{"上海", "昆明"}));
  const QImage shot = form.lvHangban->viewport()->grab().toImage();
  // The icons are recognised by their pixels: anything in an icon cell that differs from the
  // list's base colour counts as drawn.
  const QRgb ground = form.lvHangban->palette().color(QPalette::Base).rgb();
  auto drawn = [&](int row, int column) {
    const QRect cell = form.lvHangban->visualRect(form.lvHangban->model()->index(row, column));
    // The cell's edges are left out, so that a line or a picture at the border of a neighbouring
    // cell is not taken for an icon.
    for (int y = cell.top() + 1; y < cell.bottom() - 1; ++y)
      for (int x = cell.left() + 1; x < cell.right() - 1; ++x)
        if (shot.pixel(x, y) != ground) return true;
    return false;
  };
  EXPECT_TRUE(drawn(0, 3));
  EXPECT_TRUE(drawn(0, 6));
  // The second flight goes from 昆明 to 北京, so its left icon is missing and its right one is there.
  // The choice is made for each city and not for the row.
  EXPECT_FALSE(drawn(1, 3));
  EXPECT_TRUE(drawn(1, 6));
  // The icon columns are 18 wide too, which makes their cells square.
  EXPECT_EQ(form.lvHangban->visualRect(form.lvHangban->model()->index(0, 3)).height(), 18);
}

TEST_F(TravelPagesTest, AnIconPressBesideACityWithACodeOpensItsWeatherOnceTheFileIsThere) {
  // The plug-in is installed by this test alone; SetUp only makes its folder.
  WriteBytes(dir / "Plugins/Weather/WeatherTekoni.tnp", kWeatherPlugin);
  form.show();
  form.SelectPage(7);
  SetText(form.edtQry1HB1, "北京");
  SetText(form.edtQry1HB2, "上海");
  form.actQryHBExecute();
  // Stands for the weather of an earlier city. If the press left it there, the wait could take it
  // for the new city's file and open the window too early.
  WriteBytes(StationFile(), "[Day0]\nTmpHigh=1\n");
  Mouse(form.lvHangban->viewport(), QEvent::MouseButtonPress, Cell(form.lvHangban, 0, 6));
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(form.WeatherCity, "上海");
  EXPECT_TRUE(form.Timer_TrainWeather->Enabled());
  EXPECT_FALSE(FileExists(StationFile())) << "the last city's file is deleted";
  ASSERT_TRUE(vcl::WaitUntil([] { return !Windows<TFrmShowTrainWeather>().empty(); }, 15s));
  // Opening the window ends both timers: the one that looks for the file and the one that limits
  // the wait.
  EXPECT_FALSE(form.Timer_TrainWeather->Enabled());
  EXPECT_FALSE(form.tmrCloseWait->Enabled());
  TFrmShowTrainWeather* weather = Windows<TFrmShowTrainWeather>()[0];
  EXPECT_EQ(FromQ(weather->windowTitle()), "上海");
  for (int d = 0; d < 5; ++d) {
    EXPECT_EQ(FromQ(weather->lblDay[d]->text()), form.DayCaptions[d]);
    // The test's plug-in gives day d a value of 20 + d, so the labels run from 20°C to 24°C and a
    // shifted day would be noticed.
    EXPECT_EQ(FromQ(weather->lblDesc[0][d]->text()), std::to_string(20 + d) + "°C");
  }
}

TEST_F(TravelPagesTest, TheWaitForACitysWeatherGivesUp) {
  form.show();
  form.SelectPage(8);
  SetText(form.edtQry1LC1, "北京西");
  SetText(form.edtQry1LC2, "郑州");
  form.actQryLCExecute();
  ASSERT_EQ(Column(form.lvLieche, 9), std::vector<std::string>{"郑州"});
  // Both intervals are shortened to keep the test quick, but their relation stays: the file is
  // looked for about ten times before the limit is reached. The limit must stop both timers and
  // open no window.
  form.Timer_TrainWeather->SetInterval(20);
  form.tmrCloseWait->SetInterval(200);
  Mouse(form.lvLieche->viewport(), QEvent::MouseButtonPress, Cell(form.lvLieche, 0, 8));
  EXPECT_EQ(form.WeatherCity, "郑州");
  ASSERT_TRUE(form.Timer_TrainWeather->Enabled());
  ASSERT_TRUE(vcl::WaitUntil([this] { return !form.Timer_TrainWeather->Enabled(); }, 5s));
  EXPECT_FALSE(form.tmrCloseWait->Enabled());
  EXPECT_TRUE(Windows<TFrmShowTrainWeather>().empty());
}

TEST_F(TravelPagesTest, TheListsExportWhatTheyShow) {
  std::vector<TSaveDialogRequest> asked;
  // Both hooks are program-wide variables, so the old ones are kept here and put back at the end.
  // Meanwhile no default application is reported and the save question is answered with a file in
  // the temporary folder.
  const auto savedDefault = g_DefaultApplicationFor;
  const auto savedAsk = g_AskSaveFileName;
  g_DefaultApplicationFor = [](const std::string&) { return std::string(); };
  // The function refers to the local list of requests and to the fixture, so it must not stay
  // installed after the test.
  g_AskSaveFileName = [&](const TSaveDialogRequest& request) {
    asked.push_back(request);
    return dir / "trains.txt";
  };
  form.SelectPage(8);
  form.RzPgLieche->setCurrentIndex(1);
  SetText(form.edtQry2LC, "D321");
  form.actQryLCExecute();
  form.actOutputDataTrain->trigger();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Parent, &form);
  // Columns are joined by three underscores, so an empty icon column leaves six in a row and the
  // empty first caption leaves three at the start. The row begins with 10321: the column without a
  // width is exported too. CR LF stands between the lines and not after the last.
  EXPECT_EQ(ReadBytes(dir / "trains.txt"),
            "___Coach number___First station___Last station___Type______start station___start time______end "
            "station___end time___inner count___all times___Hard place___Soft place___Hard berth___Soft berth\r\n"
            "10321___D321___北京___上海___动车组______北京___21:23______上海___07:26___1463___10:03___-___410___-___"
            "820");
  form.SelectPage(7);
  g_AskSaveFileName = [&](const TSaveDialogRequest& request) {
    asked.push_back(request);
    return dir / "flights.txt";
  };
  form.actOutputDataPlaneExecute();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].Parent, &form);
  // No flight query was sent in this test, so the list has no rows and the file holds the captions
  // alone, with no line end.
  EXPECT_EQ(ReadBytes(dir / "flights.txt"),
            "___flight No___company______start city___start time______end city___end time___schedule(week)___Type___"
            "fly Times");
  g_DefaultApplicationFor = savedDefault;
  g_AskSaveFileName = savedAsk;
}

}  // namespace
