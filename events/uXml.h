#pragma once
// The event store: every task and reminder of the user in one document,
// written enciphered to "data.dat" after every change. Records are copied in
// and out; nothing hands out references into the document.
//
// The document's record elements are named by their ids. Texts are escaped
// ("<", ">", "&" and the quotes), and files whose texts were stored verbatim
// still read. Date-times are kept to the second. Every change is applied at
// once and written by the store's writer thread (StoreWriter.h), which starts
// at once, through a temporary file and a rename: the file holds the document
// as of a recent change, never part of one. When a write fails, the document
// is put back as the file holds it, the failure is reported with a warning
// (on the GUI thread), and each later change waits for its own save, undone
// when that fails too, until one succeeds. A file that exists but cannot be
// read is never replaced: it is moved aside (see KeptAsideAs) and the store
// starts empty, or, when it cannot be opened or moved, the store refuses
// every save. The store's end waits for its last write.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "events/StoreWriter.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/xml/SimpleXml.h"

struct TCalendarLink;  // wkUnits/wk_Calendar.h
class ItemManager;     // events/ItemMgr.h

// The unit of a recurrence, as held in memory.
enum TRecurringType : uint8_t { srkNone, srkMinute, srkHourly, srkDaily, srkWeekly, srkMonthly, srkYearly };

struct TTodoRec {
  std::string ID;  // decimal, the name of the task's element
  std::string Caption;
  std::string Desc;
  int Priority = 0;  // 0 High, 1 Common, 2 Low
  int Status = -1;   // 0 No Start, 1 In progress, 2 Finished, 3 Suspend
  TDateTime CreateDate = 0;
  TDateTime PlanDate = 0;
  TDateTime FinallyDate = 0;
};

struct TRemindRec {
  std::string ID;  // decimal, the name of the reminder's element
  std::string Caption;
  std::string Desc;
  TDateTime StartTime = 0;   // a whole number marks an all-day reminder
  TDateTime RemindTime = 0;  // the next alarm: occurrence less the lead time
  TDateTime LastModifiedTime = 0;
  TRecurringType RecurringType = srkNone;
  int RecurringNum = 0;  // every RecurringNum units; below 1 never
  bool isLunar = false;
  bool isFinished = false;
  bool isOverdueRemind = false;
  std::string Params;  // the action-parameter string
  TDateTime EndTime = 0;  // last day of the series when isHaveFinishTime
  std::string WeekN;      // weekdays of a weekly series, "1,3,5" (0 Sunday)
  bool isEmail = false;
  bool isSMS = false;
  int AheadMinutes = 0;  // amount of the lead time
  int AheadType = 0;     // 0 minutes, 1 hours, 2 days, else none
  bool isHaveFinishTime = false;
  bool isNoSyncData = false;
};

// The empty task: texts empty, Priority 0, Status -1; the dates stay.
void ClearTodo(TTodoRec& Todo);
// The empty reminder: texts empty, times 0 but LastModifiedTime now, one-off,
// numbers 0, flags off; isOverdueRemind stays.
void ClearRemind(TRemindRec& Remind);

// The coding of the document, the dialogs and the online service: none 0,
// day 1, week 2, month 3, year 4, minute 5, hour 6. Values outside give 0.
int RecurringToFile(TRecurringType Value);
TRecurringType RecurringFromFile(int Value);

class TEventDB {
 public:
  // Loads FileName (the default document when it does not exist); saves nothing.
  explicit TEventDB(const std::string& FileName);
  TEventDB(const TEventDB&) = delete;
  TEventDB& operator=(const TEventDB&) = delete;

  const std::string& FileName() const { return fileName_; }
  // The name an unreadable file was moved to ('' when none was).
  const std::string& KeptAsideAs() const { return keptAsideAs_; }
  // Why the file could not be read, '' when it could (or did not exist).
  const std::string& LoadError() const { return loadError_; }

  // Writes the document enciphered to FileName and waits for it; false on
  // any error.
  bool Save();
  // Waits until the file holds every change made so far (or its write
  // failed); true when the last write succeeded.
  bool WaitForWrites();

  // While one lives, changes are kept in memory and saved once, when the
  // outermost one ends (written in the background as any change) or at a
  // Flush (which waits for it): for a run of many changes, each of which
  // would save the whole store. A change in a batch reports success at once
  // (a store that refuses every save still refuses it); a save that fails
  // puts the document back as last saved.
  class TSaveBatch {
   public:
    explicit TSaveBatch(TEventDB& Store);
    ~TSaveBatch();
    TSaveBatch(const TSaveBatch&) = delete;
    TSaveBatch& operator=(const TSaveBatch&) = delete;
    // Saves the changes so far; false when that failed (they are undone).
    bool Flush();

