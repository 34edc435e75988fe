// The local tables: one file reached by three database names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/LocalTables.h"
#include "platform/rtl/Files.h"
#include "tests/TestSupport.h"

namespace {

// Each test gets a fresh folder and its own connected database. The helpers below find that
// database by name through TQuery instead of touching the member, so every statement also
// exercises the name lookup.
class LocalTablesTest : public testing::Test {
 protected:
  void SetUp() override {
    db::UseLocalTables(database, dir.Path());
    database.Connect();
  }

  // Runs a statement on the database of that name, with text parameters.
  int64_t Exec(const std::string& databaseName, const std::string& sql,
               const std::vector<std::pair<std::string, std::string>>& params = {}) {
    db::TQuery query;
    query.DatabaseName = databaseName;
    query.SQL = sql;
    for (const auto& [name, value] : params) query.ParamByName(name).SetAsString(value);
    // The result is the number of rows the statement changed; the duplicate test reads 1 as stored
    // and 0 as ignored.
    return query.ExecSQL();
  }

  // Every row of a select, its columns joined by '|'.
  std::vector<std::string> Rows(const std::string& databaseName, const std::string& sql) {
    db::TQuery query;
    query.DatabaseName = databaseName;
    query.SQL = sql;
    query.Open();
    std::vector<std::string> rows;
    for (; !query.Eof(); query.Next()) {
      std::string row;
      // The separator goes before each column but the first, so one column gives the bare value
      // and three give 101|张三|同事.
      for (int c = 0; c < query.FieldCount(); ++c) row += (c ? "|" : "") + query.Fields(c).AsString();
      rows.push_back(row);
    }
    return rows;
  }

  int64_t AddProgramme(const std::string& channel, const std::string& date, const std::string& time,
                       const std::string& title) {
    // Values go in by position, in the column order the schema test checks. The weekday is fixed
    // at 周二 whatever the date, so a test cannot draw conclusions from Weekn.
    return Exec("TVProgram", "insert into TVProgram values (:C, :D, :T, :P, :W)",
                {{"C", channel}, {"D", date}, {"T", time}, {"P", title}, {"W", "周二"}});
  }

