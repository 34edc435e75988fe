// The weather settings dialog on a program folder of its own: the plug-in
// list, the filtered city lists and the code shown, the drop-down rules, the
// checks, the four keys and the program's city, the files it may edit.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QFocusEvent>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "online/FormWeatherConfig.h"
#include "online/uWeatherCityPicker.h"
#include "online/wkNetWeatherBase.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "tests/LanguageFixture.h"
#include "tests/RecordingBalloons.h"
#include "tests/TestSupport.h"
#include "tests/WeatherCityFiles.h"
#include "wkUnits/wkBalloon.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// Turns the list into plain strings, so that a failed comparison prints readable text.
std::vector<std::string> Texts(const QStringList& List) {
  std::vector<std::string> texts;
  for (const QString& s : List) texts.push_back(FromQ(s));
  return texts;
}

// Counts the times the weather timer is enabled.
class TWeatherTimerServices : public TRecordingBalloons {
 public:
  void EnableWeatherTimer() override { ++Armed; }
  int Armed = 0;
};

// Runs Step on the weather settings dialog once ShowWeatherConfig has it on
// the screen.
class TDialogStep {
 public:
  // ShowWeatherConfig returns only after its dialog closes, so the step has to be set up
  // beforehand and run from a timer inside the dialog's event loop. It looks every 5 ms until the
  // dialog is visible.
  explicit TDialogStep(std::function<void(TFrmWeatherConfig*)> Step) {
    QObject::connect(&timer_, &QTimer::timeout, [this, Step = std::move(Step)] {
      if (FrmWeatherConfig && FrmWeatherConfig->isVisible()) {
        // Stopped before Step runs, because Step may start an event loop itself and would
        // otherwise be called again from there.
        timer_.stop();
        ++Runs;
        Step(FrmWeatherConfig);
      }
    });
    timer_.start(5);
  }
  // Stays 0 if no dialog appeared, which the tests of refused files check.
  int Runs = 0;

 private:
  // Destroyed together with this object, which ends the polling; the callback uses this object and
  // must not outlive it.
  QTimer timer_;
};

class WeatherConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    // The order of these four paths must match the std::tie in TearDown. All are strings, so a
    // swap would compile and mix them up.
    saved_ = {g_AppPath, g_IniFile, g_LangPath, g_SkinsPath};
    savedCity_ = g_WeatherInfo.City;
    g_AppPath = dir.Path();
    g_IniFile = dir / "Tandrel.ini";
    g_LangPath = dir / "Lang/English/";
    g_SkinsPath = dir / "skins/";
    ForceDirectories(g_SkinsPath);
    InstallWeatherCityFiles(g_AppPath, g_LangPath);
    // The program's city agrees with the plug-in "Station", so tests can tell a changed city from
    // an untouched one.
    g_WeatherInfo.City = {"北京", "54511", "weathertekoni", "Station"};
  }
  void TearDown() override {
    // Balloons still open from a failed or finished test would be counted by the next one.
    TwkBalloonControl::CloseAllBalloons();
    std::tie(g_AppPath, g_IniFile, g_LangPath, g_SkinsPath) = saved_;
    g_WeatherInfo.City = savedCity_;
  }

  // A dialog filled from Settings (the main settings file's text), on the screen.
  std::unique_ptr<TFrmWeatherConfig> Open(const std::string& Settings) {
    // Empty settings leave the file absent, so a test can check that opening the dialog does not
    // create it.
    if (!Settings.empty()) WriteBytes(g_IniFile, Settings);
    auto dialog = std::make_unique<TFrmWeatherConfig>("");
    dialog->show();
    // Filled after it is shown, since whether the city list may drop down during the filling is
    // part of what is tested.
    dialog->Picker->Fill();
    return dialog;
  }
  static void Choose(TWeatherCityPicker& Picker, const std::string& Plugin) {
    // Setting the index from code is not a user's choice in Qt and sends no activated signal, so
    // the handler is called by hand afterwards. A plug-in that is not in the list gives index -1,
    // which selects nothing.
    Picker.cbbNetWeatherServer->setCurrentIndex(Picker.cbbNetWeatherServer->findData(ToQ(Plugin)));
    Picker.cbbNetWeatherServerSelect();
  }
  std::string Key(const std::string& Name, const std::string& File = "") const {
    return win::TIniFile(File.empty() ? g_IniFile : File).ReadString("system", Name, "<none>");
  }

  TempDir dir;
  TLanguageFixture language{ShippedLanguage("English")};
  TWeatherTimerServices services;

 private:
  std::tuple<std::string, std::string, std::string, std::string> saved_;
  TCityInfo savedCity_;
};

