// The skins page as a user meets it at the first start: its tree lists the
// shipped skins. The page is read as assistive technology reads it, from the
// desktop's accessibility bus (AT-SPI), and driven with the pointer.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRect>
#include <functional>
#include <map>
#include <set>

#include "tests/shell/ProgramDesktop.h"

namespace skins_desktop {

using namespace program_desktop;

// An object of the accessibility tree: its program's bus name and its path.
struct TAccessible {
  QString Service;
  QDBusObjectPath Path;
};

const QDBusArgument& operator>>(const QDBusArgument& Argument, TAccessible& Object) {
  Argument.beginStructure();
  Argument >> Object.Service >> Object.Path;
  Argument.endStructure();
  return Argument;
}

// The desktop's accessibility bus, turned on as the desktop does it for a
// screen reader, and the accessible objects of the programs on it.
class TAccessibility {
 public:
  TAccessibility() {
    // The switch kept in memory: the test's bus has no settings service.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    launcher_.setProcessEnvironment(environment);
    launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
  }
  ~TAccessibility() {
    QDBusConnection::disconnectFromBus(kConnection);
    launcher_.terminate();
    launcher_.waitForFinished();
  }

  // True once the bus runs and assistive technology is on.
  bool Start() {
    QDBusConnection session = QDBusConnection::sessionBus();
    QString address;
    const bool up = vcl::WaitUntil(
        [&] {
          const QDBusMessage reply = session.call(
              QDBusMessage::createMethodCall(kBus, kBusPath, QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
          address = reply.arguments().value(0).toString();
          return reply.type() == QDBusMessage::ReplyMessage && !address.isEmpty();
        },
        10s);
    if (!up) return false;
    QDBusMessage enable = QDBusMessage::createMethodCall(kBus, kBusPath, kProperties, QStringLiteral("Set"));
    enable << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
           << QVariant::fromValue(QDBusVariant(true));
    if (session.call(enable).type() != QDBusMessage::ReplyMessage) return false;
    bus_ = QDBusConnection::connectToBus(address, kConnection);
    return bus_.isConnected();
  }

  // The programs that show accessible objects.
  QList<TAccessible> Programs() {
    return Children({QStringLiteral("org.a11y.atspi.Registry"), QDBusObjectPath(kRootPath)});
  }
  QList<TAccessible> Children(const TAccessible& Object) {
    QList<TAccessible> children;
    const QDBusMessage reply = Call(Object, kAccessible, QStringLiteral("GetChildren"));
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      reply.arguments()[0].value<QDBusArgument>() >> children;
    return children;
  }
  QString Role(const TAccessible& Object) {
    return Call(Object, kAccessible, QStringLiteral("GetRoleName")).arguments().value(0).toString();
  }
  QString Name(const TAccessible& Object) { return Property(Object, QStringLiteral("Name")); }
  QString Description(const TAccessible& Object) { return Property(Object, QStringLiteral("Description")); }
  // Whether it is on the screen (the state "showing").
  bool Showing(const TAccessible& Object) {
    QList<uint> states;
    const QDBusMessage reply = Call(Object, kAccessible, QStringLiteral("GetState"));
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      reply.arguments()[0].value<QDBusArgument>() >> states;
    constexpr int kShowing = 25;
    return !states.isEmpty() && (states[0] & (1u << kShowing)) != 0;
  }
  // Where it is on the screen.
  QRect Extents(const TAccessible& Object) {
    const QDBusMessage reply =
        Call(Object, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {0u});
    int x = 0, y = 0, width = 0, height = 0;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      const QDBusArgument extents = reply.arguments()[0].value<QDBusArgument>();
      extents.beginStructure();
      extents >> x >> y >> width >> height;
      extents.endStructure();
    }
    return QRect(x, y, width, height);
  }
  // Its first action (a button's press).
  bool Press(const TAccessible& Object) {
    const QDBusMessage reply = Call(Object, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
  }
  // The first object below From, depth first, that Match takes (and that is
  // on the screen, with OnScreen); its children are not entered.
  bool Find(const TAccessible& From, const std::function<bool(const TAccessible&)>& Match, TAccessible& Found,
            bool OnScreen = true, int Depth = 0) {
    for (const TAccessible& child : Children(From)) {
      if (Match(child)) {
        if (OnScreen && !Showing(child)) continue;
        Found = child;
        return true;
      }
      if (Depth < 24 && Find(child, Match, Found, OnScreen, Depth + 1)) return true;
    }
    return false;
  }

 private:
  static inline const QString kConnection = QStringLiteral("accessibility"), kBus = QStringLiteral("org.a11y.Bus"), kBusPath = QStringLiteral("/org/a11y/bus"),
                              kProperties = QStringLiteral("org.freedesktop.DBus.Properties"),
                              kAccessible = QStringLiteral("org.a11y.atspi.Accessible"),
                              kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

  QDBusMessage Call(const TAccessible& Object, const QString& Interface, const QString& Method,
                    const QVariantList& Args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(Object.Service, Object.Path.path(), Interface, Method);
    call.setArguments(Args);
    return bus_.call(call, QDBus::Block, 5000);
  }
  QString Property(const TAccessible& Object, const QString& Name) {
    const QDBusMessage reply = Call(Object, kProperties, QStringLiteral("Get"), {kAccessible, Name});
    return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
  }

  QProcess launcher_;
  QDBusConnection bus_{QString()};
};

// A press of Button at the middle of Area of the screen.
bool ClickScreen(const QRect& Area, int Button) {
  return Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), N(Area.center().x()), N(Area.center().y()),
              QStringLiteral("click"), N(Button)});
}

