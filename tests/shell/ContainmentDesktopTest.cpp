// The program goes on firing through errors: language files whose texts do
// not fit their arguments, a weather plug-in that raises, and a sound module
// that raises inside the main loop's tick. The login manager is played on the
// test's private system bus, so nothing logs the machine off, and the
// desktop's notification service on its private session bus.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include "events/uXml.h"
#include "tests/shell/FakeLogind.h"
#include "tests/shell/ProgramDesktop.h"

namespace {

using namespace program_desktop;

// The notification service, which shows the program's balloons: it records
// the summary and body of each notification.
class FakeNotifications : public QDBusVirtualObject {
 public:
  FakeNotifications()
      : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifications"))) {
    registered_ = bus_.registerService(QStringLiteral("org.freedesktop.Notifications")) &&
                  bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this);
  }
  ~FakeNotifications() override {
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
  }
  bool Registered() const { return registered_; }
  // The bodies of the notifications shown with Summary.
  QStringList Shown(const QString& Summary) const {
    QStringList bodies;
    for (const auto& [summary, body] : shown_)
      if (summary == Summary) bodies.append(body);
    return bodies;
  }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& Message, const QDBusConnection& Connection) override {
    if (Message.type() != QDBusMessage::MethodCallMessage) return false;
    if (Message.member() == QStringLiteral("Notify") && Message.arguments().size() >= 5) {
      shown_.append({Message.arguments()[3].toString(), Message.arguments()[4].toString()});
      Connection.send(Message.createReply(QVariant::fromValue(static_cast<uint>(shown_.size()))));
    } else {
      Connection.send(Message.createReply());
    }
    return true;
  }

 private:
  QDBusConnection bus_;
  bool registered_ = false;
  QList<std::pair<QString, QString>> shown_;
};

// How often What occurs in Text.
int Occurrences(const std::string& Text, const std::string& What) {
  int count = 0;
  for (size_t at = Text.find(What); at != std::string::npos; at = Text.find(What, at + What.size())) ++count;
  return count;
}

class ContainmentDesktopTest : public ProgramDesktopTest {
 protected:
  // English texts, and the log on.
  void SetUp() override {
    ProgramDesktopTest::SetUp();
    std::ofstream(folder_ / "Tandrel.ini", std::ios::binary | std::ios::app) << "AutoLog=1\r\nlanguageFile=English\r\n";
    fs::create_directories(folder_ / "Data");
  }

  // Name's text in every shipped language file.
  void SetLanguageText(const std::string& Name, const std::string& Text) {
    for (const char* language : {"English", "Chinese", "Chinese Traditional"}) {
      const fs::path file = folder_ / "Lang" / language / "language.ini";
      std::string text = ReadText(file);
      const size_t at = text.find(Name + "=");
      ASSERT_NE(at, std::string::npos) << language;
      text.replace(at, text.find('\r', at) - at, Name + "=" + Text);
      std::ofstream(file, std::ios::binary) << text;
    }
  }
  bool Running() { return program_.state() == QProcess::Running; }
  std::string Log() { return ReadText(folder_ / "Tandrel.log"); }
};

// A moment from now on whose next Seconds seconds lie in the same day.
std::time_t TodayFromNow(int Seconds_) {
  std::time_t now = Seconds();
  vcl::WaitUntil(
      [&] {
        now = Seconds();
        return Local(now - 30).tm_yday == Local(now + Seconds_).tm_yday;
      },
      40s);
  return now;
}

// A resource package may install a language file whose countdown text reads
// "%s%s%s%n". An overdue log-off fires at the start: the countdown runs with
// the built-in text, the firing is stored while it runs, OK logs off through
// the login manager, and the next overdue reminder fires too.
TEST_F(ContainmentDesktopTest, ABadCountdownTextNeitherEndsTheProgramNorFiresTheLogOffAgain) {
  ASSERT_NO_FATAL_FAILURE(SetLanguageText("rsWarningShutDown", "%s%s%s%n"));
  FakeLogind logind;
  ASSERT_TRUE(logind.Registered());
  const std::time_t now = TodayFromNow(0);
  const TRemindRec logOff = StoreRemind("Log off", now - 20, "Action=Action_Sys_Logoff", true);
  StoreRemind("After", now - 10, "", true);

  Start();
  const unsigned long countdown = WaitForWindow(QStringLiteral("^Warning$"), 60s);
  ASSERT_NE(countdown, 0u) << "no countdown";
  // Its first ticks format the text: the program goes on.
  EXPECT_FALSE(vcl::WaitUntil([&] { return !Running(); }, 2500ms))
      << "the program ended, exit code " << program_.exitCode();
  ASSERT_TRUE(Running());
  Shot("containment-countdown");
  EXPECT_TRUE(StoredRemind(logOff.ID).isFinished) << "the firing is stored before the log-off runs";
  EXPECT_FALSE(logind.Called(QStringLiteral("TerminateSession"))) << "nothing before OK";
  ClickAt(countdown, 147, 103);  // OK
  // Should the click miss, the countdown runs out within 15 seconds.
  EXPECT_TRUE(vcl::WaitUntil([&] { return logind.Called(QStringLiteral("TerminateSession")); }, 20s));
  EXPECT_NE(WaitForWindow(QStringLiteral("Log off$"), 10s), 0u) << "no note for the log-off";
  EXPECT_NE(WaitForWindow(QStringLiteral("After$"), 10s), 0u) << "the next reminder did not fire";
  Shot("containment-notes");
  EXPECT_NE(Log().find("rsWarningShutDown=%s%s%s%n does not fit its arguments"), std::string::npos) << Log();
  Stop();
}

