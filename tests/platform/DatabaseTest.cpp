// The SQL layer on database files in a folder of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/rtl/Files.h"
#include "tests/TestSupport.h"

namespace {

// Each test gets a folder of its own with a connected SQLite database named "Notes" and a query
// tied to it only by that name. SQL goes from a TQuery to whichever connected TDatabase answers to
// its DatabaseName, so a test can drop, rename or duplicate the connection while its queries stay
// as they are. Exec runs on the fixture's query and replaces its SQL and rows; Column reads
// through a query of its own. Tests that change the name, aliases or schema disconnect first,
// because those setters raise on a connected database.
class DatabaseTest : public testing::Test {
 protected:
  // Directory and name come before Connect: both setters raise once the database is connected.
  void SetUp() override {
    database.SetDirectory(dir.Path());
    database.SetDatabaseName("Notes");
    database.Connect();
    query.DatabaseName = "Notes";
  }

  // Runs statements that must succeed.
  int64_t Exec(const std::string& sql) {
    // Because this is the fixture's own query, a result set the test had open on it is closed. A
    // failing statement throws out of the helper and so fails the test.
    query.SQL = sql;
    return query.ExecSQL();
  }

  // Every row of a one-column select, as text.
  std::vector<std::string> Column(const std::string& sql) {
    // A separate query leaves the fixture's SQL and current row alone. A select without rows gives
    // an empty vector, and a null reads as empty text.
    db::TQuery select;
    select.DatabaseName = "Notes";
    select.SQL = sql;
    select.Open();
    std::vector<std::string> values;
    for (; !select.Eof(); select.Next()) values.push_back(select.Fields(0).AsString());
    return values;
  }

