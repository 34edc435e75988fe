/*
 * Configures a TDatabase for the local tables without opening anything: the schema text is only
 * stored, and runs at each Connect. "if not exists" keeps the rows of existing tables, but also
 * their old columns, so a column added to kSchema does not reach a file that already has the
 * table.
 */
#include "platform/db/LocalTables.h"

namespace db {

namespace {

// All columns hold text, but the count of a group's contacts.
constexpr const char* kSchema = R"(
create table if not exists TVProgram (
  ChannelName text, StartDate text, StartTime text, Programs text, Weekn text,
  unique (ChannelName, StartDate, StartTime) on conflict ignore);
create table if not exists ContactGroup (GROUPID text, GROUPNAME text, GROUPCOUNT integer);
create table if not exists ContactsList (
  GroupID text, CONTACTID text, DISPLAYNAME text, JOBTITLE text, COMPANY text, WORKSTREET text,
  BUSINESSEMAIL text, BUSINESSMOBILE text, WORKPHONE text, WORKFAX text, BIZMSN text, BIZQQ text,
  BIZOTHERIM text, BUSINESSWEBPAGE text, NAMESUFFIX text, NAMETITLE text, NICKNAME text, HOMESTREET text,
  PERSONALEMAIL text, PERSONMOBILE text, HOMEPHONE text, QQ text, MSN text, OTHERIM text, BIRTHDAY text,
  LastEditTime text, WorkZipCode text, PersonalWebPage text, PersonBlog text);
)";

}  // namespace

void UseLocalTables(TDatabase& Database, const std::string& Directory) {
  Database.SetDirectory(Directory);
  Database.SetDatabaseName("LocalTables");
  // Two databases set up this way cannot be connected together, even in different folders, since
  // their names clash in Connect.
  Database.SetAliases({"TVProgram", "ContactGroup", "ContactsList"});
  Database.SetSchema(kSchema);
}

}  // namespace db