  // Declared before the database and so destroyed after it: the folder outlives the connection to
  // the file inside it.
  TempDir dir;
  db::TDatabase database;
};

TEST_F(LocalTablesTest, TheThreeNamesReachOneFileAndJoinAcrossIt) {
  for (const std::string name : {"TVProgram", "ContactGroup", "ContactsList", "contactslist"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(db::TDatabase::Find(name), &database);
  }
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(NativePath(dir.Path())))
    files.push_back(entry.path().filename().string());
  // Whole vectors are compared, so a file per name or a leftover journal beside the database would
  // fail here.
  EXPECT_EQ(files, std::vector<std::string>{"LocalTables.db"});

  // Group 8 has no contact, and contact 102 below names a group 9 that is not there. The join
  // drops both, leaving the single row of contact 101 in group 7.
  Exec("ContactGroup", "insert into ContactGroup values ('7', '同事', 2), ('8', '家人', 0)");
  Exec("ContactsList", "insert into ContactsList (GroupID, CONTACTID, DISPLAYNAME) values ('7', '101', '张三')");
  Exec("ContactsList", "insert into ContactsList (GroupID, CONTACTID, DISPLAYNAME) values ('9', '102', '李四')");
  // The contact query as the data module runs it, on the contact list's name.
  EXPECT_EQ(Rows("ContactsList",
                 "select list.CONTACTID, list.DISPLAYNAME, ContactGroup.groupname from contactslist list,ContactGroup  "
                 "\nwhere list.groupid=contactGroup.groupid"),
            std::vector<std::string>{"101|张三|同事"});
  // Asked through the programme table's name about the group table, which works because both names
  // reach the same file. The count must come back as an integer, not as text.
  EXPECT_EQ(Rows("TVProgram", "select typeof(GROUPCOUNT) from ContactGroup where GROUPID = '7'"),
            std::vector<std::string>{"integer"});

  // Another database cannot take one of the names while they are taken.
  db::TDatabase other;
  other.SetDirectory(dir.Path());
  other.SetDatabaseName("TVProgram");
  EXPECT_THROW(other.Connect(), db::EDatabaseError);
}

TEST_F(LocalTablesTest, TheSchemaIsThereAfterTheFirstConnectAndSurvivesTheNext) {
  const auto columns = [&](const std::string& table) {
    std::vector<std::string> names;
    for (const std::string& row : Rows(table, "select name from pragma_table_info('" + table + "')"))
      names.push_back(row);
    return names;
  };
  EXPECT_EQ(columns("TVProgram"),
            (std::vector<std::string>{"ChannelName", "StartDate", "StartTime", "Programs", "Weekn"}));
  EXPECT_EQ(columns("ContactGroup"), (std::vector<std::string>{"GROUPID", "GROUPNAME", "GROUPCOUNT"}));
  const std::vector<std::string> contactColumns = columns("ContactsList");
  ASSERT_EQ(contactColumns.size(), 29u);
  EXPECT_EQ(contactColumns.front(), "GroupID");
  EXPECT_EQ(contactColumns[7], "BUSINESSMOBILE");
  EXPECT_EQ(contactColumns.back(), "PersonBlog");

  AddProgramme("CCTV-1", "2024-03-05", "19:00:00", "新闻联播");
  Exec("ContactGroup", "insert into ContactGroup values ('7', '同事', 1)");
  // The second Connect meets tables that already exist and must neither fail on them nor empty
  // them.
  database.Disconnect();
  database.Connect();
  EXPECT_EQ(Rows("TVProgram", "select Programs from TVProgram"), std::vector<std::string>{"新闻联播"});
  EXPECT_EQ(Rows("ContactGroup", "select GROUPNAME from ContactGroup"), std::vector<std::string>{"同事"});

  // A new database object on the same folder finds the same tables.
  database.Disconnect();
  db::TDatabase again;
  // The names are free again after the Disconnect above, so this object can take them while the
  // first still exists.
  db::UseLocalTables(again, dir.Path());
  again.Connect();
  EXPECT_EQ(Rows("TVProgram", "select count(*) from TVProgram"), std::vector<std::string>{"1"});
}

TEST_F(LocalTablesTest, TheSameProgrammeAgainAddsNoRow) {
  EXPECT_EQ(AddProgramme("CCTV-1", "2024-03-05", "19:00:00", "新闻联播"), 1);
  EXPECT_EQ(AddProgramme("CCTV-1", "2024-03-05", "19:00:00", "新闻联播"), 0);
  // The same start again, whatever its title: one programme of that slot.
  EXPECT_EQ(AddProgramme("CCTV-1", "2024-03-05", "19:00:00", "新闻联播 (重播)"), 0);
  // Another start, day or channel is another programme.
  EXPECT_EQ(AddProgramme("CCTV-1", "2024-03-05", "19:30:00", "焦点访谈"), 1);
  EXPECT_EQ(AddProgramme("CCTV-1", "2024-03-06", "19:00:00", "新闻联播"), 1);
  EXPECT_EQ(AddProgramme("CCTV-2", "2024-03-05", "19:00:00", "新闻联播"), 1);
  // Sorting by the three slot columns makes the order independent of insertion. The 19:00 row of
  // CCTV-1 on the first day still has its first title: the existing row stays and the repeat is
  // discarded.
  EXPECT_EQ(Rows("TVProgram", "select ChannelName, StartDate, StartTime, Programs from TVProgram order by 1, 2, 3"),
            (std::vector<std::string>{"CCTV-1|2024-03-05|19:00:00|新闻联播", "CCTV-1|2024-03-05|19:30:00|焦点访谈",
                                      "CCTV-1|2024-03-06|19:00:00|新闻联播", "CCTV-2|2024-03-05|19:00:00|新闻联播"}));

  // A whole day inserted again in one transaction changes nothing and fails nothing.
  EXPECT_EQ(Exec("TVProgram",
                 "begin; insert into TVProgram values ('CCTV-1', '2024-03-05', '19:00:00', '新闻联播', '周二');"
                 "insert into TVProgram values ('CCTV-1', '2024-03-05', '19:30:00', '焦点访谈', '周二'); commit"),
            0);
  EXPECT_EQ(Rows("TVProgram", "select count(*) from TVProgram"), std::vector<std::string>{"4"});
}

}  // namespace
