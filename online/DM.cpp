/*
 * Keeps one database connection pointed at the file a statement needs and runs SQL on the shared
 * queries of the data module. ConnectDatabase comes first and RunQuery second, as the purge of old
 * programmes shows. Exceptions end inside these functions, so a caller sees a failure just by its
 * missing effect.
 */
#include "online/DM.h"

#include "platform/db/LocalTables.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "panels/uPanelGlobals.h"

TDataM* DataM = nullptr;

namespace {

bool IsLocalTable(const std::string& name) {
  for (const char* table : {"TVProgram", "ContactGroup", "ContactsList"})
    if (SameText(name, table)) return true;
  return false;
}

}  // namespace

void ConnectDatabase(const std::string& DatabaseName) {
  if (!DataM) return;
  db::TDatabase& database = DataM->DbTV;
  try {
    // Being connected is not enough: the name must also lead to this very database, or the
    // connection is rebuilt.
    if (database.Connected() && db::TDatabase::Find(DatabaseName) == &database) return;
    database.Disconnect();
    if (IsLocalTable(DatabaseName)) {
      db::UseLocalTables(database, g_DataPath);
    } else {
      // Emptied so that no alias or schema of an earlier connection applies to this one.
      database.SetAliases({});
      database.SetSchema("");
      database.SetDirectory(g_DataPath);
      database.SetDatabaseName(DatabaseName);
    }
    database.Connect();
  } catch (const std::exception&) {
  }
}

void RunQuery(db::TQuery& Query, const std::string& SQL, bool Exec, const std::string& DatabaseName,
              const TQueryParams& Params) {
  try {
    Query.DatabaseName = DatabaseName;
    Query.Close();
    Query.SQL = SQL;
    // The queries are shared, so values bound for the previous statement must go before the new
    // ones are set.
    Query.ClearParams();
    for (const auto& [name, value] : Params) Query.ParamByName(name).Value = value;
    if (Exec) Query.ExecSQL();
    else Query.Open();
  } catch (const std::exception&) {
  }
}

namespace {

// The Monday of the week of date (weeks start on Monday).
TDateTime StartOfTheWeek(TDateTime date) {
  // DayOfWeek counts from Sunday as 1: Monday gives (2 + 5) % 7 = 0, Sunday (1 + 5) % 7 = 6.
  const int daysSinceMonday = (DayOfWeek(date) + 5) % 7;
  return static_cast<TDateTime>(Trunc(date) - daysSinceMonday);
}

}  // namespace

void PurgeOldTVProgram() {
  try {
    // On Wednesday the 15th this steps back to Wednesday the 8th, then to Monday the 6th, which
    // itself is kept.
    const std::string D = FormatDateTime("yyyy-mm-dd", StartOfTheWeek(Now() - 7));
    ConnectDatabase("TVProgram");
    if (DataM)
      RunQuery(DataM->tempQry, "delete from TVProgram where StartDate<:D", true, "TVProgram", {{"D", D}});
  } catch (const std::exception&) {
  }
}