TEST_F(WeatherConfigTest, ThePluginListIsSortedByCaptionAndTheStoredOneIsChosen) {
  // The stored code "mine" matches no city table, so it can only be shown if it was read from the
  // settings.
  const auto dialog = Open("[system]\r\nNetWeatherPlugins=Com\r\nNetWeatherCityName=Shanghai\r\n"
                           "NetWeatherCityCode=mine\r\n");
  const TWeatherCityPicker& p = *dialog->Picker;
  std::vector<std::string> captions;
  for (int i = 0; i < p.cbbNetWeatherServer->count(); ++i)
    captions.push_back(FromQ(p.cbbNetWeatherServer->itemText(i)));
  // The order follows the captions, not the plug-in names: "Station" is listed last as "Station
  // weather", and "Bare" comes first under its own name.
  EXPECT_EQ(captions, (std::vector<std::string>{"Bare", "Com weather", "Custom city", "QQ weather", "Station weather"}))
      << "a plug-in without a description is listed under its name";
  EXPECT_EQ(p.SelectedPlugin(), "Com");
  EXPECT_EQ(p.WeatherPlugin.CodeType, "WeatherCom");
  EXPECT_EQ(FromQ(p.lblInfo->text()), "Com codes");
  EXPECT_EQ(FromQ(p.edtNetWeatherCity->text()), "Shanghai");
  EXPECT_EQ(FromQ(p.edtCityCode->text()), "mine") << "the stored code, not the one the name looks up";
  EXPECT_EQ(Texts(p.CityEntries()), (std::vector<std::string>{"Shanghai"}));
}

TEST_F(WeatherConfigTest, WithoutSettingsTheProgramsOwnCityIsShown) {
  // Differs from the default city, so the fields can only have been filled from the program's own.
  g_WeatherInfo.City = {"Shanghai", "58362", "weathertekoni", "Station"};
  const auto dialog = Open("");
  const TWeatherCityPicker& p = *dialog->Picker;
  EXPECT_EQ(p.SelectedPlugin(), "Station");
  EXPECT_EQ(FromQ(p.edtNetWeatherCity->text()), "Shanghai");
  EXPECT_EQ(FromQ(p.edtCityCode->text()), "58362");
  EXPECT_FALSE(FileExists(g_IniFile)) << "opening writes nothing";
}

TEST_F(WeatherConfigTest, WithoutSettingsOrACityTheDefaultsAreShown) {
  // With the program's city empty as well, the built-in name and code are what remains.
  g_WeatherInfo.City = {};
  const auto dialog = Open("");
  const TWeatherCityPicker& p = *dialog->Picker;
  EXPECT_EQ(p.SelectedPlugin(), "") << "the default plug-in is not installed here";
  EXPECT_EQ(FromQ(p.edtNetWeatherCity->text()), "北京");
  EXPECT_EQ(FromQ(p.edtCityCode->text()), "54511");
  EXPECT_TRUE(p.CityEntries().isEmpty()) << "without a plug-in the filter does nothing";
  EXPECT_FALSE(FileExists(g_IniFile)) << "opening writes nothing";
}

