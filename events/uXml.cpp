/*
 * Holds tasks and reminders as child elements of two sections of one XML document in memory.
 * Lookups by id go through a name index per section, and reminders read by position through a
 * cache of parsed records, so code that adds, moves, renames or rewrites a record must keep both
 * in step. Adding, updating, deleting and renaming end in Commit, which takes a new revision and
 * hands the document to the writer, or only marks it unsaved while a batch is open. When a write
 * fails, the document returns to the last text written, and deletions the file does not hold are
 * taken out of the deletion log.
 */
#include "events/uXml.h"

#include <algorithm>
#include <atomic>

#include <QCoreApplication>

#include "events/ItemMgr.h"
#include "events/uEventTime.h"
#include "events/uRemindList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Threads.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkjvXMLUtils.h"

TEventDB* g_EventDB = nullptr;
// Called, when set, after a failed write has been undone and the pending list rebuilt.
std::function<void()> g_FillRemindList;

namespace {

using xml::TXmlElem;

// Indexed by TKind, like the two arrays below, so their order must follow the enum.
const std::string kSectionNames[] = {"ToDo", "Remind"};
// The names a missing section is created under.
const char* const kNewSectionNames[] = {"Todo", "Remind"};
const char* const kCounterNames[] = {"ToDo_AutoID", "Remind_AutoID"};

// The children of the records, named as their fields.
const std::string kCaption = "Caption", kDesc = "Desc", kPriority = "Priority", kStatus = "Status",
                  kCreateDate = "CreateDate", kPlanDate = "PlanDate", kFinallyDate = "FinallyDate",
                  kStartTime = "StartTime", kRemindTime = "RemindTime", kRecurringType = "RecurringType",
                  kRecurringNum = "RecurringNum", kIsLunar = "isLunar", kIsFinished = "isFinished",
                  kParams = "Params", kIsOverdueRemind = "isOverdueRemind", kEndTime = "EndTime",
                  kWeekN = "WeekN", kIsEmail = "isEmail", kIsSMS = "isSMS", kAheadMinutes = "AheadMinutes",
                  kAheadType = "AheadType", kIsHaveFinishTime = "isHaveFinishTime",
                  kIsNoSyncData = "isNoSyncData", kLastModifiedTime = "LastModifiedTime";

// Into the record's own string: a record read anew copies into the room
// its strings have, and only a longer text brings its own (moving every
// text in would leave the heap in pieces).
void ReadText(const TXmlElem* record, const std::string& name, std::string& field) {
  std::string text = ReadXmlString(record, name, "");
  if (text.size() <= field.capacity())
    field.assign(text);
  else
    field = std::move(text);
}

// Date-times are kept to the second.
TDateTime ReadDateTime(const TXmlElem* record, const std::string& name) {
  // Rounding on reading too gives whole seconds even from a file that holds fractions.
  return RoundToSecond(ReadXmlFloat(record, name, 0));
}
void WriteDateTime(TXmlElem* record, const std::string& name, TDateTime value) {
  WriteXmlFloat(record, name, RoundToSecond(value));
}

// Revisions of every store of the run, in the order they are made.
uint64_t NextRevision() {
  // The first number handed out is 1, and the atomic increment gives no two threads the same one.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// The id is the element's name, not a child. A missing child puts its default into the field, so
// nothing of the record read before shows through there.
void FillTodo(const TXmlElem* record, TTodoRec& todo) {
  todo.ID.assign(record->Name());
  ReadText(record, kCaption, todo.Caption);
  ReadText(record, kDesc, todo.Desc);
  todo.Priority = ReadXmlInteger(record, kPriority, 0);
  todo.Status = ReadXmlInteger(record, kStatus, 0);
  todo.CreateDate = ReadDateTime(record, kCreateDate);
  todo.PlanDate = ReadDateTime(record, kPlanDate);
  todo.FinallyDate = ReadDateTime(record, kFinallyDate);
}

void FillRemind(const TXmlElem* record, TRemindRec& remind) {
  remind.ID.assign(record->Name());
  ReadText(record, kCaption, remind.Caption);
  ReadText(record, kDesc, remind.Desc);
  remind.StartTime = ReadDateTime(record, kStartTime);
  remind.RemindTime = ReadDateTime(record, kRemindTime);
  remind.RecurringType = RecurringFromFile(ReadXmlInteger(record, kRecurringType, 0));
  // A missing child gives 0, and NextRemindTime answers 0 for a count below 1, even for a one-off
  // reminder.
  remind.RecurringNum = ReadXmlInteger(record, kRecurringNum, 0);
  remind.isLunar = ReadXmlBool(record, kIsLunar, false);
  remind.isFinished = ReadXmlBool(record, kIsFinished, false);
  ReadText(record, kParams, remind.Params);
  remind.isOverdueRemind = ReadXmlBool(record, kIsOverdueRemind, false);
  remind.EndTime = ReadDateTime(record, kEndTime);
  ReadText(record, kWeekN, remind.WeekN);
  remind.isEmail = ReadXmlBool(record, kIsEmail, false);
  remind.isSMS = ReadXmlBool(record, kIsSMS, false);
  remind.AheadMinutes = ReadXmlInteger(record, kAheadMinutes, 0);
  remind.AheadType = ReadXmlInteger(record, kAheadType, 0);
  remind.isHaveFinishTime = ReadXmlBool(record, kIsHaveFinishTime, false);
  remind.isNoSyncData = ReadXmlBool(record, kIsNoSyncData, false);
  remind.LastModifiedTime = ReadDateTime(record, kLastModifiedTime);
}

// The fields into the record's children; a new record gets them in this order.
void WriteTodo(TXmlElem* record, const std::string& caption, const std::string& desc, int priority, int status,
               TDateTime createDate, TDateTime planDate, TDateTime finallyDate) {
  WriteXmlString(record, kCaption, caption);
  WriteXmlString(record, kDesc, desc);
  WriteXmlInteger(record, kPriority, priority);
  WriteXmlInteger(record, kStatus, status);
  WriteDateTime(record, kCreateDate, createDate);
  WriteDateTime(record, kPlanDate, planDate);
  WriteDateTime(record, kFinallyDate, finallyDate);
}

// Leaves out the ID, which is the element's name and changes only through RenameRemind.
void WriteRemind(TXmlElem* record, const TRemindRec& r, TDateTime lastModified) {
  WriteXmlString(record, kCaption, r.Caption);
  WriteXmlString(record, kDesc, r.Desc);
  WriteDateTime(record, kStartTime, r.StartTime);
  WriteDateTime(record, kRemindTime, r.RemindTime);
  WriteXmlInteger(record, kRecurringType, RecurringToFile(r.RecurringType));
  WriteXmlInteger(record, kRecurringNum, r.RecurringNum);
  WriteXmlBool(record, kIsLunar, r.isLunar);
  WriteXmlBool(record, kIsFinished, r.isFinished);
  WriteXmlString(record, kParams, r.Params);
  WriteXmlBool(record, kIsOverdueRemind, r.isOverdueRemind);
  WriteDateTime(record, kEndTime, r.EndTime);
  WriteXmlString(record, kWeekN, r.WeekN);
  WriteXmlBool(record, kIsEmail, r.isEmail);
  WriteXmlBool(record, kIsSMS, r.isSMS);
  WriteXmlInteger(record, kAheadMinutes, r.AheadMinutes);
  WriteXmlInteger(record, kAheadType, r.AheadType);
  WriteXmlBool(record, kIsHaveFinishTime, r.isHaveFinishTime);
  WriteXmlBool(record, kIsNoSyncData, r.isNoSyncData);
  // 0 stamps the record with the present time; another value is kept, to the second.
  WriteDateTime(record, kLastModifiedTime, lastModified == 0 ? Now() : lastModified);
}

// The value of a plain decimal number, -1 for any other text.
int PlainNumber(const std::string& text) {
  // Ten digits are enough for 2147483647 and keep the 64-bit sum far from overflow; 2147483648
  // gets through the loop but fails the range check at the end. Leading zeros pass, so "007" gives
  // 7.
  if (text.empty() || text.size() > 10) return -1;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= INT32_MAX ? static_cast<int>(value) : -1;
}

// The id after id; past the largest number, ids go on from 1.
int NextId(int id) { return id < INT32_MAX ? id + 1 : 1; }

// In this format nn stands for minutes, as mm stands for months.
std::string NowText() { return FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()); }

}  // namespace

