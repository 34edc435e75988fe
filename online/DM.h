#pragma once
// The data module: the local database connection, its shared queries, and
// the procedures that connect it and run statements on it. The tables live
// in the data folder, all in one file reached by the names TVProgram,
// ContactGroup and ContactsList (platform/db/LocalTables.h).
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Database.h"

class TDataM {
 public:
  TDataM() = default;
  TDataM(const TDataM&) = delete;
  TDataM& operator=(const TDataM&) = delete;

  db::TDatabase DbTV;
  // Work queries of the TV guide (tempQry, qryTV) and of the address book
  // (tempQry1, qryContactGroup, qryContactsList).
  db::TQuery tempQry;
  db::TQuery qryTV;
  db::TQuery tempQry1;
  db::TQuery qryContactGroup;
  db::TQuery qryContactsList;
};

// The single data module, while it exists (the program block creates it
// before the main window and destroys it after).
extern TDataM* DataM;

// Named values for a statement's parameters (names without the colon).
using TQueryParams = std::vector<std::pair<std::string, db::TValue>>;

// Connects DataM's DbTV to database DatabaseName in g_DataPath, unless it
// answers to that name already; the names of the local tables reach their
// one file. Errors are ignored.
void ConnectDatabase(const std::string& DatabaseName);
// Runs SQL on Query in database DatabaseName: executes it (Exec) or opens its
// result set. The text runs as given: outside values go in Params, bound to
// its ":name" parameters. Errors are ignored.
void RunQuery(db::TQuery& Query, const std::string& SQL, bool Exec, const std::string& DatabaseName,
              const TQueryParams& Params = {});
// Deletes the TV programmes dated before the Monday of last week.
void PurgeOldTVProgram();
