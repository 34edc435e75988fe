// Compile errors with their message and position, run-time errors reaching
// the host, and runaway scripts stopped by Terminate, the step budget and
// the stack limit.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <thread>

#include "platform/script/Script.h"
#include "platform/script/StdLib.h"

namespace {

// Two tests run tables of short scripts and compare the engine's LastError with the expected text,
// line and column; the others put one script under a limit or a stop. Compile and Execute return
// false on failure and fill LastError, while CallFunction throws script::Error to its caller.
// Script variables stay readable after a failed run, which shows how far it got.
struct ErrorCase {
  std::string text, message;
  int line, col;
};

TEST(ErrorsTest, CompileErrorsGiveMessageAndPosition) {
  const ErrorCase cases[] = {
      {"begin\n  x := 1;\nend.", "Undeclared identifier: 'x'", 2, 3},
      {"var i: Integer;\nbegin\n  i := 1\n  i := 2;\nend.", "';' expected but identifier 'i' found", 4, 3},
      {"var s: string;\nbegin s := 'abc; end.", "Unterminated string", 2, 12},
      {"var i: Integer;\nbegin\n  i := 'text';\nend.", "Incompatible types: 'Integer' and 'String'", 3, 8},
      {"var i: Integer; i: string;\nbegin end.", "Identifier redeclared: 'i'", 1, 17},
      {"procedure P(a: Integer); begin end;\nbegin\n  P;\nend.", "Not enough actual parameters", 3, 3},
      {"procedure P(a: Integer); begin end;\nbegin\n  P(1, 2);\nend.", "Too many actual parameters", 3, 8},
      {"begin\n  Break;\nend.", "BREAK or CONTINUE outside of loop", 2, 3},
      {"begin\n  { never closed\nend.", "Unterminated comment", 2, 3},
      {"begin\n  WriteLn(1 ? 2);\nend.", "Illegal character in input file: '?' (#$3F)", 2, 13},
      {"var i: Integer;\nbegin\n  i := 1 +;\nend.", "Expression expected but ';' found", 3, 11},
      {"procedure P(var a: Integer); begin end;\nbegin\n  P(3);\nend.", "Variable required", 3, 5},
      {"begin\n  if 1 then;\nend.", "Incompatible types: 'Boolean' and 'Integer'", 2, 3},
      {"function F: Integer; forward;\nbegin end.", "Unsatisfied forward or external declaration: 'F'", 1, 10},
      {"const C = 1 div 0;\nbegin end.", "Division by zero", 1, 13},
      {"var i: Integer;\nbegin\n  i;\nend.", "Statement expected, but expression of type 'Integer' found", 3, 3},
      {"begin\n  raise;\nend.", "Re-raising an exception only allowed in exception handler", 2, 3},
      {"var a: array[1..3] of Integer;\nbegin\n  a := 5;\nend.", "Incompatible types: 'array[1..3] of Integer' and 'Integer'", 3, 8},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    script::Engine e;
    e.SetOutput([](const std::string&) {});
    ASSERT_FALSE(e.Compile(c.text));
    EXPECT_EQ(e.LastError().Message, c.message);
    EXPECT_EQ(e.LastError().Line, c.line);
    EXPECT_EQ(e.LastError().Col, c.col);
  }
}

TEST(ErrorsTest, DoubleByteTextInCommentsAndStringsIsKeptWhole) {
  // 皚 is B0 7D in GBK: its trail byte reads as '}'.
  script::Engine e;
  // If B0 7D were read byte by byte, the first comment would end inside the character. Length
  // counts bytes: 2 for each character and 1 for the doubled quote, which stands for one, makes 5.
  ASSERT_TRUE(e.Compile("var s: string; n: Integer;\nbegin { 皚 } s := '皚''膤'; (* 皚 *) n := Length(s); end."))
      << e.LastError().Message;
  ASSERT_TRUE(e.Execute());
  EXPECT_EQ(e.GetVariable("s").AsString(), "皚'膤");
  EXPECT_EQ(e.GetVariable("n").AsInteger(), 5);
}

TEST(ErrorsTest, RunTimeErrorsReachTheHostWithClassAndPosition) {
  // Here message holds the class and the text joined by ": ". The position is the start of the
  // failing statement, so 10 div i is reported at column 3, where the assignment begins.
  const ErrorCase cases[] = {
      {"var i: Integer;\nbegin\n  i := 0;\n  i := 10 div i;\nend.", "EDivByZero: Division by zero", 4, 3},
      {"var a: array[1..3] of Integer;\n  i: Integer;\nbegin\n  i := 4;\n  a[i] := 1;\nend.",
       "ERangeError: Range check error", 5, 3},
      {"var s: string;\nbegin\n  s := 'ab';\n  s[3] := 'c';\nend.", "ERangeError: Range check error", 4, 3},
      {"var v: Variant; i: Integer;\nbegin\n  v := 'abc';\n  i := v;\nend.",
       "EVariantError: Could not convert variant of type (String) into type (Int64)", 4, 3},
      {"begin\n  raise Exception.Create('boom');\nend.", "Exception: boom", 2, 3},
      {"var L: TStringList;\nbegin\n  L := TStringList.Create;\n  L.Free;\n  L.Add('x');\nend.",
       "EAccessViolation: Access violation: the object is nil or freed", 5, 3},
      {"var L: TStringList;\nbegin\n  L := TStringList.Create;\n  WriteLn(L[5]);\nend.",
       "EStringListError: List index out of bounds (5)", 4, 3},
      {"var x: Double;\nbegin\n  x := 0;\n  x := 1 / x;\nend.", "EZeroDivide: Floating point division by zero", 4, 3},
  };
  script::RegisterStandardLibrary();
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    script::Engine e;
    e.SetOutput([](const std::string&) {});
    ASSERT_TRUE(e.Compile(c.text)) << e.LastError().Message;
    ASSERT_FALSE(e.Execute());
    EXPECT_EQ(e.LastError().ClassName + ": " + e.LastError().Message, c.message);
    EXPECT_EQ(e.LastError().Line, c.line);
    EXPECT_EQ(e.LastError().Col, c.col);
  }
}

