// tvpagepreview APPFOLDER LANGUAGE OUTFOLDER: the main window's TV page with
// a day of programmes of a channel, the same page waiting for a download,
// and both pages of the channel dialog, in the language LANGUAGE (a folder
// of APPFOLDER's Lang/), saved as tv-page.png, tv-page-wait.png,
// tv-dialog-channels.png and tv-dialog-search.png.
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <string>

#include "online/DM.h"
#include "online/UTVPreference.h"
#include "online/uTVGuide.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "shell/FormMain.h"
#include "wkUnits/wkDateUtils.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Today's programmes of a channel, as the service sends them.
std::string TodaysReply() {
  const char* const programmes[][2] = {
      {"06:00:00", "朝闻天下"},     {"08:35:00", "生活早参考"},   {"09:00:00", "电视剧：山河锦绣"},
      {"12:00:00", "新闻30分"},     {"12:35:00", "今日说法"},     {"13:15:00", "电视剧：人世间"},
      {"17:00:00", "第一动画乐园"}, {"19:00:00", "新闻联播"},     {"19:38:00", "焦点访谈"},
      {"20:05:00", "黄金档剧场"},   {"22:00:00", "晚间新闻"},     {"22:40:00", "人与自然"}};
  const std::string day = FormatDateTime("yyyy-mm-dd", Date());
  std::string xml = "<channel><programs>";
  for (const auto& p : programmes)
    xml += "<program><startTime>" + day + " " + p[0] + "</startTime><endTime/><name>" + p[1] + "</name></program>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + GbkToUtf8(xml + "</programs></channel>");
}

TTVButton* ChannelButton(QScrollArea* Box, const std::string& Caption) {
  for (TTVButton* button : Box->widget()->findChildren<TTVButton*>())
    if (FromQ(button->text()) == Caption) return button;
  return nullptr;
}

bool Save(QWidget& Widget, const std::string& File) {
  // A scroll box fits its buttons at the second round.
  for (int round = 0; round < 2; ++round) QApplication::processEvents();
  return Widget.grab().save(ToQ(File));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: tvpagepreview APPFOLDER LANGUAGE OUTFOLDER\n");
    return 2;
  }
  g_AppPath = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  g_ResPath = g_AppPath + "Res/";
  const std::string out = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[3]));
  // The window's settings, tables and channels go to a folder of their own;
  // no download reaches a service.
  QTemporaryDir data;
  g_IniFile = FromQ(data.path()) + "/Tandrel.ini";
  g_DataPath = FromQ(data.path()) + "/";
  g_WebURL = "127.0.0.1:1";
  WriteFileAtomic(g_DataPath + TVChannelFileName, "湖南卫视\r\n我的频道\r\n");
  DataM = new TDataM;
  bool ok = StoreTVPrograms("CCTV-1", TodaysReply());

  {
    TFrmMain form;
    form.CreatePages();  // as the start does once the panels are shown
    form.SelectLanguage(Utf8ToGbk(argv[2]));
    form.resize(900, 620);
    form.show();
    form.SelectPage(5);
    if (TTVButton* channel = ChannelButton(form.ScrollBox1, "CCTV-1")) channel->click();
    form.TVWeekdayClick(IsoDayOfWeek(Date()) - 1);
    if (form.lvTV->topLevelItemCount() > 8) form.lvTV->topLevelItem(8)->setSelected(true);
    ok = Save(form, out + "tv-page.png") && ok;

    // A channel without rows: the page waits for its download.
    if (TTVButton* channel = ChannelButton(form.ScrollBox2, "湖南卫视")) channel->Click();
    ok = form.grab().save(ToQ(out + "tv-page-wait.png")) && ok;
    form.tmrShowTVPro->SetEnabled(false);
    form.hide();

    TFrmTVPreference channels;
    channels.setWindowTitle(form.BtnTVSetup->text());
    channels.PageIndex = 0;
    channels.show();
    channels.edtNew->setText(ToQ("CCTV-音乐"));
    ok = Save(channels, out + "tv-dialog-channels.png") && ok;
    channels.hide();

    TFrmTVPreference search;
    search.setWindowTitle(form.BtnTVQuery->text());
    search.PageIndex = 1;
    search.show();
    search.edtProgram->setText(ToQ("新闻"));
    search.btnProgramClick();
    ok = Save(search, out + "tv-dialog-search.png") && ok;
    search.hide();
  }
  delete DataM;
  DataM = nullptr;
  return ok ? 0 : 1;
}
