// The standard library's pieces that reach the outside: INI files, string
// list files, timers on the event loop, the clock and ShowMessage.
#include <gtest/gtest.h>

#include <thread>

#include "platform/rtl/DateTime.h"
#include "platform/script/Script.h"
#include "platform/script/StdLib.h"
#include "tests/TestSupport.h"

namespace {

// Runs small scripts against the standard library and checks what they print together with what
// they leave behind in files, variables and hooks. RunScript returns the captured output; a
// compile error takes its place, while a run error is appended to what was already printed, so one
// string comparison covers success and failure. Tests that look at script variables call Compile
// and Execute themselves. The clock and the message hook are set outside the engine, so the tests
// that install them also remove them.
std::string RunScript(script::Engine& e, const std::string& text) {
  std::string out;
  e.SetOutput([&](const std::string& s) { out += s; });
  if (!e.Compile(text)) return "compile error " + e.LastError().Position() + ": " + e.LastError().Message;
  if (!e.Execute()) return out + "run error " + e.LastError().Position() + ": " + e.LastError().Message;
  return out;
}

// GoogleTest builds a new fixture for each test, so script variables and files do not carry over
// between tests.
class StdLibTest : public testing::Test {
 protected:
  void SetUp() override { script::RegisterStandardLibrary(); }
  TempDir dir;
  script::Engine e;
};

TEST_F(StdLibTest, IniFilesReadAndWriteThroughTheProfileLayer) {
  e.AddVariable("Path", "String", dir / "w.ini");
  // The -1 is ReadInteger's default, returned because Name holds text that is no number. Reading
  // 'city' and 'name' back shows that lookups ignore case.
  EXPECT_EQ(RunScript(e, R"(
var Ini: TIniFile; L: TStringList;
begin
  Ini := TIniFile.Create(Path);
  L := TStringList.Create;
  try
    WriteLn(Ini.ReadString('City', 'Name', 'none'), ' ', Ini.SectionExists('City'));
    Ini.WriteString('City', 'Name', '北京');
    Ini.WriteInteger('City', 'Code', 54511);
    Ini.WriteBool('City', 'Main', True);
    Ini.WriteFloat('Day0', 'Temp', 21.5);
    WriteLn(Ini.ReadString('city', 'name', ''), ' ', Ini.ReadInteger('City', 'Code', 0), ' ',
      Ini.ReadBool('City', 'Main', False), ' ', Ini.ReadFloat('Day0', 'Temp', 0):0:1, ' ',
      Ini.ReadInteger('City', 'Name', -1));
    Ini.ReadSection('City', L);
    WriteLn(L.CommaText);
    Ini.ReadSectionValues('City', L);
    WriteLn(L.Values['Code'], ' ', L.Count);
    Ini.DeleteKey('City', 'Main');
    WriteLn(Ini.ValueExists('City', 'Main'), ' ', Ini.ValueExists('City', 'Code'));
    Ini.EraseSection('Day0');
    WriteLn(Ini.SectionExists('Day0'), ' ', Ini.FileName = Path);
  finally
    L.Free;
    Ini.Free;
  end;
end.)"),
            "none FALSE\n北京 54511 TRUE 21.5 -1\nName,Code,Main\n54511 3\nFALSE TRUE\nFALSE TRUE\n");
  // The raw bytes pin the CRLF line end. Code is still there because the script deletes only Main
  // and Day0.
  EXPECT_NE(ReadBytes(dir / "w.ini").find("Code=54511\r\n"), std::string::npos);
}

TEST_F(StdLibTest, StringListsLoadAndSaveFiles) {
  e.AddVariable("Path", "String", dir / "list.txt");
  EXPECT_EQ(RunScript(e, R"(
var L: TStringList;
begin
  L := TStringList.Create;
  L.Add('first');
  L.Add('第二');
  L.SaveToFile(Path);
  L.Clear;
  L.LoadFromFile(Path);
  WriteLn(L.Count, ' ', L[1]);
  try
    L.LoadFromFile(Path + '.missing');
  except
    on E: Exception do WriteLn('missing: ', E.ClassName);
  end;
  L.Free;
end.)"),
            "2 第二\nmissing: EOSError\n");
  EXPECT_EQ(ReadBytes(dir / "list.txt"), "first\r\n第二\r\n");
}

TEST_F(StdLibTest, TimersCallTheirScriptProcedureFromTheEventLoop) {
  ASSERT_TRUE(e.Compile(R"(
var T: TTimer; Ticks: Integer; SenderOk, HasHandler: Boolean;
procedure Tick(Sender: TObject);
begin
  Inc(Ticks);
  SenderOk := Sender = T;
  if Ticks = 3 then T.Enabled := False;
end;
begin
  T := TTimer.Create(nil);
  T.Interval := 5;
  T.OnTimer := Tick;
  HasHandler := Assigned(T.OnTimer);
end.)"));
  ASSERT_TRUE(e.Execute()) << e.LastError().Message;
  // The script's main block has already ended; its ticks come only while events are processed
  // here.
  ASSERT_TRUE(ProcessEventsUntil([&] { return e.GetVariable("Ticks").AsInteger() >= 3; }, 3000));
  // The condition never holds, so events run for the full 40, room for several more ticks at an
  // interval of 5 had the handler not disabled the timer.
  ProcessEventsUntil([] { return false; }, 40);
  EXPECT_EQ(e.GetVariable("Ticks").AsInteger(), 3);
  EXPECT_TRUE(e.GetVariable("SenderOk").AsBoolean());
  EXPECT_TRUE(e.GetVariable("HasHandler").AsBoolean());
}

TEST_F(StdLibTest, NowReadsTheRuntimeClock) {
  // This date is a Monday, and DayOfWeek counts from Sunday as 1, hence the 2 in the expected
  // output.
  TFakeClock clock(EncodeDate(2026, 5, 4) + EncodeTime(8, 30, 0, 0));
  InstallClock(&clock);
  EXPECT_EQ(RunScript(e, "begin WriteLn(FormatDateTime('yyyy-mm-dd hh:nn', Now), ' ', DayOfWeek(Date), ' ', "
                         "FormatDateTime('hh:nn', Time)); end."),
            "2026-05-04 08:30 2 08:30\n");
  // The clock is a local, so it must be uninstalled before it goes out of scope.
  InstallClock(nullptr);
}

TEST_F(StdLibTest, RandomNumbersStayInRangeAndRepeatWithoutRandomize) {
  const char* text = R"(
var i, r: Integer; x: Double; inRange: Boolean; seq: string;
begin
  inRange := True;
  for i := 1 to 1000 do
  begin
    r := Random(6);
    x := Random;
    inRange := inRange and (r >= 0) and (r < 6) and (x >= 0) and (x < 1);
    if i <= 5 then seq := seq + IntToStr(r);
  end;
end.)";
  script::Engine other;
  ASSERT_TRUE(e.Compile(text) && e.Execute() && other.Compile(text) && other.Execute());
  EXPECT_TRUE(e.GetVariable("inRange").AsBoolean());
  EXPECT_EQ(e.GetVariable("seq").AsString(), other.GetVariable("seq").AsString());
  // The 16 is the length of "inRange := True;", so Randomize goes in before the first draw.
  ASSERT_TRUE(other.Compile(std::string(text).replace(std::string(text).find("inRange := True;"), 16,
                                                       "Randomize; inRange := True;")));
  ASSERT_TRUE(other.Execute());
  // After Randomize only the range is checked, as a new seed may repeat the five digits by chance.
  EXPECT_TRUE(other.GetVariable("inRange").AsBoolean());
}

TEST_F(StdLibTest, ShowMessageGoesToTheHookOnTheGuiThreadOnly) {
  std::vector<std::string> shown;
  script::SetShowMessageHook([&](const std::string& s) { shown.push_back(s); });
  EXPECT_EQ(RunScript(e, "begin ShowMessage('hello'); end."), "");
  std::thread worker([] {
    script::Engine other;
    other.Compile("begin ShowMessage('from a worker'); end.");
    other.Execute();
  });
  // Joining first means the worker is finished before the hook is removed and shown is read.
  worker.join();
  // The hook holds a reference to the local shown, so it must not outlive this test.
  script::SetShowMessageHook(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"hello"});
}

}  // namespace
