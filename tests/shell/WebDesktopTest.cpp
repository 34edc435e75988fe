// The program's start loads no web engine and no GL driver: they come with
// the first web window, a Flash movie that a panel's button plays, and a
// killed render process is replaced at the next movie.
#include <unistd.h>

#include "tests/WebProcesses.h"
#include "tests/shell/ProgramDesktop.h"
#include "tools/SolidSwf.h"

namespace {

using namespace program_desktop;

// The libraries of the web engine and of the GL driver under it.
constexpr const char* kWebLibraries[] = {"libQt6WebEngineCore", "libtandrel-web", "libGLX_mesa", "swrast_dri",
                                         "libLLVM"};

class WebDesktopTest : public ProgramDesktopTest {
 protected:
  // The engine module and the movie player beside the program.
  void SetUp() override {
    ProgramDesktopTest::SetUp();
    fs::copy_file(TANDREL_WEB_MODULE, folder_ / "lib/libtandrel-web.so");
    fs::copy(TANDREL_MOVIE_PLAYER, folder_ / "ruffle", fs::copy_options::recursive);
  }

  // Those of kWebLibraries that the program has mapped.
  std::string MappedWebLibraries() {
    const std::string maps = ReadText("/proc/" + std::to_string(program_.processId()) + "/maps");
    std::string mapped;
    for (const char* library : kWebLibraries)
      if (maps.find(std::string("/") + library) != std::string::npos) mapped += std::string(library) + " ";
    return mapped;
  }

  bool Green(QSize Size) {
    const QImage seen = Seen(Size);
    if (seen.isNull()) return false;
    const QColor middle = seen.pixelColor(seen.width() / 2, seen.height() / 2);
    return std::abs(middle.red() - 0x20) < 8 && std::abs(middle.green() - 0xA0) < 8 &&
           std::abs(middle.blue() - 0x40) < 8;
  }
};

TEST_F(WebDesktopTest, TheEngineAndGLComeWithTheFirstWebWindowAndAKilledRendererIsReplaced) {
  // A panel whose button plays its movie in a window under it.
  OnlyPanel("flash",
            "[system]\r\nWidth=200\r\nHeight=100\r\nBackgroundBitmapName=background.png\r\n"
            "[Item1]\r\nType=flashswf\r\nRect=0/110/160/120/0/1\r\nURL=green.swf\r\n"
            "[Item2]\r\nType=button\r\nRect=0/0/200/100/0/0\r\nCommand=<!flash_play>\r\n",
            20, 20);
  fs::copy_file(TANDREL_RESOURCES "skins/Default/background.png", folder_ / "skins/flash/background.png");
  std::ofstream(folder_ / "skins/flash/green.swf", std::ios::binary) << SolidSwf(0x20, 0xA0, 0x40, 160, 120);
  // The user's display, with its GL. The sanitizers leave alone the sized
  // deletes of the engine (not instrumented) in its teardown of a page.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
  environment.insert(QStringLiteral("ASAN_OPTIONS"),
                     environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":new_delete_type_mismatch=0"));
  Start({}, environment);
  const QSize panelSize(200, 100), movieSize(160, 120);
  unsigned long panel = 0;
  ASSERT_TRUE(vcl::WaitUntil([&] { return (panel = ShownWindow(panelSize)) != 0; }, 60s)) << "no panel";
  ASSERT_NE(WaitForWindow(QStringLiteral("^Tandrel [0-9]"), 60s), 0u) << "the start did not end";
  EXPECT_EQ(MappedWebLibraries(), "") << "before any web window";

  ASSERT_TRUE(ClickAt(panel, 100, 50));
  EXPECT_TRUE(vcl::WaitUntil([&] { return Green(movieSize); }, 60s)) << "the movie does not show";
  Shot("web-movie");
  EXPECT_EQ(MappedWebLibraries(), "libQt6WebEngineCore libtandrel-web libGLX_mesa swrast_dri libLLVM ");

  const pid_t program = pid_t(program_.processId());
  ASSERT_GT(program, 0);
  const std::vector<pid_t> first = RenderProcesses(program);
  ASSERT_FALSE(first.empty());
  for (pid_t pid : first) ::kill(pid, SIGKILL);
  ASSERT_TRUE(vcl::WaitUntil([&] { return RenderProcesses(program).empty(); }, 30s));
  EXPECT_TRUE(vcl::WaitUntil([&] { return !Green(movieSize); }, 30s)) << "the dead page still shows";
  ASSERT_TRUE(ClickAt(panel, 60, 40));  // elsewhere: a move to where the pointer is never ends
  EXPECT_TRUE(vcl::WaitUntil([&] { return !RenderProcesses(program).empty() && Green(movieSize); }, 60s))
      << "the movie does not come back";
  EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace
