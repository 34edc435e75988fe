// The program in the desktop it runs on: its package file types are the
// desktop's (a package opened from a file manager installs in the running
// program), and "Show Desktop" is the window manager's own, there only when
// the window manager offers it.
#include <QProcess>
#include <algorithm>
#include <sstream>

#include "tests/shell/ProgramDesktop.h"

namespace desktop_integration {

using namespace program_desktop;

class DesktopIntegrationDesktopTest : public ProgramDesktopTest {
 protected:
  // English texts, desktop folders of the test's own (named apart from the
  // program folder's, which its paths find without regard to case), outside
  // any known desktop (the desktop's tools then take the freedesktop.org way).
  QProcessEnvironment Desktop() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dir_ / "xdg-data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir_ / "xdg-config"));
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.remove(QStringLiteral("DE"));
    return environment;
  }
  // What a desktop tool run in Desktop() wrote; "(failed)" when it failed.
  std::string Run(const QString& Tool, const QStringList& Args) const {
    QProcess tool;
    tool.setProcessEnvironment(Desktop());
    tool.start(Tool, Args);
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0) return "(failed)";
    return tool.readAllStandardOutput().trimmed().toStdString();
  }
  // The window manager's show-desktop state on the root window: "1", "0",
  // or '' when it is not set.
  static std::string ShowingDesktop() {
    std::string out;
    RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SHOWING_DESKTOP")}, &out);
    const size_t equals = out.find(" = ");
    return equals == std::string::npos ? "" : out.substr(equals + 3, 1);
  }
  // The program's shown windows.
  std::vector<unsigned long> Windows() const {
    std::string out;
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), N(int(program_.processId()))},
            &out);
    std::vector<unsigned long> ids;
    std::istringstream lines(out);
    for (unsigned long id; lines >> id;) ids.push_back(id);
    return ids;
  }
  // Opens the main window's Tools menu from the keyboard; the menu's height,
  // 0 when no menu opened.
  int OpenToolsMenu(unsigned long MainWindow) {
    const std::vector<unsigned long> before = Windows();
    if (!Xdo({QStringLiteral("key"), QStringLiteral("alt+t")})) return 0;
    unsigned long menu = 0;
    vcl::WaitUntil(
        [&] {
          for (unsigned long id : Windows())
            if (id != MainWindow && std::ranges::find(before, id) == before.end()) menu = id;
          return menu != 0;
        },
        10s);
    std::string out;
    if (!menu || !RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), N(int(menu))}, &out))
      return 0;
    const size_t by = out.find('x', out.find("Geometry:"));
    return by == std::string::npos ? 0 : std::atoi(out.c_str() + by + 1);
  }
};

TEST_F(DesktopIntegrationDesktopTest, ThePackageTypesAreTheDesktopsAndAnOpenedPackageInstallsInTheRunningProgram) {
  Start({}, Desktop());
  ASSERT_NE(WaitForWindow(QStringLiteral("^Tandrel [0-9]"), 60s), 0u) << "the main window did not open";
  const struct {
    const char *Package, *Type, *Handler;
  } types[] = {{"Third.tnk", "application/x-wkskinpackagefile", "wkSkinPackageFile.desktop"},
               {"Extra.tnr", "application/x-wkresourcepackagefile", "wkResourcePackageFile.desktop"}};
  const std::string ini = "[system]\r\nWidth=120\r\nHeight=60\r\nBackgroundBitmapName=bg.png\r\n";
  const std::string picture = ReadText(TANDREL_RESOURCES "skins/Default/background.png");
  WriteZip((folder_ / types[0].Package).string(),
           {{"skins\\Third\\Third.ini", ini}, {"skins\\Third\\bg.png", picture}}, "skins\\Third\\Third.ini");
  WriteZip((folder_ / types[1].Package).string(), {{"Res\\Extra\\extra.txt", "extra"}}, "");
  for (const auto& type : types) {
    const QString package = QString::fromStdString((folder_ / type.Package).string());
    // The program rebuilds the desktop's caches on a worker of its own.
    const auto answers = [&](const QStringList& Args, const char* Answer) {
      return vcl::WaitUntil([&] { return Run(QStringLiteral("xdg-mime"), Args) == Answer; }, 20s);
    };
    EXPECT_TRUE(answers({QStringLiteral("query"), QStringLiteral("filetype"), package}, type.Type));
    EXPECT_TRUE(answers({QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(type.Type)},
                        type.Handler));
  }

  // Opened as a file manager opens it: the type's handler starts the program
  // a second time, which hands the package to the running one.
  EXPECT_NE(Run(QStringLiteral("xdg-open"), {QString::fromStdString((folder_ / types[0].Package).string())}),
            "(failed)");
  const auto state = [&] { return ReadText(folder_ / "Data/SkinList.ini"); };
  EXPECT_TRUE(vcl::WaitUntil([&] { return state().find("[third\\third.ini]\r\nEnable=1") != std::string::npos; }, 20s))
      << state();
  EXPECT_TRUE(fs::exists(folder_ / "skins/Third/bg.png"));
  EXPECT_NE(Run(QStringLiteral("xdg-open"), {QString::fromStdString((folder_ / types[1].Package).string())}),
            "(failed)");
  EXPECT_TRUE(vcl::WaitUntil([&] { return fs::exists(folder_ / "Res/Extra/extra.txt"); }, 20s));
  Shot("package-opened-from-the-desktop");
  Stop();
}

TEST_F(DesktopIntegrationDesktopTest, ShowDesktopIsTheWindowManagersAndHiddenWithoutOneThatOffersIt) {
  Start({}, Desktop());
  const unsigned long mainWindow = WaitForWindow(QStringLiteral("^Tandrel [0-9]"), 60s);
  ASSERT_NE(mainWindow, 0u) << "the main window did not open";
  ASSERT_TRUE(Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), N(int(mainWindow))}));
  const int withEntry = OpenToolsMenu(mainWindow);
  ASSERT_GT(withEntry, 0) << "no Tools menu";
  Shot("tools-menu-under-openbox");
  ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("d")}));  // Show &Desktop
  EXPECT_TRUE(vcl::WaitUntil([] { return ShowingDesktop() == "1"; }, 10s)) << ShowingDesktop();
  EXPECT_TRUE(vcl::WaitUntil([] { return FindWindow(QStringLiteral("^Tandrel [0-9]")) == 0; }, 10s))
      << "the main window still shows";
  Shot("desktop-shown");
  // A second start brings the window back, and the window manager its
  // windows.
  QProcess second;
  second.setProgram(program_.program());
  second.setProcessEnvironment(Desktop());
  second.start();
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_TRUE(vcl::WaitUntil([] { return ShowingDesktop() == "0"; }, 10s)) << ShowingDesktop();
  EXPECT_NE(WaitForWindow(QStringLiteral("^Tandrel [0-9]"), 10s), 0u);
  Stop();

  windowManager_.terminate();
  ASSERT_TRUE(windowManager_.waitForFinished(10000));
  Start({}, Desktop());
  const unsigned long alone = WaitForWindow(QStringLiteral("^Tandrel [0-9]"), 60s);
  ASSERT_NE(alone, 0u) << "the main window did not open";
  ASSERT_TRUE(Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), N(int(alone))}));
  const int withoutEntry = OpenToolsMenu(alone);
  ASSERT_GT(withoutEntry, 0) << "no Tools menu";
  Shot("tools-menu-without-window-manager");
  EXPECT_LT(withoutEntry, withEntry) << "the menu kept its show-desktop entry";
  ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
  Stop();
}

}  // namespace desktop_integration