// Each case: the plug-in, the text typed, the cities offered, whether the
// list drops down, the code shown.
TEST_F(WeatherConfigTest, TypingFiltersTheTableOfThePluginsKindAndFillsInTheCode) {
  struct Case {
    const char *plugin, *typed;
    std::vector<std::string> cities;
    bool dropped;
    const char* code;
  };
  // Typing matches names without regard to case and also codes: "58" finds Shanghai (58362) and
  // Nanjing (58238). The code is filled in only for a complete name, so "5451" offers one city but
  // no code. The list drops down for two or more cities. "stations" gives nothing, as the section
  // name of the table is no city.
  const Case cases[] = {
      {"Station", "sh", {"Shanghai", "Shenyang", "Shenzhen"}, true, ""},
      {"Station", "SHEN", {"Shenyang", "Shenzhen"}, true, ""},
      {"Station", "shanghai", {"Shanghai"}, false, "58362"},
      {"Station", "北京", {"北京"}, false, "54511"},
      {"Station", "5451", {"北京"}, false, ""},
      {"Station", "58", {"Shanghai", "Nanjing"}, true, ""},
      {"Station", "stations", {}, false, ""},
      {"Station", "x", {}, false, ""},
      {"Station", "", {}, false, ""},
      {"Com", "sh", {"Shanghai", "Shenzhen"}, true, ""},
      {"Com", "Beijing", {"Beijing"}, false, "CHXX0008"},
      {"Com", "chxx03", {"Baoding"}, false, ""},
      {"QQ", "an", {"Shanghai", "Xian"}, true, ""},
      {"QQ", "xian", {"Xian"}, false, "168"},
  };
  const auto dialog = Open("");
  TWeatherCityPicker& p = *dialog->Picker;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plugin) + " " + c.typed);
    Choose(p, c.plugin);
    // An edit field reports a change only if its text differs from before. Going through "-" makes
    // sure that the text of each case is handled, even when the previous case typed the same.
    p.edtNetWeatherCity->setText(QStringLiteral("-"));
    p.edtNetWeatherCity->setText(ToQ(c.typed));
    EXPECT_EQ(Texts(p.CityEntries()), c.cities);
    EXPECT_EQ(p.DroppedDown(), c.dropped);
    EXPECT_EQ(FromQ(p.edtCityCode->text()), c.code);
  }
}

TEST_F(WeatherConfigTest, TheTablesComeFromTheLanguageFolderElseTheEnglishOneElseNone) {
  const std::string chinese = dir / "Lang/Chinese/";
  ForceDirectories(chinese);
  // A different table from the English one: the code for Shanghai in Chinese is 58367 here, not
  // 58362. The file has two lines, the section line included, and the count below is 2.
  WriteBytes(chinese + "WeatherCityCode.ini", "[stations]\r\n上海=58367\r\n");
  g_LangPath = chinese;
  TWeatherCityPicker picker(cdrUniform);
  picker.LoadCityLists();
  EXPECT_EQ(picker.StationCityList.Count(), 2) << "the language folder's own table";
  EXPECT_EQ(picker.ComCityList.Count(), 4) << "the English one";
  EXPECT_EQ(picker.QQCityList.Count(), 3);

  // One English table is now missing and the other too short to decode. Both must end up empty
  // after the reload, without keeping the cities loaded before.
  DeleteFile(g_AppPath + "Lang/English/QQCityCode.dat");
  WriteBytes(g_AppPath + "Lang/English/WeatherCOMCityCode.dat", "short");  // shorter than the salt
  picker.LoadCityLists();
  EXPECT_EQ(picker.QQCityList.Count(), 0);
  EXPECT_EQ(picker.ComCityList.Count(), 0);
  WriteBytes(g_IniFile, "[system]\r\nNetWeatherPlugins=QQ\r\n");
  picker.LoadPluginList();
  picker.LoadSettings();
  // The code of the program's city is shown although the table for this plug-in is empty.
  EXPECT_EQ(FromQ(picker.edtCityCode->text()), "54511");
  picker.edtNetWeatherCity->setText(QStringLiteral("Beijing"));
  EXPECT_TRUE(picker.CityEntries().isEmpty());
  EXPECT_EQ(FromQ(picker.edtCityCode->text()), "") << "each change empties the code";
}

TEST_F(WeatherConfigTest, ChoosingACityPutsItsNameAndCodeInTheFields) {
  const auto dialog = Open("[system]\r\nNetWeatherPlugins=Station\r\n");
  TWeatherCityPicker& p = *dialog->Picker;
  p.edtNetWeatherCity->setText(QStringLiteral("shen"));
  ASSERT_TRUE(p.DroppedDown());
  // "shen" offers Shenyang and Shenzhen in this order, so index 1 is Shenzhen.
  p.cbbNetWeatherCity->setCurrentIndex(1);
  // Qt sends textActivated only when the user picks an entry, so the test sends it itself.
  emit p.cbbNetWeatherCity->textActivated(p.cbbNetWeatherCity->currentText());
  EXPECT_EQ(FromQ(p.edtNetWeatherCity->text()), "Shenzhen");
  EXPECT_EQ(FromQ(p.edtCityCode->text()), "59493");
  // The chosen name goes into the edit field, which filters the list again and leaves one entry.
  EXPECT_EQ(Texts(p.CityEntries()), (std::vector<std::string>{"Shenzhen"}));
  EXPECT_FALSE(p.DroppedDown()) << "one city left: the list closes";
}