void ClearTodo(TTodoRec& Todo) {
  Todo.ID.clear();
  Todo.Caption.clear();
  Todo.Desc.clear();
  Todo.Priority = 0;
  // Sets a task that was not found apart from one stored without a Status, which reads as 0.
  Todo.Status = -1;
}

void ClearRemind(TRemindRec& Remind) {
  // The assignment below resets the whole record, so this flag has to be put by first to outlast
  // it.
  const bool overdue = Remind.isOverdueRemind;
  Remind = TRemindRec();
  Remind.LastModifiedTime = RoundToSecond(Now());
  Remind.isOverdueRemind = overdue;
}

// The file's codes do not follow the order of the enum. The table is indexed by enum value and
// must stay the inverse of the one in RecurringFromFile: entry 1 gives 5, which is read back as
// srkMinute.
int RecurringToFile(TRecurringType Value) {
  static const int codes[] = {0, 5, 6, 1, 2, 3, 4};
  return Value <= srkYearly ? codes[Value] : 0;
}

TRecurringType RecurringFromFile(int Value) {
  static const TRecurringType units[] = {srkNone, srkDaily, srkWeekly, srkMonthly, srkYearly, srkMinute, srkHourly};
  // A code outside 0 to 6 makes the reminder a one-off.
  return Value >= 0 && Value <= 6 ? units[Value] : srkNone;
}