class SkinsDesktopTest : public ProgramDesktopTest {};

TEST_F(SkinsDesktopTest, TheSkinsPageListsTheShippedSkinsAtTheFirstStart) {
  // The names the tree shows for the shipped skins: their folders, and the
  // skin files in them without ".ini".
  std::multiset<QString> folders, shipped;
  for (const auto& folder : fs::directory_iterator(fs::path(TANDREL_RESOURCES) / "skins")) {
    folders.insert(QString::fromStdString(folder.path().filename().string()));
    for (const auto& file : fs::directory_iterator(folder.path()))
      if (file.path().extension() == ".ini") shipped.insert(QString::fromStdString(file.path().stem().string()));
  }
  shipped.insert(folders.begin(), folders.end());
  ASSERT_GT(folders.size(), 20u);

  TAccessibility accessibility;
  ASSERT_TRUE(accessibility.Start()) << "no accessibility bus";
  // A window that fits the test's screen.
  std::ofstream(folder_ / "Tandrel.ini", std::ios::app) << "FrmManage_Width=600\r\nFrmManage_Height=440\r\n";
  const unsigned long mainWindow = StartInEnglish();
  ASSERT_NE(mainWindow, 0u) << "the main window did not open";
  TAccessible program;
  ASSERT_TRUE(vcl::WaitUntil(
      [&] {
        for (const TAccessible& p : accessibility.Programs())
          if (accessibility.Name(p) == QLatin1String("Tandrel")) program = p;
        return !program.Service.isEmpty();
      },
      20s))
      << "the program shows nothing to assistive technology";

  // The skins page's picture in the page column.
  TAccessible skinsIcon;
  ASSERT_TRUE(accessibility.Find(
      program, [&](const TAccessible& o) { return accessibility.Description(o) == QLatin1String("Skins"); },
      skinsIcon));
  ASSERT_TRUE(ClickScreen(accessibility.Extents(skinsIcon), 1));
  const auto isTree = [&](const TAccessible& o) { return accessibility.Role(o) == QLatin1String("tree"); };
  TAccessible tree;
  ASSERT_TRUE(vcl::WaitUntil([&] { return accessibility.Find(program, isTree, tree); }, 10s))
      << "no tree on the skins page";
  // The rows the tree shows, by their text.
  std::multiset<QString> rows;
  const auto shows = [&](const std::multiset<QString>& Names) {
    rows.clear();
    for (const TAccessible& row : accessibility.Children(tree))
      if (accessibility.Role(row) == QLatin1String("tree item")) rows.insert(accessibility.Name(row));
    return std::includes(rows.begin(), rows.end(), Names.begin(), Names.end());
  };
  const auto listed = [&] { return QStringList(rows.begin(), rows.end()).join(u' ').toStdString(); };
  ASSERT_TRUE(vcl::WaitUntil([&] { return shows(folders); }, 10s)) << "the tree at start shows " << listed();
  Shot("skins-page-at-start");

  // The page's Expand All (in its tool bar's overflow at this width),
  // pressed as assistive technology presses it, shows every skin.
  TAccessible expandAll;
  ASSERT_TRUE(accessibility.Find(
      program,
      [&](const TAccessible& o) {
        return accessibility.Role(o) == QLatin1String("push button") &&
               accessibility.Name(o) == QLatin1String("Expand All");
      },
      expandAll, false));
  ASSERT_TRUE(accessibility.Press(expandAll));
  EXPECT_TRUE(vcl::WaitUntil([&] { return shows(shipped); }, 10s)) << "the expanded tree shows " << listed();
  Shot("skins-page-expanded");

  Stop();
}

}  // namespace skins_desktop
