#pragma once
// A store of 10,000 (or 100,000) reminders of mixed kinds for the
// benchmarks: one-offs, every unit and lunar months and years, starts spread
// over the last ten years, some with an end date, a lead time, or finished.
// The clock stands at 2024-05-20 14:03:07.
#include <memory>
#include <string>

#include "events/uRemindList.h"
#include "events/uXml.h"
#include "platform/rtl/DateTime.h"

constexpr int kBenchReminders = 10000;
constexpr int kBigBenchReminders = 100000;

TDateTime BenchMoment(int y, int m, int d, int h = 0, int n = 0);

struct TBenchStore {
  explicit TBenchStore(int Reminders);
  ~TBenchStore();
  std::string folder, file;
  TFakeClock clock;
  std::unique_ptr<TEventDB> db;
  TRemindList pending;
};

// The store of that many reminders, one per size, made at first use; from
// this call on, the clock, g_EventDB and g_RemindList are the store's.
TBenchStore& BenchStore(int Reminders = kBenchReminders);
