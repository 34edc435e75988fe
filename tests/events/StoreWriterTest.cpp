// The store's writer thread: snapshots that write the document's text,
// coalescing, the wait at the end, failed writes, and a child killed while
// it writes.
#include "events/StoreWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "events/uXml.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "wkUnits/wkEncrypt.h"

namespace {

using namespace std::chrono_literals;

// A document as the store keeps it: two counters, two sections of records
// with fields, and another element; returns the text it was read from.
std::string LoadStoreDocument(xml::TXmlDocument& doc) {
  doc.Options.AutoIndent = true;
  // The captions below hold a bare &, so the document has to work without entity encoding here.
  doc.Options.AutoEncodeEntity = false;
  std::string text = "<?xml version=\"1.0\"?>\r\n<Data ver=\"1.0\">\r\n<Remind_AutoID>4</Remind_AutoID>\r\n<ToDo>\r\n"
                     "<1><Caption>task</Caption></1>\r\n</ToDo>\r\n<Remind>\r\n";
  for (int i = 1; i <= 4; ++i)
    text += "<" + IntToStr(i) + "><Caption>r" + IntToStr(i) + " & more</Caption><Params><a>1</a></Params></" +
            IntToStr(i) + ">\r\n";
  text += "</Remind>\r\n<note/>\r\n</Data>\r\n";
  doc.LoadFromString(text);
  return text;
}

// Looks the section up afresh on each call, since reading the document again may replace its
// elements and a kept pointer would then be stale.
xml::TXmlElem* Reminders(xml::TXmlDocument& doc) { return doc.Root()->Items().ItemNamed("Remind"); }

TEST(StoreWriterTest, EachWriteHoldsTheDocumentAsItIsAfterEveryKindOfChange) {
  TempDir dir;
  const std::string file = dir / "data.dat";
  xml::TXmlDocument doc;
  TStoreWriter writer(file, g_DataPassPhrase);
  // The records' texts as loaded are made from the text on the writer's thread.
  writer.Start(doc, LoadStoreDocument(doc));
  // The changes build on each other in this order, and the indexes depend on it. Deleting index 1
  // drops record 2 and leaves 1, 3 and 40; the added 5 then comes after 40, which gives the sort
  // something to do. Reading the document again brings all four records back before the last
  // change clears them.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"as loaded", [] {}},
      {"a field", [&] { Reminders(doc)->Items().Item(1)->Items().ItemNamed("Caption")->SetValue("changed <b>"); }},
      {"a field two levels down",
       [&] { Reminders(doc)->Items().Item(2)->Items().ItemNamed("Params")->Items().Item(0)->SetValue("2"); }},
      {"an attribute", [&] { Reminders(doc)->Items().Item(0)->Properties().Add("x", "1"); }},
      {"an attribute's value", [&] { Reminders(doc)->Items().Item(0)->Properties().Item(0)->SetValue("2"); }},
      {"a record renamed", [&] { Reminders(doc)->Items().Item(3)->SetName("40"); }},
      {"a record deleted", [&] { Reminders(doc)->Items().Delete(1); }},
      {"a record added", [&] { Reminders(doc)->Items().Add("5")->Items().AddStr("Caption", "new"); }},
      {"a field removed", [&] { Reminders(doc)->Items().Item(0)->Items().Clear(); }},
      {"records sorted", [&] { Reminders(doc)->Items().Sort(); }},
      {"a comment among the records", [&] { Reminders(doc)->Items().AddFirst(std::make_unique<xml::TXmlElem>(
                                                "", xml::TXmlNodeKind::Comment))->SetValue(" c "); }},
      {"a counter", [&] { doc.Root()->Items().ItemNamed("Remind_AutoID")->SetValue("9"); }},
      {"the whole document read again", [&] { LoadStoreDocument(doc); }},
      {"every record gone", [&] { Reminders(doc)->Items().Clear(); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    writer.Write(doc);
    // Waiting after each change ties the written text to this one change; without it several
    // snapshots could be merged into one write.
    ASSERT_TRUE(writer.Wait());
    std::string written, onDisk;
    ASSERT_TRUE(writer.WrittenText(written));
    DecryptFileToText(file, g_DataPassPhrase, onDisk);
    // Two comparisons: the text put together by the writer must equal a full save of the document,
    // and the file must decrypt to that same text.
    EXPECT_EQ(written, doc.SaveToString());
    EXPECT_EQ(onDisk, written);
  }
}

// Holds the writer's thread after the first write until released.
struct THeldFirstWrite {
  // Guards the fields below, which the writer's thread and the test both use.
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false, released = false;
  std::vector<uint64_t> done;

  // Called by the writer after each write. Ticket 1 reports that it has arrived and then blocks,
  // which keeps the writer busy; later tickets are only recorded.
  void Done(uint64_t ticket, bool) {
    std::unique_lock<std::mutex> guard(lock);
    done.push_back(ticket);
    if (ticket != 1) return;
    entered = true;
    changed.notify_all();
    // The wait gives up the lock while it sleeps, so the test can take it to look at entered and
    // set released. The ten seconds keep a failing test from hanging.
    changed.wait_for(guard, 10s, [this] { return released; });
  }
};

TEST(StoreWriterTest, SnapshotsThatComeWhileAWriteRunsAreWrittenAsOneWhenItEnds) {
  TempDir dir;
  const std::string file = dir / "data.dat";
  xml::TXmlDocument doc;
  LoadStoreDocument(doc);
  THeldFirstWrite held;
  // Declared after held, so the writer is destroyed first and its callback cannot reach a dead
  // object.
  TStoreWriter writer(file, g_DataPassPhrase, [&](uint64_t ticket, bool ok) { held.Done(ticket, ok); });
  EXPECT_EQ(writer.Write(doc), 1u);
  {
    std::unique_lock<std::mutex> guard(held.lock);
    // Snapshots must not be handed over before the first write has ended in the callback, or the
    // writer could take one of them up too early and the tickets below would differ.
    ASSERT_TRUE(held.changed.wait_for(guard, 10s, [&] { return held.entered; }));
  }
  xml::TXmlElem* caption = Reminders(doc)->Items().Item(0)->Items().ItemNamed("Caption");
  // These get tickets 2, 3 and 4 while the writer is held in the callback for ticket 1.
  for (const char* text : {"second", "third", "fourth"}) {
    caption->SetValue(text);
    writer.Write(doc);
  }
  {
    std::lock_guard<std::mutex> guard(held.lock);
    // Set under the lock, so the change cannot slip in between the waiter's check of the flag and
    // its sleep.
    held.released = true;
  }
  held.changed.notify_all();
  ASSERT_TRUE(writer.Wait());
  // Tickets 2 and 3 are never reported on their own: the newest snapshot stands for them, so a
  // caller must not expect one callback per Write.
  EXPECT_EQ(held.done, (std::vector<uint64_t>{1, 4}));
  EXPECT_EQ(writer.LastTicket(), 4u);
  TRemindRec r;
  // A second store reads the file from disk, which shows that the newest caption was the one
  // written.
  TEventDB(file).GetRemind("1", r);
  EXPECT_EQ(r.Caption, "fourth");
}

TEST(StoreWriterTest, AFailedWriteLeavesTheFileAsWrittenLastAndIsTold) {
  TempDir dir;
  const std::string file = dir / "data.dat";
  xml::TXmlDocument doc;
  LoadStoreDocument(doc);
  std::vector<std::string> done;
  TStoreWriter writer(file, g_DataPassPhrase, [&](uint64_t ticket, bool ok) {
    done.push_back(IntToStr(static_cast<int>(ticket)) + (ok ? " ok" : " failed"));
  });
  std::string text;
  // Before the first successful write there is no written text to give, and the call says so by
  // returning false.
  EXPECT_FALSE(writer.WrittenText(text));
  writer.Write(doc);
  ASSERT_TRUE(writer.Wait());
  const std::string good = ReadBytes(file);
  const std::string goodText = doc.SaveToString();
  // Makes the second text differ from the first, so the checks below can tell an old file from a
  // new one.
  Reminders(doc)->Items().Delete(0);
  {
    // The limit lasts for this block only; the write and the wait for its result both have to fall
    // inside it.
    FileSizeLimit limit(64);  // no file can take the text
    writer.Write(doc);
    EXPECT_FALSE(writer.Wait());
    EXPECT_FALSE(writer.LastOk());
  }
  EXPECT_EQ(ReadBytes(file), good);
  // After a failure the written text is still that of the last success, not the one that was
  // tried, so it keeps matching the file.
  ASSERT_TRUE(writer.WrittenText(text));
  EXPECT_EQ(text, goodText);
  writer.Write(doc);  // the file can be written again
  EXPECT_TRUE(writer.Wait());
  EXPECT_TRUE(writer.LastOk());
  EXPECT_EQ(done, (std::vector<std::string>{"1 ok", "2 failed", "3 ok"}));
}

TEST(StoreWriterTest, TheStoresEndWaitsForItsLastWrite) {
  TempDir dir;
  const std::string file = dir / "data.dat";
  {
    // Nothing here waits for the writer: leaving the block destroys the store, and that alone must
    // get the last of the forty changes to disk.
    TEventDB db(file);
    for (int i = 0; i < 40; ++i) {
      TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1) + i, "r" + IntToStr(i));
      // Ids count from 1 in an empty store, so the record made at i = 0 gets id 1.
      ASSERT_EQ(db.AddRemind(r), i + 1);
    }
  }
  TEventDB again(file);
  ASSERT_EQ(again.RemindCount(), 40);
  TRemindRec r;
  again.GetRemindByIndex(39, r);
  EXPECT_EQ(r.Caption, "r39");
}