TEST(ErrorsTest, AnErrorInACalledFunctionIsThrownToTheHost) {
  script::Engine e;
  ASSERT_TRUE(e.Compile("function F(n: Integer): Integer;\nbegin\n  Result := 100 div n;\nend;\nbegin end."));
  // The main block is empty; the function is called on its own once the script has run.
  ASSERT_TRUE(e.Execute());
  script::Value args[] = {script::Value(0)};
  try {
    // Script names ignore case, so "f" finds F.
    e.CallFunction("f", args);
    FAIL() << "no error";
  } catch (const script::Error& err) {
    EXPECT_EQ(err.Message, "Division by zero");
    EXPECT_EQ(err.Line, 3);
  }
  // The same engine can be called again after an error: 100 div 4 is 25.
  args[0] = script::Value(4);
  EXPECT_EQ(e.CallFunction("F", args).AsInteger(), 25);
}

// The try stands inside the loop and its empty except swallows every script exception, so a stop
// that the script could catch would not end it.
const char* kEndless =
    "var n: Integer;\nbegin\n  n := 0;\n  while True do\n  try\n    Inc(n);\n  except\n  end;\nend.";

TEST(ErrorsTest, TheStepBudgetStopsAnEndlessLoopThatCatchesEverything) {
  script::Engine e;
  e.SetStepBudget(10000);
  ASSERT_TRUE(e.Compile(kEndless));
  EXPECT_FALSE(e.Execute());
  EXPECT_EQ(e.LastError().Message, "Step budget exhausted");
  const int64_t n = e.GetVariable("n").AsInteger();
  // The bounds hold the cost to about one step a round: 10000 steps must allow at least 9000
  // increments, and no more than 10000.
  EXPECT_GE(n, 9000);
  EXPECT_LE(n, 10000);
}

