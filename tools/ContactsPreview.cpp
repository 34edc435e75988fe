// contactspreview RESFOLDER LANGUAGE FIXTURE.sql OUTFOLDER: the main window's
// contacts page, the SMS recipient picker and a contact card over the fake
// service's address book of FIXTURE.sql (its account "tester"), in the
// language folder LANGUAGE of RESFOLDER/Lang, saved as contacts.png,
// picker.png and card.png.
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>

#include "online/DM.h"
#include "online/USelContact.h"
#include "online/uSMSSelectContact.h"
#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "shell/FormMain.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkGlobals.h"

namespace {

bool Save(QWidget* Window, const std::string& File) {
  QApplication::processEvents();
  const bool saved = Window->grab().save(ToQ(File), "PNG");
  if (!saved) std::fprintf(stderr, "contactspreview: cannot write %s\n", GbkToUtf8(File).c_str());
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: contactspreview RESFOLDER LANGUAGE FIXTURE.sql OUTFOLDER\n");
    return 2;
  }
  const std::string res = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  const std::string language = Utf8ToGbk(argv[2]);
  const std::string out = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[4]));
  // The program folder, the settings and the data of the run are its own;
  // the language file is a copy, which the language components complete.
  QTemporaryDir work;
  const std::string folder = IncludeTrailingPathDelimiter(FromQ(work.path()));
  g_AppPath = folder;
  g_ResPath = res + "Res/";
  g_IniFile = folder + "Tandrel.ini";
  g_DataPath = folder + "Data/";
  ForceDirectories(g_DataPath);
  ForceDirectories(folder + "Lang/" + language);
  CopyFile(res + "Lang/" + language + "/language.ini", folder + "Lang/" + language + "/language.ini", false);

  try {
    fake::TFakeService service(folder);
    service.LoadFixture(Utf8ToGbk(argv[3]));
    service.Start();
    g_WebURL = service.Address();
    g_NickName = "tester";
    g_UserID = "2001";
    g_IsLogin = true;
    DataM = new TDataM;
    bool saved = false;
    {
      TFrmMain form;
      form.CreatePages();  // as the start does once the panels are shown
      form.SelectLanguage(language);
      form.LoadMainGlyphs();
      form.resize(760, 480);
      form.show();
      form.SelectPage(6);
      form.btnRefContactClick();
      form.cbbSContactGroup->setCurrentIndex(form.cbbSContactGroup->count() - 1);
      form.cbbSContactGroupChange();
      form.btnRefConListClick();
      form.lvContact->topLevelItem(0)->setSelected(true);
      saved = Save(&form, out + "contacts.png");

      ForceDirectories(UserDataPath());
      WriteFileAtomic(UserDataPath() + "contact.txt", "[张三]13812345678\r\n");
      ShowSMSContactPicker(StrToColor("#3D679E"), 40, 40);
      saved = Save(SMSContactPicker(), out + "picker.png") && saved;
      CloseSMSContactPicker();

      TFrmSelContact* card = ShowContactCard(12);
      saved = Save(card, out + "card.png") && saved;
      delete card;
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    delete DataM;
    DataM = nullptr;
    return saved ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "contactspreview: %s\n", GbkToUtf8(e.what()).c_str());
    return 1;
  }
}
