#pragma once
// The deletion log: which records were deleted here and when, one section of
// "ItemMgr.ini" in the data folder per record kind (ID=YYYY-MM-DD HH:MM:SS).
// Every call goes to the file.
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Profile.h"

class ItemManager {
 public:
  // ItemType 1 reminders (section "Remind"), 2 tasks ("ToDo"); the file is
  // DataPath + "ItemMgr.ini", created by the first write.
  ItemManager(int ItemType, const std::string& DataPath);

  // Writes (or replaces) ID = Value; false when the file cannot be written.
  bool AddItem(const std::string& ID, const std::string& Value) const;
  bool ItemExists(const std::string& ID) const;
  // Takes ID out of the log.
  bool RemoveItem(const std::string& ID) const;
  // Every ID with its value, in file order.
  std::vector<std::pair<std::string, std::string>> Items() const;
  // Removes the whole section.
  bool ClearItems() const;

 private:
  win::TIniFile ini_;
  std::string section_;
};

// The program's two logs, created by the main window after the event store.
extern ItemManager* g_RemindItemMgr;
extern ItemManager* g_TodoItemMgr;
