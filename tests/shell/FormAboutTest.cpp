/*
 * Exercises the about box: its texts and fixed size, the addresses its two link labels open, its
 * translation from a language file, and the rule that a second show does not make a second box.
 * The link test takes over the desktop's URL opening for the process and sends mouse events
 * straight to the labels. The last test has to act while the box is up, so it queues its steps on
 * a timer before making the call that blocks.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/rtl/Text.h"
#include "shell/FormAbout.h"
#include "shell/PubLib.h"
#include "tests/LanguageFixture.h"

namespace {

// Takes the URLs the desktop would open, instead of opening them.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  UrlCatcher() {
    // Qt calls the handler by the name in this string, so Open must stay a slot of that name
    // taking a QUrl.
    for (const char* scheme : {"mailto", "https"}) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~UrlCatcher() override {
    // The handlers are registered for the whole process, so each scheme set in the constructor has
    // to be unset here.
    for (const char* scheme : {"mailto", "https"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  std::vector<std::string> opened;

 public slots:
  void Open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

void Click(QWidget* w) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers before it returns, so a caller can check the outcome of the click at once.
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}

TEST(FormAbout, ShowsVersionAndLinksAndOpensTheirTargets) {
  UrlCatcher urls;
  TFrmAbout about;
  EXPECT_EQ(about.lblVersion->text().toStdString(), "Ver 4.1 Build 2010.6.4 ");
  EXPECT_EQ(FromQ(about.lblMail->toolTip()), "mailto:" + g_SupportMail);
  EXPECT_EQ(FromQ(about.lblHomePage->toolTip()), g_HomePageURL);
  EXPECT_EQ(about.size(), QSize(361, 326));
  Click(about.lblMail);
  Click(about.lblHomePage);
  EXPECT_EQ(urls.opened, (std::vector<std::string>{"mailto:" + g_SupportMail, g_HomePageURL}));
}

TEST(FormAbout, TranslatesItsCaptionsFromTheMainWindowsLanguageFile) {
  const TLanguageFixture language(
      "[TFrmAbout]\r\nbtnOK_Caption=确定\r\nFrmAbout_Caption=关于\r\nlblMail_Caption=<给我们写信 >\r\n");
  TFrmAbout about;
  EXPECT_EQ(FromQ(about.btnOK->text()), "确定");
  EXPECT_EQ(FromQ(about.windowTitle()), "关于");
  EXPECT_EQ(FromQ(about.lblMail->text()), "给我们写信 ");
  // Missing captions are added to the file with their built-in texts.
  EXPECT_NE(ReadBytes(language.FileName()).find("lblNotice_Caption="), std::string::npos);
}

TEST(FormAbout, ASecondShowOnlyBringsUpTheOpenBox) {
  int boxesSeen = 0;
  TFrmAbout* first = nullptr;
  // Fires inside the event loop that the ShowAbout below runs, and that call returns only after
  // the click here, so the captured locals are still alive.
  QTimer::singleShot(0, [&] {
    first = FrmAbout;
    boxesSeen = static_cast<int>(QApplication::topLevelWidgets().count(first));
    ShowAbout();  // returns at once: the box is already open
    EXPECT_EQ(FrmAbout, first);
    FrmAbout->btnOK->click();
  });
  ShowAbout();
  // Still null if the timer never ran, in which case the checks inside it were skipped.
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(boxesSeen, 1);
  EXPECT_EQ(FrmAbout, nullptr);
}

}  // namespace

#include "FormAboutTest.moc"