// A weather plug-in, installed as a user installs one, whose Get raises, and
// a language file whose text of a late note reads "%s%s%s%n": the two notes
// missed before the start show with the built-in text, the failed run is
// told once and logged once with the plug-in's file, the bad text is logged
// once, and the reminder after them fires.
TEST_F(ContainmentDesktopTest, ARaisingPlugInAndABadNoteTextNeitherEndTheProgramNorStopTheFiring) {
  ASSERT_NO_FATAL_FAILURE(SetLanguageText("rsRemindWasDue", "%s%s%s%n"));
  std::ofstream(folder_ / "Plugins/Weather/Raises.tnp", std::ios::binary)
      << "{ Raises: a plug-in whose service always fails. }\r\n"
         "function Get(aParams: string): Boolean;\r\n"
         "begin\r\n"
         "  raise Exception.Create('the forecast service sent nothing');\r\n"
         "end;\r\n"
         "\r\n"
         "begin\r\n"
         "end.\r\n";
  std::ofstream(folder_ / "Plugins/Weather/Raises.ini", std::ios::binary)
      << "[system]\r\nCaption=Raises\r\nCodeType=OpenMeteo\r\n";
  // The weather on, from that plug-in, a second after the start.
  const win::TIniFile settings((folder_ / "Tandrel.ini").string());
  for (const auto& [key, value] :
       {std::pair{"NetWeatherEnable", "1"}, {"AutoRefreshNetWeatherOnStartup", "1"}, {"RefreshAfterStart", "1"},
        {"NetWeatherPlugins", "Raises"}, {"NetWeatherCityName", "Ann Arbor"}, {"NetWeatherCityCode", "42.28,-83.74"}})
    settings.WriteString("system", key, value);
  FakeNotifications notifications;
  ASSERT_TRUE(notifications.Registered());
  constexpr int kLead = 12;  // seconds for the program to start and run the plug-in
  const std::time_t now = TodayFromNow(kLead + 3);
  StoreRemind("Missed one", now - 20, "", true);
  StoreRemind("Missed two", now - 10, "", true);
  StoreRemind("After", now + kLead, "", false);

  Start();
  EXPECT_NE(WaitForWindow(QStringLiteral("Missed one$"), 60s), 0u) << "no late note";
  EXPECT_NE(WaitForWindow(QStringLiteral("Missed two$"), 10s), 0u) << "no second late note";
  const QString failed = QStringLiteral("Weather Script Except");
  ASSERT_TRUE(vcl::WaitUntil([&] { return !notifications.Shown(failed).isEmpty(); }, 20s))
      << "the plug-in's failure was not told";
  ASSERT_LT(Seconds(), now + kLead) << "the plug-in ran after the next reminder was due";
  EXPECT_NE(WaitForWindow(QStringLiteral("After$"), 30s), 0u) << "the program did not go on firing";
  ASSERT_TRUE(Running()) << "exit code " << program_.exitCode();
  Shot("containment-after-a-raising-plug-in");
  EXPECT_EQ(notifications.Shown(failed).join(QStringLiteral(" | ")).toStdString(),
            "the forecast service sent nothing");
  const std::string pluginFailed = "Weather plug-in failed: ";
  const std::string textMisfit = "Language text rsRemindWasDue=%s%s%s%n does not fit its arguments";
  EXPECT_TRUE(vcl::WaitUntil([&] { return Log().find(textMisfit) != std::string::npos; }, 5s)) << Log();
  EXPECT_EQ(Occurrences(Log(), pluginFailed), 1) << Log();
  EXPECT_NE(Log().find((folder_ / "Plugins/Weather/Raises.tnp").string() + ")"), std::string::npos) << Log();
  EXPECT_EQ(Occurrences(Log(), textMisfit), 1) << Log();
  Stop();
}

// A sound module that raises while a reminder fires in the main loop's tick:
// that tick ends, the error is logged with its origin, and the next reminder
// fires.
TEST_F(ContainmentDesktopTest, ATickThatRaisesEndsItselfAndTheProgramGoesOnFiring) {
  std::ofstream(folder_ / "Res/Sounds/raises.wav", std::ios::binary) << "RIFF";
  constexpr int kLead = 12;  // seconds for the program to start
  const std::time_t now = TodayFromNow(kLead + 3);
  StoreRemind("Raises", now + kLead, "PlaySound=raises.wav", false);
  StoreRemind("After", now + kLead + 3, "", false);

  Start();
  ASSERT_NE(WaitForWindow(QStringLiteral("^Tandrel [0-9]"), 60s), 0u) << "the main window did not open";
  ASSERT_LT(Seconds(), now + kLead) << "the program started after the first reminder was due";
  EXPECT_NE(WaitForWindow(QStringLiteral("After$"), 30s), 0u) << "the program did not go on firing";
  ASSERT_TRUE(Running()) << "exit code " << program_.exitCode();
  EXPECT_NE(ReadText(folder_ / "lib/played.txt").find("raises.wav"), std::string::npos) << "the raising sound was asked for";
  EXPECT_NE(Log().find("Error stopped in timer of TFrmMain tmrTime: std::runtime_error: the sound device failed"),
            std::string::npos)
      << Log();
  Shot("containment-after-a-failed-tick");
  Stop();
}

}  // namespace