  // Members are destroyed in reverse order, so the query and the database go before the folder
  // that holds the file.
  TempDir dir;
  db::TDatabase database;
  db::TQuery query;
};

TEST_F(DatabaseTest, ConnectCreatesTheFileInTheDirectoryAndKeepsItsTables) {
  EXPECT_TRUE(database.Connected());
  EXPECT_EQ(database.FileName(), dir / "Notes.db");
  EXPECT_TRUE(FileExists(dir / "Notes.db"));
  Exec("create table Memo (Text text); insert into Memo values ('kept')");
  database.Disconnect();
  EXPECT_FALSE(database.Connected());

  // A folder given without the trailing '/', with a GBK name.
  ASSERT_TRUE(ForceDirectories(dir / "数据"));
  // It can take the name "Notes" only because the first database is disconnected; a connected name
  // cannot be used twice, even in another folder.
  db::TDatabase other;
  other.SetDirectory(dir / "数据");
  other.SetDatabaseName("Notes");
  other.Connect();
  EXPECT_TRUE(FileExists(dir / "数据/Notes.db"));
  // Frees the name, or connecting the fixture's database again would raise.
  other.Disconnect();

  database.Connect();
  EXPECT_EQ(Column("select Text from Memo"), std::vector<std::string>{"kept"});
}

TEST_F(DatabaseTest, ConnectedDatabasesAreFoundByNameWithoutCase) {
  EXPECT_EQ(db::TDatabase::Find("NOTES"), &database);
  EXPECT_EQ(db::TDatabase::Find("Other"), nullptr);
  {
    db::TDatabase second;
    second.SetDirectory(dir.Path());
    second.SetDatabaseName("Other");
    second.Connect();
    // Still connected when the block ends, so the check after it shows that destruction alone
    // gives up the name.
    EXPECT_EQ(db::TDatabase::Find("other"), &second);
  }
  EXPECT_EQ(db::TDatabase::Find("Other"), nullptr) << "a destroyed database is no longer found";
  database.Disconnect();
  EXPECT_EQ(db::TDatabase::Find("Notes"), nullptr);
  // The query holds a name and not a database, so the lost connection shows only when Open looks
  // the name up.
  query.SQL = "select 1";
  EXPECT_THROW(query.Open(), db::EDatabaseError);
}

TEST_F(DatabaseTest, AliasesFindTheSameConnection) {
  database.Disconnect();
  database.SetAliases({"Memos", "Drafts"});
  database.Connect();
  EXPECT_EQ(db::TDatabase::Find("memos"), &database);
  EXPECT_EQ(db::TDatabase::Find("Drafts"), &database);
  // The table made through one alias is read through the other, which works only if both lead to
  // the same connection.
  db::TQuery memos, drafts;
  memos.DatabaseName = "Memos";
  memos.SQL = "create table Memo (Text text); insert into Memo values ('one')";
  memos.ExecSQL();
  drafts.DatabaseName = "Drafts";
  drafts.SQL = "select Text from Memo";
  drafts.Open();
  EXPECT_EQ(drafts.Fields(0).AsString(), "one");
  EXPECT_THROW(database.SetAliases({}), db::EDatabaseError);

  // No other database may answer to a name that is taken, as name or alias.
  for (const std::vector<std::string>& names :
       std::vector<std::vector<std::string>>{{"Drafts", ""}, {"Other", "MEMOS"}, {"Other", "Notes"}}) {
    // The pairs cross the possible clashes: a name against an alias, an alias against an alias in
    // other case, and an alias against a name. Each would open a different file from Notes.db, so
    // the names alone cause the error.
    SCOPED_TRACE(names[0] + " " + names[1]);
    db::TDatabase other;
    other.SetDirectory(dir.Path());
    other.SetDatabaseName(names[0]);
    if (!names[1].empty()) other.SetAliases({names[1]});
    EXPECT_THROW(other.Connect(), db::EDatabaseError);
    EXPECT_FALSE(other.Connected());
  }
  database.Disconnect();
  EXPECT_EQ(db::TDatabase::Find("Memos"), nullptr);
}

TEST_F(DatabaseTest, TheSchemaRunsAtEachConnectAndAFailingOneLeavesNothing) {
  database.Disconnect();
  // Both statements say "if not exists" because the schema runs again at the second Connect below,
  // when table and index are already in the file.
  database.SetSchema("create table if not exists Memo (Text text); create index if not exists MemoText on Memo (Text)");
  database.Connect();
  Exec("insert into Memo values ('kept')");
  // Refused while connected, like a new name or directory.
  EXPECT_THROW(database.SetSchema(""), db::EDatabaseError);
  database.Disconnect();
  database.Connect();
  EXPECT_EQ(Column("select Text from Memo"), std::vector<std::string>{"kept"});
  EXPECT_EQ(Column("select name from sqlite_master where type = 'index'"), std::vector<std::string>{"MemoText"});

  database.Disconnect();
  // The first statement succeeds and the second fails, since Memo is already in the file. Other
  // must therefore be rolled back, which the last check confirms.
  database.SetSchema("create table Other (Text text); create table Memo (Text text)");
  try {
    database.Connect();
    ADD_FAILURE() << "connected";
  } catch (const db::EDatabaseError& e) {
    EXPECT_NE(e.Message.find("already exists"), std::string::npos) << e.Message;
  }
  EXPECT_FALSE(database.Connected());
  EXPECT_EQ(db::TDatabase::Find("Notes"), nullptr);
  // The failing schema has to be replaced first, or this Connect would raise again.
  database.SetSchema("");
  database.Connect();
  EXPECT_EQ(Column("select name from sqlite_master where type = 'table'"), std::vector<std::string>{"Memo"})
      << "none of the failed schema stays";
}

TEST_F(DatabaseTest, ConnectFailuresRaiseWithSqlitesMessage) {
  // The file exists but has no SQLite header. SQLite reads the header at the first access and not
  // when opening, so Connect must touch the file to report this.
  WriteBytes(dir / "Broken.db", std::string(4096, 'x'));
  struct Case {
    std::string directory, name, message;
  };
  // The folders "missing/" and "elsewhere/" are both absent, yet only the first gives the open
  // error: the check for a taken name comes before the file is opened.
  const std::vector<Case> cases = {
      {dir / "missing/", "Notes2", "unable to open database file"},
      {dir.Path(), "Broken", "file is not a database"},
      {dir.Path(), "", "No database name"},
      {dir / "elsewhere/", "notes", "already connected"},  // the fixture's database has the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " in " + c.directory);
    db::TDatabase failing;
    failing.SetDirectory(c.directory);
    failing.SetDatabaseName(c.name);
    try {
      failing.Connect();
      ADD_FAILURE() << "connected";
    } catch (const Exception& e) {  // the layer's errors are runtime exceptions
      // Caught as the base class, then tested for the derived one, so a failure of another kind is
      // reported instead of escaping the loop.
      EXPECT_NE(dynamic_cast<const db::EDatabaseError*>(&e), nullptr);
      EXPECT_NE(e.Message.find(c.message), std::string::npos) << e.Message;
    }
    EXPECT_FALSE(failing.Connected());
  }
  // Connect creates a missing file but not a missing folder.
  EXPECT_FALSE(DirectoryExists(dir / "missing"));
}

TEST_F(DatabaseTest, ConnectedDatabaseKeepsItsNameAndDirectory) {
  EXPECT_THROW(database.SetDatabaseName("Other"), db::EDatabaseError);
  EXPECT_THROW(database.SetDirectory("/tmp/"), db::EDatabaseError);
  // The refused setters have left the old values in place.
  EXPECT_EQ(database.DatabaseName(), "Notes");
  EXPECT_EQ(database.Directory(), dir.Path());
  database.Connect();  // already connected: nothing happens
  EXPECT_TRUE(database.Connected());
}

TEST_F(DatabaseTest, ParametersBindEachKindAndTextKeepsItsBytes) {
  Exec("create table Item (Name text, Count integer, Price real, Note text)");
  // GBK with a trail byte of '\' (0x5C) and a quote that would end a literal.
  const std::string name = "数据表\\'); drop table Item; --";
  query.SQL = "insert into Item values (:Name, :count, :PRICE, :Note)";
  query.ParamByName("name").SetAsString(name);
  // Larger than 32 bits can hold (4294967295 at most), so a narrowed value would show.
  query.ParamByName("Count").SetAsInteger(9000000000LL);
  query.ParamByName("Price").SetAsFloat(12.25);
  query.ParamByName("Note").SetAsString("x");
  // Clear binds a null in place of the "x". That differs from a parameter never set, which raises.
  query.ParamByName("Note").Clear();
  EXPECT_EQ(query.ExecSQL(), 1);

  // hex() and typeof() make SQLite itself report what was stored, so a matching mistake in binding
  // and reading back cannot hide.
  query.SQL =
      "select Name, hex(Name) as Bytes, typeof(Count) as CountType, Count, typeof(Price) as PriceType, Price, "
      "Note from Item";
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldByName("Name").AsString(), name);
  std::string hex;
  const char* digits = "0123456789ABCDEF";
  // The byte must be unsigned, or one above 0x7F would be negative and index before the digits.
  // 0x5C gives digits[5] and digits[12], "5C".
  for (unsigned char byte : name) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  EXPECT_EQ(query.FieldByName("bytes").AsString(), hex) << "stored as the bytes given";
  EXPECT_EQ(query.FieldByName("CountType").AsString(), "integer");
  EXPECT_EQ(query.FieldByName("Count").AsInteger(), 9000000000LL);
  EXPECT_EQ(query.FieldByName("PriceType").AsString(), "real");
  EXPECT_DOUBLE_EQ(query.FieldByName("Price").AsFloat(), 12.25);
  EXPECT_TRUE(query.FieldByName("Note").IsNull());
  // The "drop table" inside the text was stored and not run.
  EXPECT_EQ(Column("select count(*) from sqlite_master where name = 'Item'"), std::vector<std::string>{"1"});
}

