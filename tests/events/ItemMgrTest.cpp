// The deletion log: one section of ItemMgr.ini per record kind.
#include "events/ItemMgr.h"

#include <gtest/gtest.h>

#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"
#include "tests/TestSupport.h"

namespace {

TEST(ItemManagerTest, LogsEachKindInItsOwnSection) {
  TempDir dir;
  const std::string file = dir / "ItemMgr.ini";
  ItemManager reminds(1, dir.Path()), tasks(2, dir.Path());
  EXPECT_FALSE(reminds.ItemExists("12"));
  EXPECT_FALSE(FileExists(file));  // asking creates no file

  EXPECT_TRUE(reminds.AddItem("12", "2024-05-20 14:03:07"));
  EXPECT_TRUE(reminds.AddItem("12", "2024-05-21 08:00:00"));  // replaces the time
  EXPECT_TRUE(tasks.AddItem("3", "2024-05-20 14:03:07"));
  EXPECT_TRUE(reminds.ItemExists("12"));
  EXPECT_FALSE(reminds.ItemExists("3"));
  EXPECT_TRUE(tasks.ItemExists("3"));
  // The second add for 12 leaves one line with the later time. A blank line parts the sections,
  // and none follows the last.
  EXPECT_EQ(ReadBytes(file), "[Remind]\r\n12=2024-05-21 08:00:00\r\n\r\n[ToDo]\r\n3=2024-05-20 14:03:07\r\n");
  EXPECT_TRUE(reminds.AddItem("9", ""));
  using TItems = std::vector<std::pair<std::string, std::string>>;
  // An empty time still makes an entry, so having a key is what counts.
  EXPECT_EQ(reminds.Items(), (TItems{{"12", "2024-05-21 08:00:00"}, {"9", ""}}));
  EXPECT_EQ(tasks.Items(), (TItems{{"3", "2024-05-20 14:03:07"}}));

  EXPECT_TRUE(reminds.ClearItems());
  EXPECT_FALSE(reminds.ItemExists("12"));
  EXPECT_TRUE(reminds.Items().empty());
  // Clearing takes the section's header away with its keys.
  EXPECT_EQ(win::GetPrivateProfileSectionNames(file), (std::vector<std::string>{"ToDo"}));
  EXPECT_TRUE(tasks.ItemExists("3"));
}

}  // namespace
