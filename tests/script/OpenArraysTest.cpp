// Open-array parameters: what they accept and how they count.
#include <gtest/gtest.h>

#include "platform/script/Script.h"
#include "platform/script/StdLib.h"

namespace {

// Runs one small script per array declaration, in which P records Length and High of its open
// array and overwrites the items, then reads the script's globals back through the engine to check
// the counts and the writes.
TEST(OpenArraysTest, AVarOpenArrayTakesStaticAndDynamicArraysAndWritesReachThem) {
  struct Case {
    const char* decl;
    // Runs before the call; only the dynamic array needs it, to get its five items.
    const char* init;
    const char* sum;  // the items after the call, joined
  } cases[] = {
      {"a: array[0..4] of Integer;", "", "1,2,3,4,5"},
      {"a: array[1..5] of Integer;", "", "1,2,3,4,5"},
      {"a: array[-2..2] of Integer;", "", "1,2,3,4,5"},
      {"a: array of Integer;", "SetLength(a, 5);", "1,2,3,4,5"},
  };
  script::RegisterStandardLibrary();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decl);
    script::Engine e;
    ASSERT_TRUE(
        e.Compile(std::string("var ") + c.decl + " s: string; n, h, i: Integer;\n" +
                  "procedure P(var A: array of Integer; var Count, Top: Integer);\n"
                  "var i: Integer;\nbegin\n  Count := Length(A);\n  Top := High(A);\n"
                  "  for i := Low(A) to High(A) do A[i] := i + 1;\nend;\n"
                  "begin\n  " +
                  c.init +
                  "\n  P(a, n, h);\n"
                  "  for i := Low(a) to High(a) do begin if s <> '' then s := s + ','; s := s + IntToStr(a[i]); end;\n"
                  "end."))
        << e.LastError().Message;
    ASSERT_TRUE(e.Execute()) << e.LastError().Message;
    // The main block builds s from a itself, so it matches only if P wrote to the caller's array.
    EXPECT_EQ(e.GetVariable("s").AsString(), c.sum);
    EXPECT_EQ(e.GetVariable("n").AsInteger(), 5);
    // Inside P the index starts at 0 whatever the declared bounds: for array[-2..2], A[0] := 1
    // lands in a[-2] and High is 4.
    EXPECT_EQ(e.GetVariable("h").AsInteger(), 4);
  }
  // Items of another type are still refused.
  script::Engine e;
  EXPECT_FALSE(
      e.Compile("var a: array[0..4] of string;\nprocedure P(var A: array of Integer); begin end;\n"
                "begin P(a); end."));
  EXPECT_EQ(e.LastError().Message, "Types of actual and formal var parameters must be identical");
}

}  // namespace
