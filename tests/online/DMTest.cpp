// The data module's procedures: the local database connected by a table's
// name and statements run on it with bound values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "online/DM.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "tests/TestSupport.h"

namespace {

// Gives each test a data folder and a data module of its own. The data path is set before the
// module is created, and TearDown puts both back.
class DatabaseProcsTest : public testing::Test {
 protected:
  void SetUp() override {
    savedDataPath = g_DataPath;
    g_DataPath = dir.Path();
    DataM = new TDataM;
  }
  void TearDown() override {
    // The installed clock is a member of this fixture, so it is taken out before the fixture is
    // destroyed; a later test would otherwise read the time through a dangling pointer.
    InstallClock(nullptr);
    delete DataM;
    DataM = nullptr;
    g_DataPath = savedDataPath;
  }

  // The StartDate of every programme left, in date order.
  std::vector<std::string> ProgrammeDates() {
    db::TQuery& q = DataM->tempQry1;
    // The flag false marks a statement that returns rows and leaves the query open for reading;
    // the inserts below pass true.
    RunQuery(q, "select StartDate from TVProgram order by StartDate", false, "TVProgram");
    std::vector<std::string> dates;
    for (; !q.Eof(); q.Next()) dates.push_back(q.FieldByName("StartDate").AsString());
    return dates;
  }

  void AddProgrammes(const std::vector<std::string>& dates) {
    // Connecting here, ahead of the loop, means that an empty list still leaves the database
    // connected. RunQueryBindsTheGivenValuesAndIgnoresFailures relies on this.
    ConnectDatabase("TVProgram");
    for (const std::string& date : dates)
      RunQuery(DataM->tempQry1,
               "insert into TVProgram (ChannelName, StartDate, StartTime, Programs) "
               "values ('CCTV-1', :StartDate, '19:00:00', :Title)",
               true, "TVProgram", {{"StartDate", date}, {"Title", "新闻联播"}});
  }

  TempDir dir;
  std::string savedDataPath;
  TFakeClock clock;
};

TEST_F(DatabaseProcsTest, ConnectDatabaseOpensTheNamedFileInTheDataFolderOnce) {
  ConnectDatabase("TVProgram");
  db::TDatabase& database = DataM->DbTV;
  ASSERT_TRUE(database.Connected());
  EXPECT_EQ(database.Directory(), g_DataPath);
  EXPECT_TRUE(FileExists(dir / "LocalTables.db")) << "the local tables share one file";

  // The same name, or another local table's, while connected: the connection
  // stays, the data folder is not read again.
  auto* handle = database.Handle();
  // The path changes while the connection is open, so a reconnect would show up as another handle
  // and another directory.
  g_DataPath = dir / "other/";
  for (const char* name : {"TVProgram", "contactgroup", "ContactsList"}) {
    ConnectDatabase(name);
    EXPECT_EQ(database.Handle(), handle) << name;
  }
  EXPECT_EQ(database.Directory(), dir.Path());

  // Another name: a new connection in the current data folder.
  ASSERT_TRUE(ForceDirectories(g_DataPath));
  // The folder has to exist by now: a missing one leaves the database disconnected, as the next
  // test shows.
  ConnectDatabase("Contacts");
  EXPECT_TRUE(database.Connected());
  EXPECT_EQ(database.DatabaseName(), "Contacts");
  EXPECT_TRUE(FileExists(dir / "other/Contacts.db"));
  // The one database object has taken the new name, so a lookup by the old name finds nothing.
  EXPECT_EQ(db::TDatabase::Find("TVProgram"), nullptr);
}

TEST_F(DatabaseProcsTest, ConnectDatabaseIgnoresFailures) {
  ConnectDatabase("TVProgram");
  g_DataPath = dir / "missing/";
  EXPECT_NO_THROW(ConnectDatabase("Contacts"));
  EXPECT_FALSE(DataM->DbTV.Connected()) << "the old connection is dropped";
  EXPECT_FALSE(DirectoryExists(g_DataPath));
  EXPECT_NO_THROW(ConnectDatabase(""));

  // Without a data module both procedures must return quietly. The pointer is set to null so that
  // TearDown's delete does nothing.
  delete DataM;
  DataM = nullptr;
  EXPECT_NO_THROW(ConnectDatabase("TVProgram"));
  EXPECT_NO_THROW(PurgeOldTVProgram());
}

TEST_F(DatabaseProcsTest, RunQueryBindsTheGivenValuesAndIgnoresFailures) {
  AddProgrammes({});
  db::TQuery& q = DataM->tempQry;
  // If this text were pasted into the statement, its quote would end the literal and the rest
  // would empty the table. Bound as a value, it comes back unchanged.
  const std::string title = "x'); delete from TVProgram; --";
  RunQuery(q, "insert into TVProgram (StartDate, Programs) values ('2024-01-01', :Title)", true, "TVProgram",
           {{"Title", title}});
  RunQuery(q, "select Programs from TVProgram", false, "TVProgram");
  ASSERT_TRUE(q.Active());
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("Programs").AsString(), title) << "user text is a value, not part of the statement";