   private:
    TEventDB& store_;
  };
  // A number that changes with every change of the document (also one that
  // was undone); no two states of any stores of the run share one.
  uint64_t Revision() const { return revision_; }
  static std::string BuildDefaultDocument();

  int TodoCount() const;
  int RemindCount() const;
  // Index in document order; a reset record for one out of range.
  void GetTodoByIndex(int Index, TTodoRec& Todo) const;
  void GetRemindByIndex(int Index, TRemindRec& Remind) const;
  // The Index-th reminder's RemindTime alone, read without the rest of it;
  // false (untouched) for an index out of range.
  bool GetRemindTimeByIndex(int Index, TDateTime& RemindTime) const;
  // A reset record when there is no such id.
  void GetTodo(const std::string& ID, TTodoRec& Todo) const;
  void GetRemind(const std::string& ID, TRemindRec& Remind) const;

  // The adds return the new id, 0 when nothing was added (a failed save).
  // The record's own ID is ignored.
  int AddTodo(const TTodoRec& Todo);
  // When CreateDate is 0, all three dates become now.
  int AddTodoFields(const std::string& Caption, const std::string& Desc, int Priority, int Status,
                    TDateTime CreateDate, TDateTime PlanDate, TDateTime FinallyDate);
  // False when there is no such task or the save failed.
  bool UpdateTodo(const TTodoRec& Todo);
  // False when there is no such task or the save failed; logged when deleted.
  bool DeleteTodo(const std::string& ID);

  // Sets Remind.ID to the new id.
  int AddRemind(TRemindRec& Remind);
  // Under the id given from outside: '' or "0" means the next free id; a
  // text that is not a plain decimal number, or an id already in use, is
  // refused (0). Later new reminders of the run get ids above it.
  int AddRemindWithId(const TRemindRec& Remind, const std::string& ID);
  // The record's fields (not its ID) under ID, or the next free id for 0;
  // LastModifiedTime 0 means now. An ID in use is refused (0).
  int AddRemindFields(const TRemindRec& Fields, int ID);
  // Every field of the reminder of Remind.ID; LastModifiedTime becomes
  // LastModified, or now for 0. False when there is no such reminder or the
  // save failed.
  bool UpdateRemind(const TRemindRec& Remind, TDateTime LastModified);
  bool UpdateRemindTime(const TRemindRec& Remind);
  // Also drops it from g_RemindList's pending entries; logged when deleted.
  bool DeleteRemind(const std::string& ID);
  // Gives the reminder the id NewID; false when it does not exist, NewID is
  // not a plain decimal number or belongs to another reminder, or the save failed.
  bool RenameRemind(const TRemindRec& Remind, const std::string& NewID);
  bool RemindExists(const std::string& ID) const;
  // Section "Todo" or "Remind" holds a record named Number.
  bool IdExists(const std::string& Section, int Number) const;
  // The first number from Start (0: the kind's counter) with no record;
  // past the largest number the search goes on from 1.
  int NextFreeTodoId(int Start) const;
  int NextFreeRemindId(int Start) const;
  // Counter + 1, written into the document's counter element and saved.
  bool BumpTodoAutoID();
  bool BumpRemindAutoID();

  // Today's pending entries into List (objects TRemindType): the overdue
  // ones that ask for it first, then the day's alarms in time order. Alarm
  // times that moved are stored (one save). Alarms from DueSince (0: now)
  // on keep their times, so that the main loop still fires those it missed.
  void BuildPendingList(TStringList& List, TDateTime Date, TDateTime DueSince = 0);
  // Removes the reminder's entry from g_RemindList; false when ID is blank
  // or not listed.
  bool DropFromPendingList(const std::string& ID);
  // Of Date's month (0: today): lines "M.D=[hh:mm] Caption" per day with an
  // alarm; links (Caption, Url "ID=...") per day with an alarm; lines
  // "M.D=Caption=...,Url=TaskID=..." per task of the day.
  void BuildMonthMarks(TStringList& List, TDateTime Date);
  void MonthRemindLinks(std::vector<TCalendarLink>& Links, TDateTime Date);
  void MonthTodoLinks(TStringList& List, TDateTime Date);

