/*
 * Runs the downloader against an HTTP peer that each test starts itself and checks what reaches
 * the disk, the handlers and the message box. The fixture records the calls in vectors, and
 * DownloadFile returns only after completion has been reported, so the tests read them straight
 * afterwards. Pages are set up before the peer starts. A held page stays unanswered until Release,
 * which lets a test control when, or whether, the reply arrives.
 */
#include "wkUnits/U_TDownFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/HttpPeer.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::chrono_literals;

struct TCompletion {
  std::string Source, Dest;
  bool Status;
  std::string Message;
};

struct TNotice {
  int Progress, ProgressMax, StatusCode;
  std::string Text;
  bool OnGuiThread;
};

// A downloader with recording handlers; message boxes are counted, not shown.
class DownFileTest : public ::testing::Test {
 protected:
  // The message box hook is global and the replacement captures this fixture, so TearDown must put
  // the old one back before the fixture is gone.
  void SetUp() override {
    savedBox_ = g_DownFileMessageBox;
    g_DownFileMessageBox = [this](const std::string& text, const std::string& caption) {
      boxes_.push_back(caption + "|" + text);
    };
    down_.OnComplete = [this](const std::string& source, const std::string& dest, bool status,
                              const std::string& message) { completions_.push_back({source, dest, status, message}); };
    down_.OnProgress = [this](int progress, int max, int code, const std::string& text) {
      notices_.push_back({progress, max, code, text, QThread::currentThread() == qApp->thread()});
      // Remembers a progress call that arrives after completion, an order the final values alone
      // would not show.
      if (completions_.size()) noticeAfterCompletion_ = true;
    };
  }
  void TearDown() override { g_DownFileMessageBox = savedBox_; }

  // Counts whatever lies in the folder, so a leftover partial download shows up as a second entry.
  size_t FilesIn(const std::string& folder) const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }

  TempDir dir_;
  TDownFile down_;
  std::vector<TCompletion> completions_;
  std::vector<TNotice> notices_;
  std::vector<std::string> boxes_;
  bool noticeAfterCompletion_ = false;
  // A proxy set in the environment would draw the requests away from the test's peer.
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr}, allProxyUpper_{"ALL_PROXY", nullptr};

 private:
  std::function<void(const std::string&, const std::string&)> savedBox_;
};

TEST_F(DownFileTest, SuccessReplacesFileWithProgressOnGuiThread) {
  const std::string body(150000, 'z');
  THttpPeer peer;
  peer.HeldPage("/weather.zip", body);
  peer.Start();
  WriteBytes(dir_ / "weather.zip", "old");
  // The event loop runs during the download: this timer lets the server answer.
  QTimer::singleShot(20, [&] { peer.Release(); });

  down_.DownloadFile(peer.Url("/weather.zip"), dir_ / "weather.zip");

  ASSERT_EQ(completions_.size(), 1u);
  EXPECT_EQ(completions_[0].Source, peer.Url("/weather.zip"));
  EXPECT_EQ(completions_[0].Dest, dir_ / "weather.zip");
  EXPECT_TRUE(completions_[0].Status);
  EXPECT_EQ(completions_[0].Message, "");
  EXPECT_EQ(ReadBytes(dir_ / "weather.zip"), body);
  EXPECT_EQ(FilesIn(dir_.Path()), 1u);
  ASSERT_FALSE(notices_.empty());
  for (const TNotice& n : notices_) {
    EXPECT_TRUE(n.OnGuiThread);
    EXPECT_EQ(n.StatusCode, dsDownloadingData);
    EXPECT_EQ(n.Text, peer.Url("/weather.zip"));
  }
  // The last notice must report the full size, 150000 of 150000.
  EXPECT_EQ(notices_.back().Progress, static_cast<int>(body.size()));
  EXPECT_EQ(notices_.back().ProgressMax, static_cast<int>(body.size()));
  EXPECT_FALSE(noticeAfterCompletion_);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(DownFileTest, FailuresReportFalseAndKeepTheFile) {
  std::string closed;
  {
    // The peer is destroyed at the end of this block, which leaves an address where nothing
    // answers.
    THttpPeer gone;
    gone.Start();
    closed = gone.Url("/weather.zip");
  }
  THttpPeer peer;
  peer.Page("/missing.zip", "not found", 404);
  peer.HeldPage("/slow.zip", "late");
  peer.Start();
  // Ends the wait for the slow page, which is not released until all the failures have been
  // checked.
  down_.TimeLimit = 300ms;
  WriteBytes(dir_ / "weather.zip", "old");
  const std::vector<std::string> urls = {closed, peer.Url("/missing.zip"), peer.Url("/slow.zip")};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    completions_.clear();
    down_.DownloadFile(url, dir_ / "weather.zip");
    ASSERT_EQ(completions_.size(), 1u);
    EXPECT_FALSE(completions_[0].Status);
    // A failure carries no text; Status alone tells it apart from a success.
    EXPECT_EQ(completions_[0].Message, "");
    EXPECT_EQ(ReadBytes(dir_ / "weather.zip"), "old");
  }
  EXPECT_TRUE(boxes_.empty());
  // A file that cannot be written is a failed download too.
  completions_.clear();
  down_.DownloadFile(peer.Url("/missing.zip"), dir_ / "missing/weather.zip");
  ASSERT_EQ(completions_.size(), 1u);
  EXPECT_FALSE(completions_[0].Status);
  EXPECT_TRUE(boxes_.empty());
  peer.Release();
  // The partial file may be removed only after DownloadFile has returned, so the events are run
  // until just the old file is left.
  EXPECT_TRUE(ProcessEventsUntil([&] { return FilesIn(dir_.Path()) == 1; }));
}

