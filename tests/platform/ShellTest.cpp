// Opening through the desktop: the desktop's own opener is caught by Qt's
// URL handlers, so no application starts.
#include "platform/win/Shell.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <sys/stat.h>
#include <vector>

#include "platform/rtl/Files.h"
#include "tests/TestSupport.h"

namespace {

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls.push_back(url); }
};

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* scheme : {"file", "http", "mailto"}) QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
  }
  void TearDown() override {
    for (const char* scheme : {"file", "http", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
    win::InstallShellOpener(nullptr);
  }
  UrlCatcher catcher;
};

TEST_F(ShellTest, PathsAndAddressesReachTheDesktop) {
  TempDir dir;
  const std::string document = dir / "笔记 1.txt";
  WriteBytes(document, "x");
  ASSERT_TRUE(win::ShellOpen(document));
  ASSERT_TRUE(win::ShellOpen("http://example.org/a?b=c d"));
  ASSERT_TRUE(win::ShellOpen("mailto:help@example.org?Subject=Hi"));
  ASSERT_EQ(catcher.urls.size(), 3u);
  EXPECT_EQ(catcher.urls[0].toLocalFile().toStdString(), NativePath(document));
  EXPECT_EQ(catcher.urls[1].host().toStdString(), "example.org");
  EXPECT_EQ(catcher.urls[1].query().toStdString(), "b=c d");
  EXPECT_EQ(catcher.urls[2].scheme().toStdString(), "mailto");
}

TEST_F(ShellTest, MissingPathsAndEmptyTextsOpenNothing) {
  TempDir dir;
  for (const std::string& target : {dir / "missing.txt", std::string("C:\\Windows\\notepad.exe"), std::string()})
    EXPECT_FALSE(win::ShellOpen(target)) << target;
  EXPECT_TRUE(catcher.urls.empty());
}

TEST_F(ShellTest, AnInstalledOpenerTakesTheTargetAsGiven) {
  std::vector<std::string> asked;
  win::InstallShellOpener([&](const std::string& target) {
    asked.push_back(target);
    return false;
  });
  EXPECT_FALSE(win::ShellOpen("D:\\文档\\a.doc"));
  EXPECT_EQ(asked, std::vector<std::string>{"D:\\文档\\a.doc"});
  EXPECT_TRUE(catcher.urls.empty());
}

TEST_F(ShellTest, ProgramsStartByTheirFileOnly) {
  TempDir dir;
  const std::string marker = dir / "started";
  const std::string program = dir / "tool.sh";
  WriteBytes(program, "#!/bin/sh\ntouch '" + NativePath(marker) + "'\n");
  ASSERT_EQ(chmod(NativePath(program).c_str(), 0700), 0);
  EXPECT_FALSE(win::StartProgram(dir / "missing"));
  EXPECT_FALSE(win::StartProgram(""));
  ASSERT_TRUE(win::StartProgram(program));
  EXPECT_TRUE(ProcessEventsUntil([&] { return FileExists(marker); }));
}

}  // namespace

#include "ShellTest.moc"
