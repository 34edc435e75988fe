/*
 * Passes each call on to one section of the ini file and keeps no copy, so the section is chosen
 * once, when the object is made.
 */
#include "events/ItemMgr.h"

ItemManager* g_RemindItemMgr = nullptr;
ItemManager* g_TodoItemMgr = nullptr;

// DataPath must end with its path separator, as the file name is appended directly.
ItemManager::ItemManager(int ItemType, const std::string& DataPath)
    : ini_(DataPath + "ItemMgr.ini"), section_(ItemType == 2 ? "ToDo" : "Remind") {}

bool ItemManager::AddItem(const std::string& ID, const std::string& Value) const {
  return ini_.WriteString(section_, ID, Value);
}

bool ItemManager::RemoveItem(const std::string& ID) const { return ini_.DeleteKey(section_, ID); }

bool ItemManager::ItemExists(const std::string& ID) const { return ini_.ValueExists(section_, ID); }

std::vector<std::pair<std::string, std::string>> ItemManager::Items() const {
  return win::GetPrivateProfileSection(section_, ini_.FileName);
}

bool ItemManager::ClearItems() const { return ini_.EraseSection(section_); }