// The last number the child reported written, 0 for none.
int LastWritten(const std::string& file) {
  const std::string text = FileExists(file) ? ReadBytes(file) : "";
  // Only a number with its line end counts, so one cut short by the kill is ignored: "12\n13"
  // gives 12.
  const size_t end = text.rfind('\n');
  if (end == std::string::npos) return 0;
  // With end at 0 the subtraction would wrap round, hence the separate case. For "7\n12\n" end is
  // 4 and start is 1, so the number is read from position 2 and gives 12.
  const size_t start = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
  const size_t from = start == std::string::npos ? 0 : start + 1;
  return StrToInt(text.substr(from, end - from));
}

TEST(StoreWriterKillTest, ThirtyKillsDuringBurstsLeaveAWholeStoreWithEveryWrittenChange) {
  TempDir dir;
  // The path's last character is its separator; the child puts its own slash before the file
  // names.
  const std::string folder = dir.Path().substr(0, dir.Path().size() - 1);
  const std::string file = dir / "data.dat", written = dir / "written";
  // The number of records in the store after the previous round. The child numbers its changes on
  // from there, so any higher number comes from the new child.
  int before = 0;
  for (int kill = 0; kill < 30; ++kill) {
    SCOPED_TRACE("kill " + IntToStr(kill + 1));
    char* const args[] = {const_cast<char*>(STORE_WRITER_CHILD), const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, STORE_WRITER_CHILD, nullptr, nullptr, args, environ), 0);
    // Killed after one to three writes of its own, while it goes on.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The target moves with the round: with before at 50 and kill at 4, 4 % 3 is 1 and the loop
    // waits for 52. The deadline ends the wait if the child gets stuck.
    while (LastWritten(written) < before + 1 + kill % 3 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    ::kill(child, SIGKILL);
    int status = 0;
    // Once the child has been reaped it can no longer touch the file, so the store can be opened
    // and judged.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that could not start its work or record a number exits with code 2 or 3, which would
    // otherwise look like a successful kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    const int reported = LastWritten(written);
    ASSERT_GT(reported, before) << "no write completed";
    TEventDB store(file);
    ASSERT_EQ(store.LoadError(), "");
    const int held = store.RemindCount();
    // The store may hold more than was reported, as the kill can fall between a finished write and
    // the line that records it. It may never hold less.
    EXPECT_GE(held, reported);
    TRemindRec r;
    for (int i = 0; i < held; ++i) {
      store.GetRemindByIndex(i, r);
      // Record i must be number i + 1 with the matching caption, so a gap, a swap or a
      // half-written record shows up.
      ASSERT_EQ(r.ID + " " + r.Caption, IntToStr(i + 1) + " change " + IntToStr(i + 1));
    }
    // Takes what the store holds, not what was reported, because the next child counts on from the
    // file.
    before = held;
  }
}

}  // namespace
