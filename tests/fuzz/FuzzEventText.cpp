// The one-line text forms of reminders and tasks over the lines of a
// damaged or hostile export file, read as the import reads them, on a
// stopped clock: a line that reads is written and reads back as the same
// record, and a reminder read gets its next alarm, lead time and state.
#include <cstdlib>
#include <optional>

#include "events/uRemindList.h"
#include "events/uRemindTime.h"
#include "events/uXml.h"
#include "platform/rtl/Exceptions.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SameRecords.h"

namespace {

// The record a line reads as; nothing for a line that is no such record.
template <class Read>
auto ReadLine(Read read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const EConvertError&) {
  } catch (const EListError&) {
  }
  return std::nullopt;
}

void Remind(const TEventDB& db, const std::string& line, TDateTime now) {
  const auto read = ReadLine([&] { return db.TextToRemind(line); });
  if (!read) return;
  TRemindRec r = *read;
  if (!Same(db.TextToRemind(db.RemindToText(r)), r)) std::abort();
  NextRemindTime(r, false, now);
  NextRemindTime(r, true, now);
  NextRemindTime(r, false, r.StartTime);
  if (r.RecurringType == srkWeekly) NextWeeklyTime(r, true, r.StartTime, now);
  LeadSeconds(r);
  RemindState(r);
  RemindDisplayText(r, true);
}

void Todo(const TEventDB& db, const std::string& line) {
  const auto t = ReadLine([&] { return db.TextToTodo(line); });
  if (t && !Same(db.TextToTodo(db.TodoToText(*t)), *t)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFakeClock clock{EncodeDate(2024, 5, 20) + EncodeTime(14, 3, 7, 0)};
  InstallClock(&clock);
  // No file: the empty store, whose next id every reminder read gets.
  static const TEventDB db(fuzz::ScratchFolder() + "none.dat");
  TStringList lines;
  lines.LoadFromFile(fuzz::WriteScratchFile("events.txt", data, size));
  for (int i = 0; i < lines.Count() && i < 64; ++i) {
    Remind(db, lines[i], clock.Now());
    Todo(db, lines[i]);
  }
  return 0;
}
