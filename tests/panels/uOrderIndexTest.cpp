/*
 * Checks ExpandOrderIndex, which swaps an order tag for the next number of its range. The state
 * string carries the position from call to call, so results depend on call order. Each case gives
 * a starting state and the texts that successive calls must return.
 */
#include "panels/uOrderIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OrderIndexTest, SuccessiveExpansions) {
  struct Case {
    const char* text;
    const char* state;  // before the first call
    std::vector<std::string> shown;
  } cases[] = {
      {"<#Order_Index(3..1)>", "", {"3", "2", "1", "3"}},
      {"<#order_index(0..2)>", "", {"1", "2", "0", "1", "2"}},
      {"day <#ORDER_INDEX(1..4)>.png", "", {"day 1.png", "day 2.png", "day 3.png", "day 4.png", "day 1.png"}},
      {"<#Order_Index(x..y)>", "9", {"10", "1", "2"}},  // defaults 1..10
      {"<#Order_Index(5..7)>", "-1", {"6", "7", "5"}},  // -1 counts as a
      {"<#Order_Index(5..7)>", "junk", {"5", "6"}},
      {"<#Order_Index(1..2)>,<#Order_Index(1..2)>", "", {"1,<#Order_Index(1..2)>", "2,<#Order_Index(1..2)>"}},
      // At the ends of the int range the step wraps to a.
      {"<#Order_Index(2147483646..2147483647)>", "", {"2147483646", "2147483647", "2147483646"}},
      {"<#Order_Index(-2147483647..-2147483648)>", "", {"-2147483647", "-2147483648", "-2147483647"}},
      {"<#Order_Index(1..10)>", "2147483647", {"1", "2"}},
      {"<#Order_Index(3..1)>", "-2147483648", {"3", "2"}},
  };
  for (const Case& c : cases) {
    std::string state = c.state;
    std::vector<std::string> shown;
    // The calls share one string, and the first already moves past a valid state: "9" in 1..10
    // gives 10, then wraps to 1.
    for (size_t i = 0; i < c.shown.size(); ++i) shown.push_back(ExpandOrderIndex(c.text, state));
    EXPECT_EQ(shown, c.shown) << c.text;
  }
}

TEST(OrderIndexTest, TextWithoutTheTagIsUnchanged) {
  std::string state = "2";
  // A tag name without its range is no tag, so the state must not advance either.
  EXPECT_EQ(ExpandOrderIndex("<#Day> <#Order_Index", state), "<#Day> <#Order_Index");
  EXPECT_EQ(ExpandOrderIndex("", state), "");
  EXPECT_EQ(state, "2");
}

}  // namespace