// TEventDB: loading and saving

TEventDB::TEventDB(const std::string& FileName) : fileName_(FileName), self_(std::make_shared<TEventDB*>(this)) {
  doc_.Options.AutoIndent = true;
  doc_.Options.AutoEncodeValue = true;
  doc_.Options.AutoEncodeEntity = false;
  // Must come before the writer is started, which takes over the document and the text loaded
  // here.
  Load();
  // A failed write is taken up on the GUI thread; without an application
  // object, by the next change, which then waits for its save.
  writer_ = std::make_unique<TStoreWriter>(
      fileName_, g_DataPassPhrase, [self = std::weak_ptr<TEventDB*>(self_)](uint64_t ticket, bool ok) {
        if (ok || !QCoreApplication::instance()) return;
        // The queued call may run after the store is gone. The weak pointer then no longer locks,
        // and the failure is dropped.
        vcl::Queue([self, ticket] {
          if (const auto store = self.lock()) (*store)->WriteFailed(ticket);
        });
      });
  // From here on the writer keeps the text to go back to, and Undo asks it for that text.
  writer_->Start(doc_, std::move(loadedText_));
}

std::string TEventDB::BuildDefaultDocument() {
  return "<?xml version=\"1.0\" encoding=\"UNICODE\"?>\r\n"
         "<!--Tandrel data: tasks and reminders-->\r\n"
         "<Data ver=\"1.0\">\r\n"
         "  <ToDo_AutoID>1</ToDo_AutoID>\r\n"
         "  <Remind_AutoID>1</Remind_AutoID>\r\n"
         "  <ToDo>\r\n"
         "  </ToDo>\r\n"
         "  <Remind>\r\n"
         "  </Remind>\r\n"
         "  <note>\r\n"
         "  </note>\r\n"
         "</Data>\r\n";
}