TEST(ErrorsTest, TerminateFromAnotherThreadStopsTheRun) {
  std::atomic<bool> started{false};
  auto lib = std::make_shared<script::Library>();
  lib->AddFunction("procedure Started", [&](script::Call&) { started = true; });
  script::Engine e;
  e.AddLibrary(lib);
  // The 7 characters of "n := 0;" give way to a call of the host procedure, made once before the
  // loop.
  ASSERT_TRUE(e.Compile(std::string(kEndless).replace(std::string(kEndless).find("n := 0;"), 7, "Started;")));
  // Waiting for the flag makes sure that Terminate meets a running script and does not come before
  // Execute.
  std::thread stopper([&] {
    while (!started) std::this_thread::yield();
    e.Terminate();
  });
  EXPECT_FALSE(e.Execute());
  // The thread uses the engine and the flag, so it has to end before they go out of scope.
  stopper.join();
  EXPECT_EQ(e.LastError().Message, "Script terminated");
  // The engine runs again afterwards.
  ASSERT_TRUE(e.Compile("var n: Integer; begin n := 7; end."));
  EXPECT_TRUE(e.Execute());
  EXPECT_EQ(e.GetVariable("n").AsInteger(), 7);
}

TEST(ErrorsTest, RunawayRecursionIsAnErrorNotACrash) {
  script::Engine e;
  ASSERT_TRUE(e.Compile(
      "var depth: Integer;\nprocedure R;\nbegin\n  Inc(depth);\n  R;\nend;\nbegin\n  R;\nend."));
  EXPECT_FALSE(e.Execute());
  EXPECT_EQ(e.LastError().ClassName, "EStackOverflow");
  // A depth above 50 shows that ordinary recursion has room before the limit stops it.
  EXPECT_GT(e.GetVariable("depth").AsInteger(), 50);
}

TEST(ErrorsTest, RunawayRecursionOnAThreadWithASmallStackIsAnError) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The thread gets 512 KiB while the script is allowed 64 MiB, 128 times as much, so the limit
  // alone would come too late and the engine has to heed the real stack.
  pthread_attr_setstacksize(&attr, 512 * 1024);
  std::string cls;
  pthread_t thread;
  // The lambda captures nothing, so that it converts to the plain function pointer pthread_create
  // takes; the result goes out through the void pointer.
  auto body = [](void* out) -> void* {
    script::Engine e;
    e.SetStackLimit(64 << 20);  // more than the thread has
    // The class name is written only if the script compiles and then fails; in any other case cls
    // stays empty and the check after the join fails.
    if (e.Compile("procedure R; begin R; end;\nbegin R; end.") && !e.Execute())
      *static_cast<std::string*>(out) = e.LastError().ClassName;
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &cls), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(cls, "EStackOverflow");
}

TEST(ErrorsTest, AStackOverflowCanBeCaughtByTheScript) {
  script::Engine e;
  // Unlike the step budget and Terminate, a stack overflow is an exception the script can handle,
  // after which Execute succeeds.
  ASSERT_TRUE(e.Compile("var ok: Boolean;\nprocedure R; begin R; end;\n"
                        "begin\n  try R; except on E: EStackOverflow do ok := True; end;\nend."));
  EXPECT_TRUE(e.Execute()) << e.LastError().Message;
  EXPECT_TRUE(e.GetVariable("ok").AsBoolean());
}

TEST(ErrorsTest, DeeplyNestedTextIsACompileErrorNotACrash) {
  script::Engine e;
  // The brackets are balanced and the text is otherwise valid, so depth is the only ground for
  // refusing it.
  std::string text = "var i: Integer; begin i := " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; end.";
  EXPECT_FALSE(e.Compile(text));
  EXPECT_EQ(e.LastError().Message, "Nesting too deep");
}

}  // namespace
