// Runs the tests with the Qt application object, in a private folder that
// stands for the user's runtime, config and data folders and is the working
// folder, so that no test touches the real ones. Built with
// TANDREL_TEST_DESKTOP, on a private X server and message bus instead of the
// offscreen platform.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/vcl/Containment.h"

#ifdef TANDREL_TEST_DESKTOP
#include "tests/TestDesktop.h"
#endif

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char tmpl[] = "/tmp/tandrel-test-XXXXXX";
  const char* root = mkdtemp(tmpl);
  if (!root) return 2;
  const std::string run = std::string(root) + "/run", config = std::string(root) + "/config",
                    data = std::string(root) + "/data";
  for (const std::string& dir : {run, config, data}) mkdir(dir.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  // A file named without a folder lands here too, never beside the build.
  if (chdir(root) != 0) return 2;

#ifdef TANDREL_TEST_DESKTOP
  TTestDesktop desktop;  // before the application object, which connects to it
  if (!desktop.Started()) return 2;
#endif
  // The program's application object: an error leaving an event handler
  // ends that handler.
  vcl::TContainingApplication app(argc, argv);
  // As in the program: a closed last window posts no quit that a later
  // test's event loop or modal box would receive.
  QApplication::setQuitOnLastWindowClosed(false);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return result;
}
