// The memory cap on what a script holds in all, what it counts, and the
// stopped state a stopped run leaves the engine in.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>

#include "platform/script/Script.h"
#include "platform/script/StdLib.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The bytes the process has allocated now, counted by the allocator.
size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer replaces malloc, so the C library's own statistics would miss its blocks.
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  // The allocator may map large blocks separately and count them in hblkhd, so texts of 1 MB could
  // be missed without the second term.
  return info.uordblks + info.hblkhd;
#endif
}

constexpr size_t kMiB = size_t{1} << 20;

// A library whose Probe records the most the process held above Base.
struct TProbe {
  // Base is taken when the probe is created, so a probe made before its engine measures the engine
  // too. Library's handler captures this, so the probe must also outlive that engine.
  size_t Base = AllocatedBytes(), Peak = 0;
  std::shared_ptr<script::Library> Library() {
    auto lib = std::make_shared<script::Library>();
    // The peak is sampled when the script calls Probe, so each growing body calls it every round.
    lib->AddFunction("procedure Probe", [this](script::Call&) { Peak = std::max(Peak, AllocatedBytes() - Base); });
    return lib;
  }
};

// The bodies grow memory through list items, array elements, lists no variable refers to any more,
// joined strings, parameters of a deep recursion and record fields, so a kind of storage left
// uncounted would show up as a run that is not stopped.
TEST(LimitsTest, LoopsThatKeepAddingTextsStopAtTheCapAndCannotCatchIt) {
  // Each round adds a text of 1 MB; without the cap they run to the end.
  const std::string grow[] = {
      "L := TStringList.Create; for i := 1 to 4000 do begin L.Add(t); Probe; end;",
      "for i := 0 to 3999 do begin SetLength(a, i + 1); a[i] := t; Probe; end;",
      "for i := 1 to 4000 do begin L := TStringList.Create; L.Text := t; Probe; end;",
      "for i := 1 to 4000 do begin s := s + t; Probe; end;",
      "for i := 1 to 4000 do begin s := Copy(s, 1, Length(s)) + t; Probe; end;",
      "Grow(t, 4000);",
      "for i := 0 to 3999 do begin SetLength(r, i + 1); r[i].Name := t; Probe; end;",
  };
  // 16 MiB is 16777216 bytes, room for sixteen texts of 1000000 bytes but not seventeen, while the
  // bodies ask for about 4000.
  constexpr size_t kCap = 16 * kMiB;
  script::RegisterStandardLibrary();
  for (const std::string& body : grow) {
    SCOPED_TRACE(body);
    TProbe probe;
    script::Engine e;
    e.SetMemoryCap(kCap);
    e.AddLibrary(probe.Library());
    int stops = 0;
    e.SetOnStop([&](const script::Error&) { ++stops; });
    ASSERT_TRUE(
        e.Compile("type TRec = record Name: string; N: Integer; end;\n"
                  "var L: TStringList; a: array of string; r: array of TRec; s, t: string; i: Integer;\n"
                  "  caught: Boolean;\n"
                  "procedure Grow(x: string; n: Integer); begin Probe; if n > 0 then Grow(x + 'y', n - 1); end;\n"
                  "begin\n  SetLength(t, 1000000);\n  try\n    " +
                  body + "\n  except\n    caught := True;\n  end;\nend."))
        << e.LastError().Message;
    EXPECT_FALSE(e.Execute());
    EXPECT_EQ(e.LastError().ClassName, "EOutOfMemory");
    // The script wraps the loop in a bare except that would set caught. It stays False because the
    // stop passes through the script's handlers.
    EXPECT_FALSE(e.GetVariable("caught").AsBoolean());
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(e.Stopped());
    // Well before twice the cap, and past half of it.
    EXPECT_LT(probe.Peak, 2 * kCap);
    EXPECT_GT(probe.Peak, kCap / 2);
  }
}

TEST(LimitsTest, TheCapIsAnEngineSettingAndCountsWhatEarlierRunsLeft) {
  script::RegisterStandardLibrary();
  script::Engine e;
  e.SetMemoryCap(8 * kMiB);
  ASSERT_TRUE(
      e.Compile("var L: TStringList;\nprocedure Add(n: Integer); var i: Integer; s: string;\n"
                "begin SetLength(s, 1000000); for i := 1 to n do L.Add(s); end;\n"
                "begin L := TStringList.Create; end."));
  ASSERT_TRUE(e.Execute());
  script::Value five[] = {script::Value(5)};
  // The list is a global, so its five texts, about 5000000 bytes, remain after the call and count
  // against the 8388608 allowed in the next one.
  EXPECT_NO_THROW(e.CallFunction("Add", five));
  try {
    e.CallFunction("Add", five);  // ten texts of 1 MB do not fit in 8
    FAIL() << "not stopped";
  } catch (const script::Terminated& stop) {
    EXPECT_EQ(stop.ClassName, "EOutOfMemory");
  }
  // The engine stays stopped until it compiles again.
  EXPECT_THROW(e.CallFunction("Add", five), script::Terminated);
  EXPECT_FALSE(e.Execute());
  // Compiling again clears the stopped state, and the same engine can run once more.
  ASSERT_TRUE(e.Compile("var n: Integer; begin n := 1; end."));
  EXPECT_FALSE(e.Stopped());
  EXPECT_TRUE(e.Execute());
}

