#pragma once
// A store of 10,000 reminders of mixed kinds for the benchmarks: one-offs,
// every unit and lunar months and years, starts spread over the last ten
// years, some with an end date, a lead time, or finished. The clock stands
// at 2024-05-20 14:03:07; g_EventDB and g_RemindList point at the fixture's.
#include <memory>
#include <string>

#include "events/uRemindList.h"
#include "events/uXml.h"
#include "platform/rtl/DateTime.h"

constexpr int kBenchReminders = 10000;

TDateTime BenchMoment(int y, int m, int d, int h = 0, int n = 0);

struct TBenchStore {
  TBenchStore();
  ~TBenchStore();
  std::string folder, file;
  TFakeClock clock;
  std::unique_ptr<TEventDB> db;
  TRemindList pending;
};

// The one store of the process, made at first use.
TBenchStore& BenchStore();
