/*
 * Checks how requests to end a session, switch off, restart or suspend reach the login manager.
 * The fixture installs a recording manager before each test; the win functions call it, and the
 * tests compare its list of calls. Its Blocked and Accept fields play the part of a block by an
 * application and a refusal by the manager.
 */
#include <gtest/gtest.h>

#include "platform/win/Power.h"
#include "tests/RecordingLoginManager.h"

namespace {

class PowerTest : public testing::Test {
 protected:
  void SetUp() override { win::InstallLoginManager(&manager); }
  // Uninstalled here because the manager is a member and dies with the fixture.
  void TearDown() override { win::InstallLoginManager(nullptr); }
  TRecordingLoginManager manager;
};

TEST_F(PowerTest, ExitFlagsChooseTheManagersCall) {
  using namespace win;
  struct Case {
    unsigned flags;
    const char* call;
  };
  const std::vector<Case> cases = {
      {EWX_LOGOFF, "TerminateSession"}, {EWX_LOGOFF | EWX_FORCE, "TerminateSession"},
      {EWX_POWEROFF, "PowerOff"},       {EWX_POWEROFF | EWX_FORCE, "PowerOff"},
      {EWX_SHUTDOWN, "PowerOff"},       {EWX_SHUTDOWN | EWX_FORCE, "PowerOff"},
      {EWX_REBOOT, "Reboot"},           {EWX_REBOOT | EWX_FORCE, "Reboot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // Emptied per case, so that the comparison proves exactly one call for each set of flags.
    manager.Calls.clear();
    EXPECT_TRUE(ExitWindowsEx(c.flags, 0));
    EXPECT_EQ(manager.Calls, std::vector<std::string>{c.call});
  }
  manager.Accept = false;
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0)) << "the manager's refusal is the answer";
}

TEST_F(PowerTest, OnlyForceGoesPastAnApplicationsBlock) {
  using namespace win;
  manager.Blocked = "handle-lid-switch:shutdown:idle";
  EXPECT_FALSE(ExitWindowsEx(EWX_POWEROFF, 0));
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));
  EXPECT_TRUE(manager.Calls.empty());
  EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0)) << "no application can block the end of a session";
  EXPECT_TRUE(ExitWindowsEx(EWX_POWEROFF | EWX_FORCE, 0));
  EXPECT_TRUE(SetSystemPowerState(true, false)) << "a shutdown block does not stop a suspend";
  // The two refused requests left no entry; the three accepted ones stand in order.
  EXPECT_EQ(manager.Calls, (std::vector<std::string>{"TerminateSession", "PowerOff", "Suspend"}));

  manager.Calls.clear();
  manager.Blocked = "sleep";
  // A block on sleep stops the unforced suspend and leaves a restart alone.
  EXPECT_FALSE(SetSystemPowerState(true, false));
  EXPECT_TRUE(SetSystemPowerState(true, true));
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
  manager.Blocked = "sleepy:shutdowns";  // names are whole words of the list
  EXPECT_TRUE(SetSystemPowerState(true, false));
  EXPECT_TRUE(ExitWindowsEx(EWX_POWEROFF, 0));
  EXPECT_EQ(manager.Calls, (std::vector<std::string>{"Suspend", "Reboot", "Suspend", "PowerOff"}));
}

TEST_F(PowerTest, HibernationIsNotOffered) {
  // The first argument asks for hibernation here, and force does not help.
  EXPECT_FALSE(win::SetSystemPowerState(false, true));
  EXPECT_TRUE(manager.Calls.empty());
}

TEST_F(PowerTest, ResumeHandlerRunsWhenTheMachineIsBack) {
  int resumes = 0;
  win::SetResumeHandler([&] { ++resumes; });
  // Installing the handler put a callback on the manager, which the lines below call as the
  // manager would.
  ASSERT_TRUE(manager.PrepareForSleep);
  manager.PrepareForSleep(true);
  EXPECT_EQ(resumes, 0) << "going to sleep is no resume";
  manager.PrepareForSleep(false);
  manager.PrepareForSleep(false);
  EXPECT_EQ(resumes, 2);

  win::SetResumeHandler(nullptr);
  EXPECT_FALSE(manager.PrepareForSleep) << "an empty handler stops the watch";
}

}  // namespace