// Starts from the default document, so doc_ has a root whichever way this ends. The two kinds of
// failure part here: a file that cannot be decrypted stays in place and blocks saving, while one
// that decrypts to something other than event data is moved aside, and saving goes on.
void TEventDB::Load() {
  revision_ = NextRevision();
  parsedReminds_.clear();
  loadedText_ = BuildDefaultDocument();
  doc_.LoadFromString(loadedText_);
  if (!FileExists(fileName_)) return;
  std::string text;
  try {
    DecryptFileToText(fileName_, g_DataPassPhrase, text);
  } catch (const std::exception& e) {
    // Perhaps readable later: it stays where it is, and nothing replaces it.
    saveBlocked_ = true;
    // With saving blocked, Commit ends in SaveOrUndo, so later changes are refused and taken back.
    loadError_ = fileName_ + ": " + e.what() + "; nothing is saved over it";
    return;
  }
  try {
    if (text.empty()) throw xml::EXmlError("the file holds no document");
    doc_.LoadFromString(text);
    if (!SameText(doc_.Root()->Name(), "Data")) throw xml::EXmlError("the document holds no event data");
    // Replaced only after the root has been checked, because the handler below restores the
    // default document from it.
    loadedText_ = std::move(text);
  } catch (const xml::EXmlError& e) {
    // doc_ may by now hold a document of another kind, so the default is put back first.
    doc_.LoadFromString(loadedText_);
    KeepAside(e.Message);
  }
}

void TEventDB::KeepAside(const std::string& reason) {
  // An empty name means that the file could not be moved. Saving is then blocked, as a write would
  // replace the only copy.
  if (const std::string aside = KeepFileAside(fileName_); !aside.empty()) {
    keptAsideAs_ = aside;
    loadError_ = fileName_ + ": " + reason + "; kept as " + aside;
  } else {
    saveBlocked_ = true;
    loadError_ = fileName_ + ": " + reason + "; it cannot be moved aside, so nothing is saved over it";
  }
}

// Writes and waits for the outcome. It does not undo a failure; SaveOrUndo does that.
bool TEventDB::Save() {
  if (saveBlocked_) return false;
  try {
    writer_->Write(doc_);
  } catch (const std::exception&) {
    return false;
  }
  // The caller takes up the outcome.
  const bool ok = writer_->Wait();
  // The writer also queues WriteFailed for a failed write. Marking its ticket as taken up makes
  // that call return at once, without a second undo and a message.
  takenUpThrough_ = writer_->LastTicket();
  if (ok) unsaved_ = false;
  return ok;
}

bool TEventDB::WaitForWrites() { return writer_->Wait(); }

bool TEventDB::Commit() {
  // Taken before the batch check, since the document has changed whether or not it is written now.
  revision_ = NextRevision();
  // In a batch, true says only that the change is in memory. With saving blocked the batch is
  // passed over, so the caller learns of the refusal at once.
  if (batches_ > 0 && !saveBlocked_) {
    unsaved_ = true;
    return true;
  }
  return HandOver();
}

bool TEventDB::HandOver() {
  // Normally true means handed over, not written, and a later failure arrives through WriteFailed.
  // After a failed write this one is waited for, so the caller gets the real outcome.
  if (saveBlocked_ || !writer_->LastOk()) return SaveOrUndo();
  try {
    writer_->Write(doc_);
  } catch (const std::exception&) {
    return SaveOrUndo();  // the same document, refused the same way
  }
  unsaved_ = false;
  return true;
}

// A failure takes back everything since the last successful write, not just the latest change, and
// record pointers from before are then dead.
bool TEventDB::SaveOrUndo() {
  if (Save()) return true;
  Undo();
  return false;
}

ItemManager* TEventDB::DeletionLog(TKind kind) { return kind == kRemind ? g_RemindItemMgr : g_TodoItemMgr; }

// To be called after Commit has accepted the deletion, because the ticket is worked out from the
// writer's state at that point. With LastTicket at 7, a deletion already handed over is noted
// under 7, and one waiting in a batch under 8.
void TEventDB::LogDeletion(TKind kind, const std::string& name) {
  ItemManager* log = DeletionLog(kind);
  if (!log) return;
  log->AddItem(name, NowText());
  const uint64_t written = writer_->WrittenTicket();
  // Deletions that a written snapshot holds can no longer be undone, so they need no note.
  std::erase_if(loggedDeletions_, [written](const TLoggedDeletion& d) { return d.Ticket <= written; });
  // A change in an open batch goes with the next snapshot handed over.
  loggedDeletions_.push_back({kind, name, writer_->LastTicket() + (unsaved_ ? 1 : 0)});
}