  // One-line text forms: the fields joined by character 5; line breaks in
  // texts travel as the characters 11, 11, 9. The readers raise EConvertError
  // (or EListError for too few fields) for a line that does not parse.
  std::string RemindToText(const TRemindRec& Remind) const;
  // ID is a fresh one; an action that the action runner does not know itself
  // is dropped (an import must not bring a program to run).
  TRemindRec TextToRemind(const std::string& Text) const;
  std::string TodoToText(const TTodoRec& Todo) const;
  TTodoRec TextToTodo(const std::string& Text) const;

 private:
  enum TKind { kTodo, kRemind };

  void Load();
  void KeepAside(const std::string& reason);
  // Hands the document to the writer (or leaves it to the open batch); after
  // a failed write, saves and waits, or puts the document back as last saved
  // and returns false.
  bool Commit();
  // The document to the writer, as Commit does without a batch.
  bool HandOver();
  bool SaveOrUndo();
  // The document as the file holds it, again.
  void Undo();
  // On the GUI thread after the write of Ticket failed: undone and reported,
  // unless a later write has saved it all.
  void WriteFailed(uint64_t Ticket);
  xml::TXmlElem* Section(TKind kind) const;
  xml::TXmlElem* SectionOrNew(TKind kind);
  // A record and its place among its section's children.
  struct TRecordPlace {
    xml::TXmlElem* Record = nullptr;
    int Index = 0;
  };
  // The record named id (without regard to case), nullptr for none.
  const TRecordPlace* Place(TKind kind, const std::string& id) const;
  xml::TXmlElem* Record(TKind kind, const std::string& id) const;
  void RemoveRecord(TKind kind, const TRecordPlace& place);
  int NextFreeId(TKind kind, int start) const;
  void BumpCounter(TKind kind);
  static ItemManager* DeletionLog(TKind kind);
  // Logs the deletion of the record name for the synchronisation.
  void LogDeletion(TKind kind, const std::string& name);
  void ForgetIndex() const { index_[kTodo].valid = index_[kRemind].valid = false; }
  // The reminder of the Index-th record, from the parsed reminders.
  const TRemindRec& ParsedRemind(int Index, const xml::TXmlElem* Record) const;
  // The Index-th record's parsed reminder is read again at its next use.
  void ForgetParsedRemind(int Index);
  // The Index-th reminder's alarm, written without saving.
  void SetRemindTimeAt(int Index, TDateTime RemindTime);

  std::string fileName_;
  xml::TXmlDocument doc_;
  std::string loadedText_;  // the text loaded, until the writer takes it
  bool saveBlocked_ = false;
  int batches_ = 0;       // open save batches
  bool unsaved_ = false;  // a change waits for the batch's save
  std::string keptAsideAs_, loadError_;
  uint64_t revision_ = 0;
  int nextId_[2] = {1, 1};
  // Records of a section by lower-case name, the first of equal names, with
  // their places: built at the first lookup after a load, kept on adds and
  // deletes, dropped when names change (and on a delete while two records
  // share a name).
  struct TNameIndex {
    bool valid = false;
    bool sharedNames = false;
    std::unordered_map<std::string, TRecordPlace> byName;
  };
  mutable TNameIndex index_[2];
  // The reminders as last read, by their records' place in the section: a
  // slot is emptied when its record changes, and the list when records are
  // reloaded; a slot holds the record it was read from.
  struct TParsedRemind {
    const xml::TXmlElem* Record = nullptr;
    TRemindRec Remind;
  };
  mutable std::vector<TParsedRemind> parsedReminds_;
  // The last ticket whose outcome was taken up: waited for, or undone.
  uint64_t takenUpThrough_ = 0;
  // Deletions written to the deletion log with the first snapshot that holds
  // them; until a write of it succeeds, an undo takes them out of the log.
  struct TLoggedDeletion {
    TKind Kind;
    std::string Name;
    uint64_t Ticket;
  };
  std::vector<TLoggedDeletion> loggedDeletions_;
  // What a failure report posted to the GUI thread finds the store by; it
  // goes before the writer, which the store's end waits for first.
  std::shared_ptr<TEventDB*> self_;
  std::unique_ptr<TStoreWriter> writer_;
};

// The program's store, created by the main window; nullptr before.
extern TEventDB* g_EventDB;
// The main window's refill of its reminder list, installed by the main
// window; empty until then.
extern std::function<void()> g_FillRemindList;
