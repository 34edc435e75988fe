#pragma once
// The program's local tables, all in one database file of a folder,
// "LocalTables.db": the TV guide (TVProgram) and the account's address book
// (ContactGroup, ContactsList). Statements name the database of a table by
// the table's name; the three names reach the one connection, so that a
// statement can join tables of different names.
//
// The schema is created at every connection where it is missing. A TV
// programme is one row per channel, day and start time: a row inserted
// again for them is left out without an error, so a second download of the
// same day adds no rows.
#include <string>

#include "platform/db/Database.h"

namespace db {

// Sets the unconnected database up as the local tables in directory.
void UseLocalTables(TDatabase& Database, const std::string& Directory);

}  // namespace db