void TEventDB::Undo() {
  revision_ = NextRevision();
  // Failures reported for tickets up to this one are settled by this undo.
  takenUpThrough_ = writer_->LastTicket();
  // Deletions that no written snapshot holds come back, so the log must not
  // tell a synchronisation that they went.
  const uint64_t written = writer_->WrittenTicket();
  // With 5 as the written ticket, a deletion noted under 6 leaves the log and one under 5 stays.
  for (const TLoggedDeletion& deletion : loggedDeletions_)
    if (ItemManager* log = DeletionLog(deletion.Kind); log && deletion.Ticket > written) log->RemoveItem(deletion.Name);
  loggedDeletions_.clear();
  std::string text;
  writer_->WrittenText(text);  // the loaded text before any write
  doc_.LoadFromString(text);
  // The index and the parsed slots point into the tree that has just been replaced.
  ForgetIndex();
  parsedReminds_.clear();
  unsaved_ = false;
}

void TEventDB::WriteFailed(uint64_t Ticket) {
  // Nothing is left to do when Save or Undo has already dealt with the ticket, or when a later
  // write succeeded: it wrote the whole document, this change included.
  if (Ticket <= takenUpThrough_ || writer_->Wait()) return;
  LogMessage("The event store could not be written to " + fileName_, 2);
  // Must come before the pending list is rebuilt, which reads the store.
  Undo();
  // What was listed from the lost changes goes with them.
  if (g_RemindList) g_RemindList->Rebuild(0);
  if (g_FillRemindList) g_FillRemindList();
  const std::string text = GetLangString("rsSaveRemindFailed");
  AppServices().MessageBox(text.empty() ? "Saving the reminder failed!" : text, GetLangString("rsWarning"), false);
}

// Batches nest by counting, and only the end of the outermost one hands the document over.
TEventDB::TSaveBatch::TSaveBatch(TEventDB& Store) : store_(Store) { ++store_.batches_; }

TEventDB::TSaveBatch::~TSaveBatch() {
  // A destructor cannot return the outcome, so a caller that needs it calls Flush first.
  if (--store_.batches_ == 0 && store_.unsaved_) store_.HandOver();
}

// Saves what the batch has gathered so far and waits for it; the batch stays open.
bool TEventDB::TSaveBatch::Flush() { return !store_.unsaved_ || store_.SaveOrUndo(); }

// TEventDB: sections and records

xml::TXmlElem* TEventDB::Section(TKind kind) const { return doc_.Root()->Items().ItemNamed(kSectionNames[kind]); }

xml::TXmlElem* TEventDB::SectionOrNew(TKind kind) {
  if (TXmlElem* section = Section(kind)) return section;
  // An index built while the section was missing is valid but empty, so it is dropped.
  ForgetIndex();
  return doc_.Root()->Items().Add(kNewSectionNames[kind]);
}

const TEventDB::TRecordPlace* TEventDB::Place(TKind kind, const std::string& id) const {
  TNameIndex& index = index_[kind];
  // Built at the first lookup after it was dropped. Keys are in lower case, so ids match
  // regardless of case.
  if (!index.valid) {
    index.byName.clear();
    index.sharedNames = false;
    if (const TXmlElem* section = Section(kind)) {
      index.byName.reserve(static_cast<size_t>(section->ChildsCount()));
      for (int i = 0; i < section->ChildsCount(); ++i) {
        // The position counts children of other kinds as well, since Delete and the parsed slots
        // go by it.
        TXmlElem* e = section->Items().Item(i);
        // emplace keeps the first record of a name. A later one cannot be reached by id until the
        // first is gone, and sharedNames makes RemoveRecord rebuild the index for it.
        if (e->Kind() == xml::TXmlNodeKind::Element &&
            !index.byName.emplace(LowerCase(e->Name()), TRecordPlace{e, i}).second)
          index.sharedNames = true;
      }
    }
    index.valid = true;
  }
  // The result points into the index and is dead once its entry is erased or the index is built
  // anew.
  auto it = index.byName.find(LowerCase(id));
  return it == index.byName.end() ? nullptr : &it->second;
}