TEST_F(WeatherConfigTest, TheDefaultSourceGetsTheShippedCityTable) {
  CopyFile(ResourceFile("Plugins/Weather/OpenMeteo.ini"), dir / "Plugins/Weather/OpenMeteo.ini", false);
  CopyFile(ResourceFile("Plugins/Weather/OpenMeteo.tnp"), dir / "Plugins/Weather/OpenMeteo.tnp", false);
  // The table must land in the language folder, where the picker looks first.
  CopyFile(ResourceFile("Lang/English/WeatherCityCode.ini"), g_LangPath + "WeatherCityCode.ini", false);
  const auto dialog = Open("[system]\r\nNetWeatherPlugins=OpenMeteo\r\n");
  TWeatherCityPicker& p = *dialog->Picker;
  ASSERT_EQ(p.WeatherPlugin.CodeType, "OpenMeteo");
  p.edtNetWeatherCity->setText(QStringLiteral("beij"));
  EXPECT_EQ(Texts(p.CityEntries()), (std::vector<std::string>{"Beijing"}));
  p.edtNetWeatherCity->setText(QStringLiteral("Beijing"));
  EXPECT_EQ(FromQ(p.edtCityCode->text()), "39.9075,116.3972");
  p.edtNetWeatherCity->setText(QStringLiteral("sh"));
  // Only a lower bound, so cities added to the shipped table do not break the test.
  EXPECT_GT(p.CityEntries().size(), 3);
  EXPECT_TRUE(p.DroppedDown());
}

// A station number stored for the coordinates source, or none at all (the
// default 54511), gives way to the coordinates of the city.
TEST_F(WeatherConfigTest, ACodeTheDefaultSourceCannotUseGivesWayToTheCitysCoordinates) {
  CopyFile(ResourceFile("Plugins/Weather/OpenMeteo.ini"), dir / "Plugins/Weather/OpenMeteo.ini", false);
  CopyFile(ResourceFile("Plugins/Weather/OpenMeteo.tnp"), dir / "Plugins/Weather/OpenMeteo.tnp", false);
  CopyFile(ResourceFile("Lang/English/WeatherCityCode.ini"), g_LangPath + "WeatherCityCode.ini", false);
  // Leaves the default 54511 as the code for the second case, where the settings hold none.
  g_WeatherInfo.City = {};
  for (const char* stored : {"NetWeatherCityCode=54511\r\n", ""}) {
    SCOPED_TRACE(stored);
    const auto dialog = Open("[system]\r\nNetWeatherPlugins=OpenMeteo\r\nNetWeatherCityName=Beijing\r\n" +
                             std::string(stored));
    EXPECT_EQ(FromQ(dialog->Picker->edtCityCode->text()), "39.9075,116.3972");
  }
  // The value already has the form of coordinates, so it is kept and not replaced by those of the
  // city shown.
  const auto dialog = Open("[system]\r\nNetWeatherPlugins=OpenMeteo\r\nNetWeatherCityCode=30.5,-97.25\r\n");
  EXPECT_EQ(FromQ(dialog->Picker->edtCityCode->text()), "30.5,-97.25") << "coordinates of its own stay";
}

TEST_F(WeatherConfigTest, ACustomCityPluginEmptiesTheCodeAtEveryChange) {
  const auto dialog = Open("[system]\r\nNetWeatherPlugins=Custom\r\nNetWeatherCityCode=x1\r\n");
  TWeatherCityPicker& p = *dialog->Picker;
  EXPECT_FALSE(p.lblCityCode->isEnabled());
  EXPECT_TRUE(p.edtCityCode->isEnabled());
  EXPECT_EQ(FromQ(p.edtCityCode->text()), "x1");
  // The name exists in other plug-ins' tables, yet no code appears, because this kind has no city
  // list to look it up in.
  p.edtNetWeatherCity->setText(QStringLiteral("Shanghai"));
  EXPECT_EQ(FromQ(p.edtCityCode->text()), "");
  EXPECT_TRUE(p.CityEntries().isEmpty());
  dialog->btnOKClick();
  // The empty code is refused, so the dialog stays open and the balloon points at the code field.
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(p.wkBalloonCtrl->Control, p.edtCityCode);
  p.edtCityCode->setText(QStringLiteral("my-town"));
  dialog->btnOKClick();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Key("NetWeatherCodeType"), "CustomCity");
  EXPECT_EQ(Key("NetWeatherCityCode"), "my-town");
}