  // The last call's values are not bound again.
  EXPECT_NO_THROW(
      RunQuery(q, "insert into TVProgram (StartDate, Programs) values ('2024-01-02', :Title)", true, "TVProgram"));
  // Failures leave the query closed.
  EXPECT_NO_THROW(RunQuery(q, "select * from Missing", false, "TVProgram"));
  EXPECT_FALSE(q.Active());
  EXPECT_NO_THROW(RunQuery(q, "selct", true, "TVProgram"));
  EXPECT_NO_THROW(RunQuery(q, "select 1", false, "NotConnected"));
  EXPECT_FALSE(q.Active());
  // A single date is left: the insert without a value for :Title added no row, and the failed
  // statements changed nothing.
  EXPECT_EQ(ProgrammeDates(), std::vector<std::string>{"2024-01-01"});
}

// Programmes on or after the Monday of the week before now's stay.
TEST_F(DatabaseProcsTest, PurgeOldTVProgramKeepsFromTheMondayOfLastWeek) {
  // The dates lie on both sides of the two cut-offs, 2024-03-04 and 2024-03-11, so a purge that is
  // off by one day keeps a different list.
  const std::vector<std::string> dates = {"2024-02-26", "2024-03-03", "2024-03-04", "2024-03-05",
                                          "2024-03-09", "2024-03-10", "2024-03-11", "2024-03-18"};
  struct Case {
    std::string name;
    TDateTime now;
    std::string firstKept;
  };
  // 2024-03-11 is a Monday, so from that midnight until Sunday 2024-03-17 23:59:59 the first day
  // kept is 2024-03-04. Saturday 2024-03-09 belongs to the week of 2024-03-04, which moves the
  // limit back to 2024-02-26, and the whole list stays.
  const std::vector<Case> cases = {
      {"Monday morning", EncodeDate(2024, 3, 11) + EncodeTime(9, 30, 0, 0), "2024-03-04"},
      {"Monday at midnight", EncodeDate(2024, 3, 11), "2024-03-04"},
      {"Wednesday", EncodeDate(2024, 3, 13) + EncodeTime(12, 0, 0, 0), "2024-03-04"},
      {"Sunday night", EncodeDate(2024, 3, 17) + EncodeTime(23, 59, 59, 0), "2024-03-04"},
      {"next Monday", EncodeDate(2024, 3, 18) + EncodeTime(0, 0, 1, 0), "2024-03-11"},
      {"Saturday", EncodeDate(2024, 3, 9), "2024-02-26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new file. The connection is dropped as well, or AddProgrammes would
    // go on using the removed file through the open handle.
    std::filesystem::remove(NativePath(dir / "LocalTables.db"));
    DataM->DbTV.Disconnect();
    AddProgrammes(dates);
    DataM->DbTV.Disconnect();  // the purge connects by itself
    clock.Set(c.now);
    InstallClock(&clock);
    PurgeOldTVProgram();
    InstallClock(nullptr);
    std::vector<std::string> kept;
    for (const std::string& date : dates)
      if (date >= c.firstKept) kept.push_back(date);
    // Year-month-day text of fixed width sorts like the dates themselves, so the string comparison
    // above picks the right ones.
    EXPECT_EQ(ProgrammeDates(), kept);
  }
}

TEST_F(DatabaseProcsTest, PurgeOldTVProgramAcrossTheTurnOfTheYear) {
  AddProgrammes({"2024-12-29", "2024-12-30", "2025-01-01"});
  ConnectDatabase("Contacts");  // the purge switches to its own database
  // 2025-01-08 is a Wednesday. Its week starts on 2025-01-06 and the one before on 2024-12-30, so
  // only 2024-12-29 goes.
  clock.Set(EncodeDate(2025, 1, 8));
  InstallClock(&clock);
  PurgeOldTVProgram();
  EXPECT_EQ(db::TDatabase::Find("TVProgram"), &DataM->DbTV);
  EXPECT_EQ(ProgrammeDates(), (std::vector<std::string>{"2024-12-30", "2025-01-01"}));
}

TEST_F(DatabaseProcsTest, PurgeOldTVProgramWithoutTableOrDatabaseDoesNotRaise) {
  clock.Set(EncodeDate(2024, 3, 11));
  InstallClock(&clock);
  EXPECT_NO_THROW(PurgeOldTVProgram());  // a new, empty database
  EXPECT_TRUE(DataM->DbTV.Connected());

  DataM->DbTV.Disconnect();
  g_DataPath = dir / "missing/";
  EXPECT_NO_THROW(PurgeOldTVProgram());
  EXPECT_FALSE(DataM->DbTV.Connected());
  EXPECT_FALSE(DirectoryExists(g_DataPath));
}

}  // namespace
