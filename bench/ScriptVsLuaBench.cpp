// The same four workloads in the script engine and in Lua 5.4: an integer
// loop, string building, function calls and string list work. After the runs
// the ratio of the script's time to Lua's is printed for each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/script/Script.h"
#include "platform/script/StdLib.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Each workload returns a value built from its work, and kLua must mirror the steps so that both
// sides do the same job. StringBuild, for example, makes 292 characters a round (9 one-digit, 90
// two-digit and 1 three-digit number, each with a comma), so it returns 292000.
const char* kPascal = R"(
function IntLoop: Int64;
var i: Integer; s: Int64;
begin
  s := 0;
  for i := 1 to 1000000 do s := s + (i * i) mod 7;
  Result := s;
end;

function StringBuild: Integer;
var round, j: Integer; s: string;
begin
  Result := 0;
  for round := 1 to 1000 do
  begin
    s := '';
    for j := 1 to 100 do s := s + IntToStr(j) + ',';
    Result := Result + Length(s);
  end;
end;

function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;

function Calls: Integer;
begin
  Result := Fib(25);
end;

function ListWork: Integer;
var L: TStringList; i, n: Integer;
begin
  L := TStringList.Create;
  try
    for i := 1 to 20000 do L.Add('item' + IntToStr(i));
    n := 0;
    for i := 0 to L.Count - 1 do
      if Pos('7', L[i]) > 0 then Inc(n);
    for i := 1 to 100 do n := n + L.IndexOf('item' + IntToStr(i * 150));
    Result := n;
  finally
    L.Free;
  end;
end;

begin
end.
)";

// Fib can be local because Calls captures it; the four workloads must stay global for CallLua to
// find them by name. Lua tables count from 1 here, so ListWork stores k - 1 to match the
// zero-based IndexOf: 'item150' gives 149 on both sides.
const char* kLua = R"(
function IntLoop()
  local s = 0
  for i = 1, 1000000 do s = s + (i * i) % 7 end
  return s
end

function StringBuild()
  local result = 0
  for round = 1, 1000 do
    local s = ''
    for j = 1, 100 do s = s .. tostring(j) .. ',' end
    result = result + #s
  end
  return result
end

local function Fib(n)
  if n < 2 then return n end
  return Fib(n - 1) + Fib(n - 2)
end

function Calls() return Fib(25) end

function ListWork()
  local list = {}
  for i = 1, 20000 do list[#list + 1] = 'item' .. tostring(i) end
  local n = 0
  for i = 1, #list do
    if string.find(list[i], '7', 1, true) then n = n + 1 end
  end
  for i = 1, 100 do
    local wanted, found = 'item' .. tostring(i * 150), -1
    for k = 1, #list do
      if list[k] == wanted then found = k - 1; break end
    end
    n = n + found
  end
  return n
end
)";

// Built on first use and kept for the whole process, so one compiled program serves every call. A
// script that fails to compile or run aborts, since no ratio could be had without it.
script::Engine& Pascal() {
  static script::Engine* engine = [] {
    script::RegisterStandardLibrary();
    auto* e = new script::Engine;
    if (!e->Compile(kPascal) || !e->Execute()) {
      std::fprintf(stderr, "script: %s\n", e->LastError().Message.c_str());
      std::abort();
    }
    return e;
  }();
  return *engine;
}

lua_State* Lua() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    if (luaL_dostring(s, kLua) != LUA_OK) {
      std::fprintf(stderr, "lua: %s\n", lua_tostring(s, -1));
      std::abort();
    }
    return s;
  }();
  return L;
}

// Takes the name of a global function without parameters. lua_call replaces the function on the
// stack with one result, and the pop removes that, so the stack stays level over any number of
// iterations. The call is unprotected: a Lua error ends the process.
int64_t CallLua(const char* name) {
  lua_State* L = Lua();
  lua_getglobal(L, name);
  lua_call(L, 0, 1);
  const int64_t r = lua_tointeger(L, -1);
  lua_pop(L, 1);
  return r;
}

// The benchmark argument indexes this table, and each name must exist in both sources. A fifth
// entry also needs the upper bound of both DenseRange calls raised.
const char* const kWorkloads[] = {"IntLoop", "StringBuild", "Calls", "ListWork"};

void Script(benchmark::State& state) {
  const char* name = kWorkloads[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(Pascal().CallFunction(name).AsInteger());
  // The label is the key under which RatioReporter pairs this run with Lua's, so both functions
  // must set the same one.
  state.SetLabel(name);
}

void LuaRun(benchmark::State& state) {
  const char* name = kWorkloads[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(CallLua(name));
  state.SetLabel(name);
}

BENCHMARK(Script)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(LuaRun)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Adds up the time per iteration of every run (of every repetition) to print
// the ratios of the means at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        // A name such as "Script/0" goes to script_, any other to lua_.
        Mean& m = (r.benchmark_name().rfind("Script", 0) == 0 ? script_ : lua_)[r.report_label];
        // The accumulated time covers all iterations of the run: 0.5 s over 100 iterations adds
        // 0.005.
        m.sum += r.real_accumulated_time / static_cast<double>(r.iterations);
        ++m.count;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nscript time / Lua time\n");
    for (const auto& [name, t] : script_)
      if (lua_.count(name)) std::printf("  %-12s %.2f\n", name.c_str(), t.Value() / lua_.at(name).Value());
  }

 private:
  struct Mean {
    double sum = 0;
    int count = 0;
    // count is at least 1 here, as ReportRuns raises it whenever it creates an entry.
    double Value() const { return sum / count; }
  };
  std::map<std::string, Mean> script_, lua_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The means exist only once the runs have been reported. A workload filtered out on either side
  // gets no ratio.
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