// Each case: the drop-down rule, the stored plug-in and city, whether the
// list is down once the controls are filled.
TEST_F(WeatherConfigTest, FillingOpensOnlyTheDialogsWeatherComList) {
  struct Case {
    TCityDropRule rule;
    const char *plugin, *city;
    bool dropped;
  };
  const Case cases[] = {
      {cdrDialog, "Com", "sh", true},    // several WeatherCom cities open the list while filling
      {cdrDialog, "Station", "sh", false},
      {cdrUniform, "Com", "sh", false},  // the options page keeps it closed
      {cdrUniform, "QQ", "an", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plugin) + " " + std::to_string(c.rule));
    // Written directly, not through Open, because this test builds the bare picker with the rule
    // of the case.
    WriteBytes(g_IniFile,
               std::string("[system]\r\nNetWeatherPlugins=") + c.plugin + "\r\nNetWeatherCityName=" + c.city + "\r\n");
    TWeatherCityPicker picker(c.rule);
    picker.Fill();
    EXPECT_EQ(picker.DroppedDown(), c.dropped);
    picker.show();
    EXPECT_EQ(picker.DroppedDown(), c.dropped) << "shown";
    // Adding a letter narrows the list: for "Com", "she" leaves only Shenzhen and the list closes,
    // while for "Station" it leaves Shenyang and Shenzhen and the list opens.
    picker.edtNetWeatherCity->setText(ToQ(std::string(c.city) + "e"));
    EXPECT_EQ(picker.DroppedDown(), picker.CityEntries().size() > 1) << "typing follows the entries";
  }
  // The dialog's WeatherCom rule keeps an open list open for a single city
  // while filling.
  TWeatherCityPicker picker(cdrDialog);
  picker.show();
  WriteBytes(g_IniFile, "[system]\r\nNetWeatherPlugins=Com\r\nNetWeatherCityName=sh\r\n");
  picker.Fill();
  ASSERT_TRUE(picker.DroppedDown());
  // Puts the picker back into its filling state by hand. The single city Baoding then leaves the
  // open list alone, while the same kind of change after Loading is cleared closes it.
  picker.Loading = true;
  picker.edtNetWeatherCity->setText(QStringLiteral("Baoding"));
  EXPECT_TRUE(picker.DroppedDown());
  picker.Loading = false;
  picker.edtNetWeatherCity->setText(QStringLiteral("Beijing"));
  EXPECT_FALSE(picker.DroppedDown());
}

TEST_F(WeatherConfigTest, OkWritesTheFourKeysOfTheChosenPlugin) {
  const auto dialog = Open("[system]\r\nNetWeatherPlugins=Com\r\n");
  TWeatherCityPicker& p = *dialog->Picker;
  // Moves away from the stored plug-in, so all four keys have to come from the new choice.
  Choose(p, "Station");
  p.edtNetWeatherCity->setText(QStringLiteral("Nanjing"));
  dialog->btnOKClick();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Key("NetWeatherPlugins"), "Station");
  EXPECT_EQ(Key("NetWeatherCodeType"), "weathertekoni");
  EXPECT_EQ(Key("NetWeatherCityName"), "Nanjing");
  EXPECT_EQ(Key("NetWeatherCityCode"), "58238");
  // The city in memory must follow the file at once, as the running program reads it from there.
  // The values are name, code, code type and plug-in.
  EXPECT_EQ(g_WeatherInfo.City, (TCityInfo{"Nanjing", "58238", "weathertekoni", "Station"}));
}

TEST_F(WeatherConfigTest, APluginWithoutDescriptionIsSavedAsItselfNotAsThePluginDescribedLast) {
  const auto dialog = Open("[system]\r\nNetWeatherPlugins=Com\r\n");
  TWeatherCityPicker& p = *dialog->Picker;
  // "Com" was described just before. Its code type and text must not linger when the new plug-in
  // has no description.
  Choose(p, "Bare");
  EXPECT_EQ(p.WeatherPlugin, (TWeatherPlugin{.Name = "Bare"}));
  EXPECT_EQ(FromQ(p.lblInfo->text()), "天气说明") << "not the description of Com";
  // Typed by hand, since without a code type there is no table to supply a code and an empty one
  // is refused.
  p.edtCityCode->setText(QStringLiteral("b-1"));
  dialog->btnOKClick();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Key("NetWeatherPlugins"), "Bare");
  EXPECT_EQ(Key("NetWeatherCodeType"), "");
  EXPECT_EQ(g_WeatherInfo.City.Plugins, "Bare");
  EXPECT_EQ(g_WeatherInfo.City.CodeType, "");
}