xml::TXmlElem* TEventDB::Record(TKind kind, const std::string& id) const {
  const TRecordPlace* place = Place(kind, id);
  return place ? place->Record : nullptr;
}

void TEventDB::RemoveRecord(TKind kind, const TRecordPlace& place) {
  // Copied because erasing the index entry below destroys place.
  const int at = place.Index;
  TNameIndex& index = index_[kind];
  // Another record of the name takes its place in the index.
  if (index.sharedNames)
    ForgetIndex();
  else
    index.byName.erase(LowerCase(place.Record->Name()));  // place with it
  // The record dies here, so its name had to be used for the index before this.
  Section(kind)->Items().Delete(at);
  // Slots go by position, so the later ones must move down with their records.
  if (kind == kRemind && at < int(parsedReminds_.size())) parsedReminds_.erase(parsedReminds_.begin() + at);
  // Later records move down by one: after position 3 is deleted, the record at 4 is found at 3.
  if (index.valid)
    for (auto& [name, later] : index.byName)
      if (later.Index > at) --later.Index;
}

// The reference holds only until the slots are resized or erased, so callers copy what they need.
const TRemindRec& TEventDB::ParsedRemind(int Index, const TXmlElem* Record) const {
  // Records are appended at the end, so the slots of the others stay.
  if (int(parsedReminds_.size()) <= Index) parsedReminds_.resize(size_t(Index) + 1);
  TParsedRemind& slot = parsedReminds_[size_t(Index)];
  // The same pointer shows only that it is the same element, not that its content is unchanged.
  // Code that rewrites a record must therefore call ForgetParsedRemind.
  if (slot.Record != Record) {
    FillRemind(Record, slot.Remind);
    slot.Record = Record;
  }
  return slot.Remind;
}

void TEventDB::ForgetParsedRemind(int Index) {
  // Only the pointer is cleared: the slot keeps its position and the room of its strings, and the
  // next read fills it again.
  if (Index >= 0 && Index < int(parsedReminds_.size())) parsedReminds_[size_t(Index)].Record = nullptr;
}

int TEventDB::TodoCount() const {
  const TXmlElem* section = Section(kTodo);
  return section ? section->ChildsCount() : 0;
}

int TEventDB::RemindCount() const {
  const TXmlElem* section = Section(kRemind);
  return section ? section->ChildsCount() : 0;
}

void TEventDB::GetTodoByIndex(int Index, TTodoRec& Todo) const {
  const TXmlElem* section = Section(kTodo);
  if (const TXmlElem* record = section ? section->Items().Item(Index) : nullptr)
    FillTodo(record, Todo);
  else
    ClearTodo(Todo);
}

void TEventDB::GetRemindByIndex(int Index, TRemindRec& Remind) const {
  const TXmlElem* section = Section(kRemind);
  if (const TXmlElem* record = section ? section->Items().Item(Index) : nullptr)
    Remind = ParsedRemind(Index, record);
  else
    ClearRemind(Remind);
}

// Spares the copy of the whole record. RemindTime is left as it was when false is returned.
bool TEventDB::GetRemindTimeByIndex(int Index, TDateTime& RemindTime) const {
  const TXmlElem* section = Section(kRemind);
  const TXmlElem* record = section ? section->Items().Item(Index) : nullptr;
  if (!record) return false;
  RemindTime = ParsedRemind(Index, record).RemindTime;
  return true;
}

void TEventDB::GetTodo(const std::string& ID, TTodoRec& Todo) const {
  if (const TXmlElem* record = Record(kTodo, ID))
    FillTodo(record, Todo);
  else
    ClearTodo(Todo);
}

// Reads the element itself, past the parsed slots.
void TEventDB::GetRemind(const std::string& ID, TRemindRec& Remind) const {
  if (const TXmlElem* record = Record(kRemind, ID))
    FillRemind(record, Remind);
  else
    ClearRemind(Remind);
}

