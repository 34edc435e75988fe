/*
 * Expands one counter tag per call: finds it, reads its two bounds, steps the counter kept in the
 * caller's State and writes the new number over the tag.
 */
#include "panels/uOrderIndex.h"

#include <cstdint>

#include "panels/uReplaceMacros.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/FReplace.h"

namespace {
const std::string kTagStart = "<#Order_Index(";
const std::string kTagEnd = ")>";
}  // namespace

std::string ExpandOrderIndex(const std::string& Text, std::string& State) {
  const int len = static_cast<int>(Text.size());
  const int start = MbcsPosNoCase(Text, kTagStart, len, static_cast<int>(kTagStart.size()), 1);
  if (start == 0) return Text;
  const int innerStart = start + static_cast<int>(kTagStart.size());
  const int end = MbcsPos(Text, kTagEnd, len, static_cast<int>(kTagEnd.size()), innerStart);
  const std::string inner = end == 0 ? Text.substr(innerStart - 1) : Text.substr(innerStart - 1, end - innerStart);

  const size_t dots = inner.find("..");
  const int a = StrToIntDef(Trim(inner.substr(0, dots)), 1);
  const int b = dots == std::string::npos ? 10 : StrToIntDef(Trim(inner.substr(dots + 2)), 10);
  // An empty or unreadable State counts as 0, so 1..5 starts at 1, while 3..5 gets candidate 1,
  // which is out of range, and shows 3.
  int last = StrToIntDef(State, 0);
  if (last == -1) last = a;

  const bool down = b < a;
  // Wide: the step may leave the int range, which is then out of a..b.
  const int64_t candidate = down ? int64_t(last) - 1 : int64_t(last) + 1;
  // Leaving the range restarts the count at a: 1..3 shows 1, 2, 3, 1 and 3..1 shows 3, 2, 1, 3.
  const bool inRange = down ? (candidate <= a && candidate >= b) : (candidate >= a && candidate <= b);
  const int shown = inRange ? static_cast<int>(candidate) : a;

  State = IntToStr(shown);
  return ReplaceFirst(kTagStart + inner + kTagEnd, Text, State);
}
