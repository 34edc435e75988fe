// The shipped language files hold every text the program asks for, so that
// running the program writes nothing back into them: the message table's
// names, and every key the main window and the forms with a language
// component read (their fonts included).
#include <QApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "events/FormActCfg_Win_Note.h"
#include "events/FormAct_Sys_Shutdown.h"
#include "events/FormAct_Win_Note.h"
#include "events/FormNewHoliday.h"
#include "events/FormNewRemind.h"
#include "events/FormNewTask.h"
#include "online/FormWeatherConfig.h"
#include "online/Login.h"
#include "online/USelContact.h"
#include "online/USelTrain.h"
#include "online/UShowTrainWeather.h"
#include "online/UTVPreference.h"
#include "online/uSMSSelectContact.h"
#include "panels/FormSkin.h"
#include "panels/FormSkinSetting.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/win/Profile.h"
#include "shell/FormAbout.h"
#include "shell/FormMainMessages.h"
#include "shell/FormMainPages.h"
#include "shell/FormPrefClassTable.h"
#include "shell/FormPrefPageButtons.h"
#include "shell/FormPreference.h"
#include "shell/PubLib.h"
#include "tests/LanguageFixture.h"
#include "tests/LoginDialogStep.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/FormSelDate.h"
#include "wkUnits/wkGlobals.h"

namespace shipped_languages {

// Each shipped language with a locale that picks it at a first start.
struct Language {
  const char* folder;
  const char* locale;
};
const Language kLanguages[] = {
    {"English", "en_US.UTF-8"}, {"Chinese", "zh_CN.UTF-8"}, {"Chinese Traditional", "zh_TW.UTF-8"}};

// The lines of After that Before lacks, one a line.
std::string NewLines(const std::string& Before, const std::string& After) {
  TStringList before, after;
  before.SetText(Before);
  after.SetText(After);
  std::string added;
  for (int i = 0; i < after.Count(); ++i)
    if (before.IndexOf(after[i]) < 0) added += after[i] + "\n";
  return added;
}

TEST(ShippedLanguages, EveryMessageOfTheTableIsTranslated) {
  const TStringList messages = BuiltInMessages();
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.folder);
    const win::TIniFile file(ResourceFile(std::string("Lang/") + language.folder + "/language.ini"));
    for (int i = 0; i < messages.Count(); ++i) {
      const std::string name = messages.Names(i), builtIn = messages.ValueFromIndex(i);
      // An empty value reads as missing; only a message whose built-in text
      // is empty may have one (it is not written again).
      const std::string value = file.ReadString("TFrmMain", name, "");
      if (builtIn.empty())
        EXPECT_TRUE(file.ValueExists("TFrmMain", name)) << name;
      else
        EXPECT_FALSE(value.empty() || value == "<>") << name;
    }
  }
}

class ShippedLanguagesTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPubLibVariables();
    SetCommandLine(0, nullptr);
  }
  void TearDown() override {
    FrmMain = nullptr;
    ResetPubLibVariables();
  }
  TempDir dir;
  TOfflineMachine machine{dir / "proc/"};
};

// The main window's first start (no settings yet: the locale picks the
// language) in a program folder made of the shipped resources, each of its
// pages shown, and every form with a language component made once, as the
// program makes them: each takes the main window's language file.
TEST_F(ShippedLanguagesTest, TheFirstStartAndEveryFormWriteNothingIntoThem) {
  for (const auto& [language, locale] : kLanguages) {
    SCOPED_TRACE(language);
    ResetPubLibVariables();
    const ScopedEnv firstStartLocale("LC_ALL", locale);
    const TempDir folder;
    std::filesystem::copy(ResourceFile(""), folder.Path(), std::filesystem::copy_options::recursive);
    g_AppPath = folder.Path();
    g_IniFile = folder / "Tandrel.ini";
    const std::string file = folder / (std::string("Lang/") + language + "/language.ini");
    const std::string shipped = ShippedLanguage(language);
    {
      RecordingFrmMain form;
      FrmMain = &form;
      form.FormCreate();
      ASSERT_EQ(form.LangRes->LangFileName(), file);
      form.show();
      ASSERT_TRUE(ProcessEventsUntil([&] { return form.StartupSteps.back() == "deferred: holidays"; }));
      {
        // Every page once; the messages page asks for a login, which is refused.
        const TLoginDialogStep refuse([](TLoginForm* login) { login->reject(); });
        for (int page = 1; page <= PageCount; ++page) form.SelectPage(page);
      }

      const auto panel = std::make_unique<TFrmSkin>();
      std::vector<std::unique_ptr<QWidget>> forms;
      forms.emplace_back(new TFrmSkinSetting(panel->SkinName));
      forms.emplace_back(new TFrmAbout);
      forms.emplace_back(new TFrmPreference);
      forms.emplace_back(new TPrefPageButtons);
      forms.emplace_back(new TPrefClassTable);
      forms.emplace_back(new TFrmNewHoliday);
      forms.emplace_back(new TFrmNewRemind);
      forms.emplace_back(new TFrmNewTask);
      forms.emplace_back(new TFrmActCfg_Win_Note);
      forms.emplace_back(new TFrmAct_Sys_Shutdown);
      forms.emplace_back(new TFrmAct_Win_Note(2));
      forms.emplace_back(new TFrmSelDate);
      forms.emplace_back(new TLoginForm);
      forms.emplace_back(new TFrmWeatherConfig(""));
      forms.emplace_back(new TFrmTVPreference);
      forms.emplace_back(new TFrmSelContact);
      forms.emplace_back(new TFormSMSSelectContact);
      forms.emplace_back(new TFrmShowTrainWeather("Beijing", NextDayCaptions()));
      forms.emplace_back(new TFrmSelTrain("", "", "", "", 0));
    }
    FrmMain = nullptr;
    const std::string after = ReadBytes(file);
    EXPECT_EQ(NewLines(shipped, after), "") << "written back into the file";
    EXPECT_TRUE(after == shipped) << "the file was changed";
  }
}

}  // namespace shipped_languages
