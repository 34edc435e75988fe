#pragma once
// The fake service with the address book of tests/data/service/contacts.sql,
// the client signed in as its account "tester" (user 2001) with a data folder
// and a data module of its own; the account state and the paths are put back
// afterwards.
#include <string>
#include <tuple>

#include "online/DM.h"
#include "panels/uPanelGlobals.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tools/fakeservice/FakeService.h"

class TAddressBookFixture {
 public:
  TAddressBookFixture() {
    service.LoadFixture(TestDataFile("service/contacts.sql"));
    service.Start();
    g_WebURL = service.Address();
    g_DataPath = dir.Path();
    g_NickName = "tester";
    g_Password = "tester-pass";
    g_UserID = "2001";
    g_LeftCoinCount = "10";
    g_IsLogin = true;
    DataM = new TDataM;
  }
  ~TAddressBookFixture() {
    delete DataM;
    DataM = nullptr;
    std::tie(g_WebURL, g_DataPath, g_NickName, g_Password, g_UserID, g_LeftCoinCount, g_IsLogin) = saved_;
  }
  TAddressBookFixture(const TAddressBookFixture&) = delete;
  TAddressBookFixture& operator=(const TAddressBookFixture&) = delete;

  // The user's folder of "tester".
  std::string UserFolder() const { return dir / "tester/"; }

  TempDir dir;
  fake::TFakeService service{dir.Path()};

 private:
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr}, allProxyUpper_{"ALL_PROXY", nullptr};
  const std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, bool> saved_{
      g_WebURL, g_DataPath, g_NickName, g_Password, g_UserID, g_LeftCoinCount, g_IsLogin};
};