TEST_F(DatabaseTest, ExecSqlRunsEveryStatementAndCountsTheRowsItTouched) {
  struct Case {
    std::string sql;
    int64_t rows;
  };
  // The cases share one table and depend on their order. After three inserts N is 1, 2 and 3, so
  // the update touches 2 rows and the last delete 3. The blank text after it must give 0 and not
  // repeat that count.
  const std::vector<Case> cases = {
      {"create table T (N integer)", 0},
      {"insert into T values (1); insert into T values (2);\n insert into T values (3); -- done", 3},
      {"update T set N = N + 10 where N >= 2", 2},
      {"delete from T where N = 99", 0},
      {"delete from T", 3},
      {"  ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Exec(c.sql), c.rows);
  }
}

TEST_F(DatabaseTest, OpenWalksTheResultSet) {
  Exec("create table T (Id integer, Name text); insert into T values (1, 'one'), (2, 'two'), (3, 'three')");
  query.SQL = "select Id, Name from T where Id >= :From order by Id";
  // Leaves rows 2 and 3 of the three.
  query.ParamByName("From").SetAsInteger(2);
  query.Open();
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(query.RecordCount(), 2);
  EXPECT_EQ(query.FieldCount(), 2);
  std::vector<std::string> seen;
  for (; !query.Eof(); query.Next())
    seen.push_back(query.FieldByName("ID").AsString() + ":" + query.FieldByName("name").AsString());
  EXPECT_EQ(seen, (std::vector<std::string>{"2:two", "3:three"}));
  EXPECT_TRUE(query.FieldByName("Name").IsNull()) << "no current record at Eof";
  // Moving on from the end is allowed and stays there.
  query.Next();
  EXPECT_TRUE(query.Eof());
  // Rewinds without running the select again, so the current row is (2, 'two').
  query.First();
  EXPECT_EQ(query.Fields(1).AsString(), "two");
  EXPECT_EQ(query.Fields(1).FieldName, "Name");
  EXPECT_THROW(query.FieldByName("Missing"), db::EDatabaseError);
  // Two columns have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(query.Fields(2), db::EDatabaseError);

  Exec("insert into T values (4, 'four')");  // closes the result set
  EXPECT_FALSE(query.Active());
  query.SQL = "select Id from T where Id > 100";
  query.Open();
  EXPECT_TRUE(query.Eof());
  EXPECT_EQ(query.RecordCount(), 0);
  EXPECT_TRUE(query.FieldByName("Id").IsNull()) << "an empty result still has its columns";

  query.Close();
  EXPECT_FALSE(query.Active());
  EXPECT_TRUE(query.Eof());
  EXPECT_EQ(query.RecordCount(), 0);
}

TEST_F(DatabaseTest, OpenOnAnOpenQueryKeepsItsRowsUntilClosed) {
  Exec("create table T (N integer); insert into T values (1)");
  query.SQL = "select N from T";
  query.Open();
  // A second query is needed, since Exec would close the result set under test.
  db::TQuery writer;
  writer.DatabaseName = "Notes";
  writer.SQL = "insert into T values (2)";
  writer.ExecSQL();
  // Already open, so the select does not run again: one row, though the table now has two. Only
  // Close followed by Open fetches the new row.
  query.Open();
  EXPECT_EQ(query.RecordCount(), 1);
  query.Close();
  query.Open();
  EXPECT_EQ(query.RecordCount(), 2);
}

TEST_F(DatabaseTest, FailingStatementsRaiseWithSqlitesMessage) {
  Exec("create table T (N integer not null)");
  struct Case {
    std::string sql, database, message;
    std::function<void(db::TQuery&)> params;
  };
  // The two ":N" cases differ: an unset parameter is refused by the layer itself, while a cleared
  // one is bound as null and reaches the column's NOT NULL rule.
  const std::vector<Case> cases = {
      {"selct 1", "Notes", "syntax error", nullptr},
      {"delete from Missing", "Notes", "no such table: Missing", nullptr},
      {"insert into T values (null)", "Notes", "NOT NULL constraint failed", nullptr},
      {"insert into T values (:N)", "Notes", "No value for parameter ':N'", nullptr},
      {"insert into T values (?)", "Notes", "must be named", nullptr},
      {"select 1", "Elsewhere", "Database 'Elsewhere' is not connected", nullptr},
      {"insert into T values (:N)", "Notes", "NOT NULL", [](db::TQuery& q) { q.ParamByName("N").Clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    for (bool exec : {true, false}) {
      db::TQuery failing;
      failing.DatabaseName = c.database;
      failing.SQL = c.sql;
      // Set after the SQL, which is where the parameter's name appears.
      if (c.params) c.params(failing);
      try {
        // The cast gives both branches of the conditional the type void.
        exec ? static_cast<void>(failing.ExecSQL()) : failing.Open();
        ADD_FAILURE() << "ran";
      } catch (const db::EDatabaseError& e) {
        EXPECT_NE(e.Message.find(c.message), std::string::npos) << e.Message;
      }
      EXPECT_FALSE(failing.Active());
    }
  }
  // Neither ExecSQL nor Open left a row behind.
  EXPECT_EQ(Column("select count(*) from T"), std::vector<std::string>{"0"});
}

TEST_F(DatabaseTest, StatementsBeforeAFailingOneStayDone) {
  Exec("create table T (N integer)");
  // No transaction surrounds the list, unlike the schema at Connect: the 1 stays, and the third
  // insert is never reached.
  query.SQL = "insert into T values (1); insert into Missing values (2); insert into T values (3)";
  EXPECT_THROW(query.ExecSQL(), db::EDatabaseError);
  EXPECT_EQ(Column("select N from T"), std::vector<std::string>{"1"});
}

TEST_F(DatabaseTest, FieldsConvertBetweenKinds) {
  query.SQL = "select 42 as I, 2.5 as F, 3.5 as G, '17' as S, 'abc' as X, '1.5e3' as E, null as Z";
  query.Open();
  struct Case {
    std::string field, asString;
    int64_t asInteger;  // -1: raises EConvertError
    double asFloat;     // NaN: raises EConvertError
  };
  // NaN serves as the marker because no real expectation equals it; it is unequal even to itself,
  // hence the isnan test below.
  const double raises = std::nan("");
  // '1.5e3' converts to a float but not to an integer. A null converts to "", 0 and 0.0 without
  // raising, so only IsNull tells it from real values.
  const std::vector<Case> cases = {
      {"I", "42", 42, 42.0},        {"F", "2.5", 2, 2.5},  // rounded to the even neighbour
      {"G", "3.5", 4, 3.5},         {"S", "17", 17, 17.0},   {"X", "abc", -1, raises},
      {"E", "1.5e3", -1, 1500.0},   {"Z", "", 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const db::TField field = query.FieldByName(c.field);
    EXPECT_EQ(field.AsString(), c.asString);
    if (c.asInteger < 0) {
      EXPECT_THROW(field.AsInteger(), EConvertError);
    } else {
      EXPECT_EQ(field.AsInteger(), c.asInteger);
    }
    if (std::isnan(c.asFloat)) {
      EXPECT_THROW(field.AsFloat(), EConvertError);
    } else {
      EXPECT_DOUBLE_EQ(field.AsFloat(), c.asFloat);
    }
    EXPECT_EQ(field.IsNull(), c.field == "Z");
  }
}

}  // namespace