TEST_F(WeatherConfigTest, WithNoPluginChosenThePluginKeysAndThePluginOfTheProgramStay) {
  // "Gone" is not installed, so nothing is selected in the list. Saving then writes the city and
  // leaves the plug-in keys as they were, so the setting still holds if that plug-in returns.
  const auto dialog = Open("[system]\r\nNetWeatherPlugins=Gone\r\nNetWeatherCodeType=QQ\r\n");
  dialog->Picker->edtCityCode->setText(QStringLiteral("125"));
  dialog->btnOKClick();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Key("NetWeatherPlugins"), "Gone");
  EXPECT_EQ(Key("NetWeatherCodeType"), "QQ");
  EXPECT_EQ(Key("NetWeatherCityCode"), "125");
  EXPECT_EQ(g_WeatherInfo.City, (TCityInfo{"北京", "125", "weathertekoni", "Station"}));
  EXPECT_EQ(services.Armed, 0) << "neither the plug-in nor the name changed";
}

// Each case: the city and code in the fields, the field refused and its
// warning.
TEST_F(WeatherConfigTest, BlankOrUnfitFieldsAreRefusedWithABalloonAndNothingIsWritten) {
  struct Case {
    const char *city, *code;
    bool cityRefused;
    const char* warning;
  };
  // Blanks alone count as empty. Separators of the settings format such as ";" and "=", and
  // control characters such as tabs and line breaks, are refused in either field with another
  // warning.
  const Case cases[] = {
      {"", "54511", true, "rsPleaseInputCityName"},
      {"   ", "54511", true, "rsPleaseInputCityName"},
      {"北京", "", false, "rsNetWeatherCityWarning"},
      {"北京", " \t", false, "rsNetWeatherCityWarning"},
      {"北京", "54\t511", false, "rsNetWeatherCityChars"},
      {"Bei;jing", "54511", true, "rsNetWeatherCityChars"},
      {"Beijing=x", "54511", true, "rsNetWeatherCityChars"},
      {"Bei\njing", "54511", true, "rsNetWeatherCityChars"},
      {"北京", "545;11", false, "rsNetWeatherCityChars"},
      {"北京", "CityCode=1", false, "rsNetWeatherCityChars"},
      {"北京", "545\x01", false, "rsNetWeatherCityChars"},
  };
  const auto dialog = Open("[system]\r\nNetWeatherPlugins=Custom\r\n");
  TWeatherCityPicker& p = *dialog->Picker;
  // Taken after opening, so that the comparison in the loop notices even one byte written by a
  // refused save.
  const std::string before = ReadBytes(g_IniFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.city) + "|" + c.code);
    TwkBalloonControl::CloseAllBalloons();
    // The name goes in first, because with this plug-in a change of the name empties the code
    // field.
    p.edtNetWeatherCity->setText(ToQ(c.city));
    p.edtCityCode->setText(ToQ(c.code));
    dialog->btnOKClick();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    QLineEdit* field = c.cityRefused ? p.edtNetWeatherCity : p.edtCityCode;
    EXPECT_EQ(p.wkBalloonCtrl->Control, field);
    EXPECT_EQ(p.wkBalloonCtrl->Text, GetLangString(c.warning));
    EXPECT_EQ(p.wkBalloonCtrl->Title, GetLangString("rsWarning"));
    EXPECT_EQ(TBalloon::OpenBalloons().size(), 1u);
    // The check sits in the saving itself, not only behind the OK button, so another caller cannot
    // write unfit values either.
    EXPECT_FALSE(p.SaveSettings());
    EXPECT_EQ(ReadBytes(g_IniFile), before);
  }
  EXPECT_EQ(g_WeatherInfo.City.Name, "北京");
  EXPECT_EQ(services.Armed, 0);
  // Leaving either field closes the balloon.
  TwkBalloonControl::CloseAllBalloons();
  for (QLineEdit* field : {p.edtNetWeatherCity, p.edtCityCode}) {
    p.ShowFieldWarning("w", field);
    ASSERT_EQ(TBalloon::OpenBalloons().size(), 1u);
    // Sent directly to the field, so the result does not depend on whether the test window really
    // has the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
    EXPECT_TRUE(TBalloon::OpenBalloons().empty());
  }
}