bool TEventDB::RemindExists(const std::string& ID) const { return Record(kRemind, ID) != nullptr; }

bool TEventDB::IdExists(const std::string& Section, int Number) const {
  for (TKind kind : {kTodo, kRemind})
    if (SameText(Section, kSectionNames[kind])) return Record(kind, IntToStr(Number)) != nullptr;
  return false;
}

int TEventDB::NextFreeId(TKind kind, int start) const {
  // Reserves nothing. From 5, with 5 and 6 taken, the answer is 7; a start of 0 or less means the
  // store's own counter.
  int id = start > 0 ? start : nextId_[kind];
  while (Record(kind, IntToStr(id))) id = NextId(id);
  return id;
}

int TEventDB::NextFreeTodoId(int Start) const { return NextFreeId(kTodo, Start); }
int TEventDB::NextFreeRemindId(int Start) const { return NextFreeId(kRemind, Start); }

void TEventDB::BumpCounter(TKind kind) {
  // Undo restores the counter element but not this number, so an add that failed can leave a gap
  // in the ids.
  nextId_[kind] = NextId(nextId_[kind]);
  if (TXmlElem* counter = doc_.Root()->Items().ItemNamed(kCounterNames[kind]))
    counter->SetValue(IntToStr(nextId_[kind]));
}

bool TEventDB::BumpTodoAutoID() {
  BumpCounter(kTodo);
  return Commit();
}

bool TEventDB::BumpRemindAutoID() {
  BumpCounter(kRemind);
  return Commit();
}

// TEventDB: tasks

int TEventDB::AddTodo(const TTodoRec& Todo) {
  return AddTodoFields(Todo.Caption, Todo.Desc, Todo.Priority, Todo.Status, Todo.CreateDate, Todo.PlanDate,
                       Todo.FinallyDate);
}

int TEventDB::AddTodoFields(const std::string& Caption, const std::string& Desc, int Priority, int Status,
                            TDateTime CreateDate, TDateTime PlanDate, TDateTime FinallyDate) {
  // Without a creation date all three dates become now, even if the other two were given.
  if (CreateDate == 0) CreateDate = PlanDate = FinallyDate = Now();
  TXmlElem* section = SectionOrNew(kTodo);
  // The counter is first set to the id found, so that the bump below leads past it: with 5 taken,
  // the id is 6 and the counter ends at 7.
  const int id = nextId_[kTodo] = NextFreeId(kTodo, 0);
  TXmlElem* record = section->Items().Add(IntToStr(id));
  WriteTodo(record, Caption, Desc, Priority, Status, CreateDate, PlanDate, FinallyDate);
  // Extends a valid index instead of rebuilding it. The new record is the last child, and its name
  // is all digits, so it needs no lower case.
  if (index_[kTodo].valid)
    index_[kTodo].byName.emplace(record->Name(), TRecordPlace{record, section->ChildsCount() - 1});
  BumpCounter(kTodo);
  // Ids start at 1, which leaves 0 free to report a change that was not kept.
  return Commit() ? id : 0;
}

bool TEventDB::UpdateTodo(const TTodoRec& Todo) {
  TXmlElem* record = Record(kTodo, Todo.ID);
  if (!record) return false;
  WriteTodo(record, Todo.Caption, Todo.Desc, Todo.Priority, Todo.Status, Todo.CreateDate, Todo.PlanDate,
            Todo.FinallyDate);
  return Commit();
}

bool TEventDB::DeleteTodo(const std::string& ID) {
  const TRecordPlace* place = Place(kTodo, ID);
  if (!place) return false;
  // Copied because the record is gone by the time the deletion is logged.
  const std::string name = place->Record->Name();
  RemoveRecord(kTodo, *place);
  // On failure the record has been restored, so nothing may reach the deletion log.
  if (!Commit()) return false;
  LogDeletion(kTodo, name);
  return true;
}

// TEventDB: reminders

int TEventDB::AddRemind(TRemindRec& Remind) {
  const int id = AddRemindFields(Remind, 0);
  if (id > 0) Remind.ID = IntToStr(id);
  return id;
}

