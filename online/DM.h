#pragma once
// The data module: the local database connection and the work queries that
// the shell's procedures run on it.
#include "platform/db/Database.h"

class TDataM {
 public:
  TDataM() = default;
  TDataM(const TDataM&) = delete;
  TDataM& operator=(const TDataM&) = delete;

  db::TDatabase DbTV;
  db::TQuery tempQry;
  db::TQuery tempQry1;
};

// The single data module, while it exists (the program block creates it
// before the main window and destroys it after).
extern TDataM* DataM;
