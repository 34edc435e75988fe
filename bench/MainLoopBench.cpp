// One tick of the main loop with nothing due, over a store of 10,000
// reminders: what the running program costs each second when idle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchStore.h"
#include "events/uEventTime.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"

namespace {

// The longest stretch of today's seconds, from now on, with no alarm.
std::pair<int64_t, int64_t> QuietSeconds(const TRemindList& pending, TDateTime now) {
  std::vector<int64_t> alarms{DateTimeToSeconds(now)};
  TRemindRec r;
  for (int i = 0; i < pending.Count(); ++i) {
    pending.GetRemind(i, r);
    if (r.RemindTime > now) alarms.push_back(DateTimeToSeconds(r.RemindTime));
  }
  alarms.push_back((DayOfSeconds(alarms.front()) + 1) * SecsPerDayInt - 1);
  std::sort(alarms.begin(), alarms.end());
  std::pair<int64_t, int64_t> best{0, 0};
  for (size_t i = 1; i < alarms.size(); ++i)
    if (alarms[i] - alarms[i - 1] > best.second - best.first) best = {alarms[i - 1] + 1, alarms[i] - 1};
  return best;
}

// AutoCleanUpMem (on by default) trims the heap at every tick; range(0)
// says whether it is on.
void BM_IdleTick(benchmark::State& state) {
  TBenchStore& store = BenchStore();
  g_EventDB = store.db.get();
  g_RemindList = &store.pending;
  TFrmMain form;
  PlayVoiceTime = PlayVoiceTimeHalf = false;  // no signal second in the stretch
  AutoCleanUpMem = state.range(0) != 0;
  static const TDateTime start = Now();  // the fixture's moment, the same for every run
  const auto [first, last] = QuietSeconds(store.pending, start);
  store.clock.Set(SecondsToDateTime(first));
  g_TodayDate = Date();
  g_CurDate = Now();
  form.tmrTimeTimer();
  int64_t second = first;
  for (auto _ : state) {
    // Back to the stretch's start once at its end (a tick of a clock set back).
    second = second < last ? second + 1 : first;
    store.clock.Set(SecondsToDateTime(second));
    form.tmrTimeTimer();
  }
  state.SetLabel(std::to_string(store.pending.Count()) + " pending today; quiet stretch of " +
                 std::to_string(last - first + 1) + " s");
  g_EventDB = nullptr;  // the fixture's, not the window's to free
  g_RemindList = nullptr;
}
BENCHMARK(BM_IdleTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
