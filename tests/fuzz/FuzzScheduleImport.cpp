// The imports of the event pages over a damaged or hostile file, on a
// stopped clock, into a fresh store: the legacy schedule import, then the
// reminder and task imports of the same file. Every line that is not blank
// counts as imported or failed, the store holds what was imported, and no
// imported reminder brings an action that the action runner does not carry
// out itself.
#include <cstdlib>
#include <filesystem>

#include "events/uEventText.h"
#include "events/uXml.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "shell/uEventPages.h"
#include "tests/fuzz/FuzzSupport.h"
#include "wkUnits/wkStrings.h"

namespace {

void Clear(const std::string& folder) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

int NonBlankLines(const TStringList& lines, int from) {
  int count = 0;
  for (int i = from; i < lines.Count(); ++i) count += !Trim(lines[i]).empty();
  return count;
}

void CheckActions(const TEventDB& db) {
  for (int i = 0; i < db.RemindCount(); ++i) {
    TRemindRec r;
    db.GetRemindByIndex(i, r);
    TStringList params;
    SplitToStringList(r.Params, "\x01", &params);
    const std::string action = params.Values("Action");
    if (!action.empty() && !IsBuiltInAction(action)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFakeClock clock{EncodeDate(2024, 5, 20) + EncodeTime(14, 3, 7, 0)};
  InstallClock(&clock);
  Clear(fuzz::ScratchFolder());
  const std::string file = fuzz::WriteScratchFile("schedule.txt", data, size);
  TStringList lines;
  lines.LoadFromFile(file);

  TEventDB db(fuzz::ScratchFolder() + "data.dat");
  g_EventDB = &db;
  const TImportResult legacy = ImportLegacySchedule(file);
  if (legacy.Imported + legacy.Failed != NonBlankLines(lines, 0)) std::abort();
  if (db.RemindCount() != legacy.Imported) std::abort();

  const bool headed = lines.Count() > 0;
  for (TEventKind kind : {TEventKind::Remind, TEventKind::Task}) {
    const int before = kind == TEventKind::Remind ? db.RemindCount() : db.TodoCount();
    const TImportResult result = ImportEvents(db, kind, file);
    if (!result.Valid) continue;
    if (!headed || result.Imported + result.Failed != NonBlankLines(lines, 1)) std::abort();
    const int after = kind == TEventKind::Remind ? db.RemindCount() : db.TodoCount();
    if (after - before != result.Imported) std::abort();
  }
  CheckActions(db);
  g_EventDB = nullptr;
  return 0;
}