TEST_F(DownFileTest, ABodyAboveTheCapFailsAndKeepsTheFile) {
  THttpPeer peer;
  peer.Page("/weather.zip", "123456");
  peer.Start();
  WriteBytes(dir_ / "weather.zip", "old");
  // The limit is inclusive: six bytes fail at 5 and pass at 6.
  down_.MaxBytes = 5;
  down_.DownloadFile(peer.Url("/weather.zip"), dir_ / "weather.zip");
  ASSERT_EQ(completions_.size(), 1u);
  EXPECT_FALSE(completions_[0].Status);
  EXPECT_EQ(ReadBytes(dir_ / "weather.zip"), "old");
  down_.MaxBytes = 6;
  down_.DownloadFile(peer.Url("/weather.zip"), dir_ / "weather.zip");
  EXPECT_EQ(ReadBytes(dir_ / "weather.zip"), "123456");
}

TEST_F(DownFileTest, WithoutHandlersTheFileIsStillWritten) {
  THttpPeer peer;
  peer.Page("/weather.zip", "archive");
  peer.Start();
  // No handler is set here, so the downloader has to skip the calls rather than make them.
  TDownFile plain;
  plain.DownloadFile(peer.Url("/weather.zip"), dir_ / "weather.zip");
  EXPECT_EQ(ReadBytes(dir_ / "weather.zip"), "archive");
}

TEST_F(DownFileTest, ErrorInsideTheDownloadShowsTheMessageBox) {
  THttpPeer peer;
  peer.Page("/weather.zip", std::string(100000, 'a'));
  peer.Start();
  WriteBytes(dir_ / "weather.zip", "old");
  // Replaces the recording handler, so the exception comes from inside the running download.
  down_.OnProgress = [](int, int, int, const std::string&) { throw std::runtime_error("handler failed"); };

  down_.DownloadFile(peer.Url("/weather.zip"), dir_ / "weather.zip");

  // Exactly one box appears, unlike the network failures above, which show none. Completion is
  // still reported once.
  EXPECT_EQ(boxes_, std::vector<std::string>{"Tekoni&Vellora软件 提示|下载失败！"});
  ASSERT_EQ(completions_.size(), 1u);
  EXPECT_FALSE(completions_[0].Status);
  EXPECT_TRUE(ProcessEventsUntil([&] { return FilesIn(dir_.Path()) == 1; }));
  EXPECT_EQ(ReadBytes(dir_ / "weather.zip"), "old");
}

}  // namespace