int TEventDB::AddRemindWithId(const TRemindRec& Remind, const std::string& ID) {
  // An empty text, or "0", asks for the next free id; a text that is no plain number is refused
  // with 0.
  const int id = ID.empty() ? 0 : PlainNumber(ID);
  return id < 0 ? 0 : AddRemindFields(Remind, id);
}

int TEventDB::AddRemindFields(const TRemindRec& Fields, int ID) {
  if (ID < 0 || (ID > 0 && Record(kRemind, IntToStr(ID)))) return 0;
  TXmlElem* section = SectionOrNew(kRemind);
  // A given ID moves the counter as well: after adding 40, the search goes on from 41.
  const int id = nextId_[kRemind] = ID != 0 ? ID : NextFreeId(kRemind, 0);
  TXmlElem* record = section->Items().Add(IntToStr(id));
  WriteRemind(record, Fields, Fields.LastModifiedTime);
  if (index_[kRemind].valid)
    index_[kRemind].byName.emplace(record->Name(), TRecordPlace{record, section->ChildsCount() - 1});
  BumpCounter(kRemind);
  return Commit() ? id : 0;
}

bool TEventDB::UpdateRemind(const TRemindRec& Remind, TDateTime LastModified) {
  const TRecordPlace* place = Place(kRemind, Remind.ID);
  if (!place) return false;
  // The time of change comes from the parameter, not from Remind.LastModifiedTime.
  WriteRemind(place->Record, Remind, LastModified);
  // The element is still the same, so without this the old parsed copy would pass as current.
  ForgetParsedRemind(place->Index);
  return Commit();
}

bool TEventDB::UpdateRemindTime(const TRemindRec& Remind) {
  const TRecordPlace* place = Place(kRemind, Remind.ID);
  if (!place) return false;
  // Writes the alarm alone; LastModifiedTime stays as it was.
  WriteDateTime(place->Record, kRemindTime, Remind.RemindTime);
  ForgetParsedRemind(place->Index);
  return Commit();
}

void TEventDB::SetRemindTimeAt(int Index, TDateTime RemindTime) {
  // There is no Commit here, so that many alarms can be moved in a row. The new times reach the
  // file with the next document handed to the writer.
  revision_ = NextRevision();
  if (TXmlElem* section = Section(kRemind)) {
    TXmlElem* record = section->Items().Item(Index);
    WriteDateTime(record, kRemindTime, RemindTime);
    // A day change moves thousands of alarms: of a parsed record only the
    // time is read again, as written.
    if (Index >= 0 && Index < int(parsedReminds_.size()) && parsedReminds_[size_t(Index)].Record == record)
      parsedReminds_[size_t(Index)].Remind.RemindTime = ReadDateTime(record, kRemindTime);
    else
      ForgetParsedRemind(Index);
  }
}

bool TEventDB::DeleteRemind(const std::string& ID) {
  const TRecordPlace* place = Place(kRemind, ID);
  if (!place) return false;
  const std::string name = place->Record->Name();
  RemoveRecord(kRemind, *place);
  // The pending entry is dropped only after this, so a refused deletion keeps it.
  if (!Commit()) return false;
  DropFromPendingList(name);
  LogDeletion(kRemind, name);
  return true;
}

bool TEventDB::RenameRemind(const TRemindRec& Remind, const std::string& NewID) {
  const TRecordPlace* place = Place(kRemind, Remind.ID);
  const int id = PlainNumber(NewID);
  if (!place || id <= 0) return false;
  // A copy, because the position is still needed after the index has been dropped.
  const TRecordPlace record = *place;
  const TXmlElem* holder = Record(kRemind, IntToStr(id));
  // A number held by another record is refused; the record's own number is not.
  if (holder && holder != record.Record) return false;
  record.Record->SetName(IntToStr(id));
  ForgetIndex();
  // The parsed copy still holds the old ID, although the element and its position are unchanged.
  ForgetParsedRemind(record.Index);
  return Commit();
}