TEST(LimitsTest, WhatTheScriptHoldsCountsTextsArraysRecordsAndObjects) {
  struct Case {
    const char* text;
    size_t bytes;
  } cases[] = {
      {"var s: string; begin SetLength(s, 1000000); end.", 1000000},
      {"var a: array of string; i: Integer;\nbegin SetLength(a, 10);\n"
       "for i := 0 to 9 do SetLength(a[i], 100000); end.",
       1000000},
      // One array held by two variables counts once.
      {"var a, b: array of string; i: Integer;\nbegin SetLength(a, 10);\n"
       "for i := 0 to 9 do SetLength(a[i], 100000); b := a; end.",
       1000000},
      {"type TR = record S: string; end;\nvar r: array[1..10] of TR; i: Integer;\n"
       "begin for i := 1 to 10 do SetLength(r[i].S, 100000); end.",
       1000000},
      {"var L: TStringList;\nprocedure Fill; var s: string; i: Integer;\n"
       "begin SetLength(s, 100000); for i := 1 to 10 do L.Add(s); end;\nbegin L := TStringList.Create; Fill; end.",
       1000000},
      // A freed list holds nothing.
      {"var L: TStringList;\nprocedure Fill; var s: string; i: Integer;\n"
       "begin SetLength(s, 100000); for i := 1 to 10 do L.Add(s); end;\nbegin L := TStringList.Create; Fill; L.Free; "
       "end.",
       0},
  };
  script::RegisterStandardLibrary();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    script::Engine e;
    ASSERT_TRUE(e.Compile(c.text)) << e.LastError().Message;
    // Measured after compiling, so the difference covers what the run itself left behind.
    const size_t before = e.HeldMemory();
    ASSERT_TRUE(e.Execute()) << e.LastError().Message;
    EXPECT_GE(e.HeldMemory() - before, c.bytes);
    // The 8192 bytes leave room for headers and list bookkeeping. Counting the shared array twice
    // would give about 2000000 and fail here; for the freed list, this is the check that matters,
    // as its lower bound is 0.
    EXPECT_LT(e.HeldMemory() - before, c.bytes + 8192);
  }
}

TEST(LimitsTest, LargeStaticDataIsRefusedWhenTheScriptCompiles) {
  // The size is summed over fields and variables: the record has two arrays of 1000000 elements,
  // and the last text has four of 400000, or 1600000 together.
  const char* texts[] = {
      "var a: array[0..9999999] of Integer; begin end.",
      "type R = record A, B: array[0..999999] of Integer; end; var r: R; begin end.",
      "var a, b, c, d: array[0..399999] of Integer; begin end.",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    script::Engine e;
    EXPECT_FALSE(e.Compile(text));
    EXPECT_EQ(e.LastError().Message, "Data type too large");
  }
  // A local static array counts at every call: a recursion holding them stops.
  script::Engine e;
  // The array of 100000 elements is small enough to compile. No cap is set on this engine, so its
  // default limit has to end the recursion.
  ASSERT_TRUE(
      e.Compile("var n: Integer;\nprocedure R; var a: array[0..99999] of Integer; begin Inc(n); R; end;\n"
                "begin R; end."));
  EXPECT_FALSE(e.Execute());
  EXPECT_EQ(e.LastError().ClassName, "EOutOfMemory");
}

TEST(LimitsTest, AStoppedRunTellsOnStopOnceAndItsEventsDoNothing) {
  auto lib = std::make_shared<script::Library>();
  script::Event saved;
  lib->AddFunction("procedure Keep(P: TNotifyEvent)", [&](script::Call& c) { saved = c.Args[0].AsEvent(); });
  script::Engine e;
  e.AddLibrary(lib);
  // Spin loops forever and swallows exceptions on every round, so the budget is what ends it, and
  // the stop must get past its except.
  e.SetStepBudget(1000);
  std::vector<std::string> stops;
  e.SetOnStop([&](const script::Error& reason) { stops.push_back(reason.Message); });
  ASSERT_TRUE(
      e.Compile("var n: Integer;\nprocedure Spin; begin while True do try Inc(n) except end; end;\n"
                "procedure Count(Sender: TObject); begin Inc(n); end;\nbegin Keep(Count); end."));
  ASSERT_TRUE(e.Execute());
  ASSERT_TRUE(saved);
  script::Value sender[] = {script::Value()};
  saved(sender);
  // After a normal run the saved event still works: one call raises n from 0 to 1.
  EXPECT_EQ(e.GetVariable("n").AsInteger(), 1);
  EXPECT_THROW(e.CallFunction("Spin"), script::Terminated);
  EXPECT_EQ(stops, std::vector<std::string>{"Step budget exhausted"});
  // How far Spin got depends on where the budget ran out, so the value is read here and compared
  // later instead of being written as a number.
  const int64_t n = e.GetVariable("n").AsInteger();
  // Once the engine is stopped the event tests false and calling it does nothing, while
  // CallFunction on the same procedure throws.
  EXPECT_FALSE(saved);
  saved(sender);
  EXPECT_THROW(e.CallFunction("Count", sender), script::Terminated);
  EXPECT_EQ(e.GetVariable("n").AsInteger(), n);
  // The refused calls after the stop do not report it again.
  EXPECT_EQ(stops.size(), 1u);
}

}  // namespace