// Each case: what changes before OK, the city afterwards, whether a weather
// run is armed.
TEST_F(WeatherConfigTest, OnlyAChangedPluginOrCityNameArmsTheWeatherRun) {
  struct Case {
    const char* name;
    std::function<void(TWeatherCityPicker&)> change;
    TCityInfo city;
    int armed;
  };
  // A new code alone is saved but starts no weather run. For the plug-in case the code is set back
  // to 54511, because choosing "Custom" empties it and an empty code would be refused.
  const std::vector<Case> cases = {
      {"the code alone", [](TWeatherCityPicker& p) { p.edtCityCode->setText(QStringLiteral("54399")); },
       {"北京", "54399", "weathertekoni", "Station"}, 0},
      {"nothing", [](TWeatherCityPicker&) {}, {"北京", "54511", "weathertekoni", "Station"}, 0},
      {"the city name", [](TWeatherCityPicker& p) { p.edtNetWeatherCity->setText(QStringLiteral("Shanghai")); },
       {"Shanghai", "58362", "weathertekoni", "Station"}, 1},
      {"the plug-in",
       [](TWeatherCityPicker& p) {
         Choose(p, "Custom");
         p.edtCityCode->setText(QStringLiteral("54511"));
       },
       {"北京", "54511", "CustomCity", "Custom"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case was accepted and changed the program's city, so it is reset before each
    // comparison.
    g_WeatherInfo.City = {"北京", "54511", "weathertekoni", "Station"};
    services.Armed = 0;
    const auto dialog = Open("[system]\r\nNetWeatherPlugins=Station\r\nNetWeatherCityName=北京\r\n");
    c.change(*dialog->Picker);
    dialog->btnOKClick();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(g_WeatherInfo.City, c.city);
    EXPECT_EQ(services.Armed, c.armed);
  }
}

TEST_F(WeatherConfigTest, ASkinsSettingsFileTakesTheKeysAndLeavesTheProgramAlone) {
  ForceDirectories(g_SkinsPath + "Clock");
  const std::string skinFile = g_SkinsPath + "Clock/weather.ini";
  // Differs from the program's city in plug-in, name and code, so values taken from the wrong file
  // would show.
  WriteBytes(skinFile, "[system]\r\nNetWeatherPlugins=QQ\r\nNetWeatherCityName=Xian\r\nNetWeatherCityCode=168\r\n");
  std::string shown;
  // Must exist before ShowWeatherConfig is called, as that call blocks until the step has clicked
  // OK.
  const TDialogStep step([&](TFrmWeatherConfig* d) {
    shown = FromQ(d->Picker->edtNetWeatherCity->text());
    d->Picker->edtNetWeatherCity->setText(QStringLiteral("Beijing"));
    d->btnOK->click();
  });
  EXPECT_TRUE(ShowWeatherConfig(skinFile));
  EXPECT_EQ(shown, "Xian");
  EXPECT_EQ(Key("NetWeatherCityName", skinFile), "Beijing");
  // The code of Beijing in the QQ table; the plug-in was read from the skin's file.
  EXPECT_EQ(Key("NetWeatherCityCode", skinFile), "125");
  EXPECT_EQ(Key("NetWeatherCodeType", skinFile), "QQ");
  EXPECT_FALSE(FileExists(g_IniFile));
  // The name and the plug-in both differ from the program's, yet neither its city nor the weather
  // timer is touched, since the file belongs to a skin.
  EXPECT_EQ(g_WeatherInfo.City, (TCityInfo{"北京", "54511", "weathertekoni", "Station"}));
  EXPECT_EQ(services.Armed, 0);
  EXPECT_EQ(FrmWeatherConfig, nullptr);
}

TEST_F(WeatherConfigTest, OnlyTheMainSettingsFileOrOneInsideTheSkinsFolderIsEdited) {
  WriteBytes(dir / "other.ini", "");
  ForceDirectories(g_SkinsPath + "Clock");
  // The link lies inside the skins folder but leads out of it, so the real target of a path has to
  // be checked and not only its beginning.
  symlink(NativePath(dir / "other.ini").c_str(), NativePath(g_SkinsPath + "Clock/link.ini").c_str());
  {
    // Closes a dialog that should not have appeared, so that a failure is reported instead of
    // blocking the test.
    const TDialogStep step([](TFrmWeatherConfig* d) { d->reject(); });
    for (const std::string& refused : {dir / "other.ini", g_SkinsPath + "../other.ini", g_SkinsPath + "Clock/link.ini",
                                       std::string("/etc/passwd"), g_SkinsPath + "Missing/x.ini", g_SkinsPath}) {
      SCOPED_TRACE(refused);
      EXPECT_FALSE(ShowWeatherConfig(refused));
      QApplication::processEvents();
      EXPECT_EQ(step.Runs, 0) << "nothing is shown";
    }
  }
  EXPECT_EQ(ReadBytes(dir / "other.ini"), "");
  // An empty name stands for the main settings file. The skin's file need not exist yet, but its
  // folder must: "Missing/x.ini" was refused above.
  for (const std::string& accepted : {std::string(), g_IniFile, g_SkinsPath + "Clock/new.ini"}) {
    SCOPED_TRACE(accepted);
    const TDialogStep cancel([](TFrmWeatherConfig* d) { d->btnCancel->click(); });
    EXPECT_FALSE(ShowWeatherConfig(accepted)) << "cancelled";
    EXPECT_EQ(cancel.Runs, 1);
  }
  EXPECT_FALSE(FileExists(g_IniFile)) << "Cancel writes nothing";
}

TEST_F(WeatherConfigTest, ASecondDialogIsRefusedWhileOneIsOpen) {
  // Starts as true, so the false expected below can only come from the refused second call.
  bool second = true;
  int dialogs = 0;
  const TDialogStep step([&](TFrmWeatherConfig* d) {
    // Called from within the first dialog's event loop, while that dialog is still open.
    second = ShowWeatherConfig("");
    for (QWidget* w : QApplication::topLevelWidgets()) dialogs += qobject_cast<TFrmWeatherConfig*>(w) != nullptr;
    d->reject();
  });
  EXPECT_FALSE(ShowWeatherConfig(""));
  EXPECT_EQ(step.Runs, 1);
  EXPECT_FALSE(second);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(FrmWeatherConfig, nullptr);
}

TEST_F(WeatherConfigTest, TheDialogHasItsLayoutAndTheShippedFilesTranslateIt) {
  for (const char* folder : {"English", "Chinese", "Chinese Traditional"}) {
    SCOPED_TRACE(folder);
    const std::string before = ShippedLanguage(folder);
    TLanguageFixture shipped(before);
    TFrmWeatherConfig dialog("");
    // Compares the language file before and after the dialog was built. A caption that the shipped
    // file lacks would have been added and be listed here.
    EXPECT_EQ(AddedTexts(before, ReadBytes(shipped.FileName())), std::vector<std::string>{})
        << "every caption is in the shipped file";
    EXPECT_EQ(dialog.size(), QSize(363, 273));
    if (std::string(folder) == "English") {
      EXPECT_EQ(FromQ(dialog.windowTitle()), "Weather Config");
      EXPECT_EQ(FromQ(dialog.Picker->lbledtedtNetWeatherCity->text()), "Please input your city:");
    }
    // Each place is x, y, width and height. The info panel fills the bottom of the dialog: 135 +
    // 138 gives its height of 273.
    const std::map<std::string, QRect> places = {
        {"cbbNetWeatherServer", {8, 22, 201, 21}}, {"cbbNetWeatherCity", {8, 64, 201, 21}},
        {"edtCityCode", {88, 92, 121, 21}},       {"btnOK", {259, 21, 75, 25}},
        {"btnCancel", {259, 61, 75, 25}},         {"pnlInfo", {0, 135, 363, 138}}};
    for (const auto& [name, place] : places) {
      // The controls are found by object name, so renaming one in the dialog fails here even if
      // its place is right.
      auto* w = dialog.findChild<QWidget*>(ToQ(name));
      ASSERT_NE(w, nullptr) << name;
      EXPECT_EQ(w->geometry(), place) << name;
    }
    // The combo box spans x 8 to 208, as right() is the last pixel inside, so the edit field lying
    // over it has to end before 196.
    EXPECT_LT(dialog.Picker->edtNetWeatherCity->geometry().right(),
              dialog.Picker->cbbNetWeatherCity->geometry().right() - 12)
        << "the drop-down button stays visible";
  }
}

}  // namespace
