/*
 * Checks that the integer and string holders start empty, keep what they are given, and can be
 * attached to string list lines and told apart again by dynamic_cast.
 */
#include "wkUnits/wkClasses.h"

#include <gtest/gtest.h>

TEST(wkClassesTest, ValuesStartEmptyAndCarryWhatIsAssigned) {
  TIntObject i;
  TStringObject s;
  EXPECT_EQ(i.Value, 0);
  EXPECT_EQ(s.Value, "");
  i.Value = -2147483647 - 1;
  s.Value = "中文";
  EXPECT_EQ(i.Value, -2147483647 - 1);
  EXPECT_EQ(s.Value, "中文");
}

TEST(wkClassesTest, RideOnListLinesAndAreFreedByAnOwningList) {
  TStringList list;
  // Leaves freeing a and b to the list: Delete takes the first, the list's own destruction the
  // second.
  list.OwnsObjects = true;
  auto* a = new TIntObject;
  a->Value = 42;
  auto* b = new TStringObject;
  b->Value = "Blue";
  list.AddObject("first", a);
  list.AddObject("second", b);
  auto* gotInt = dynamic_cast<TIntObject*>(list.Objects(0));
  auto* gotStr = dynamic_cast<TStringObject*>(list.Objects(1));
  ASSERT_NE(gotInt, nullptr);
  ASSERT_NE(gotStr, nullptr);
  EXPECT_EQ(gotInt->Value, 42);
  EXPECT_EQ(gotStr->Value, "Blue");
  EXPECT_EQ(dynamic_cast<TStringObject*>(list.Objects(0)), nullptr);
  list.Delete(0);  // the sanitizer reports a leak or double free if ownership is wrong
  EXPECT_EQ(list.Count(), 1);
}
