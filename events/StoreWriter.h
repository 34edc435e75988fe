#pragma once
// The event store's file, written on a thread of its own. A write starts
// from a snapshot taken on the caller's thread: the texts of the records
// (the nodes two levels below the root), each kept from the snapshot before
// while its record is unchanged, and the lines between them. The thread
// joins them, enciphers the text and replaces the file atomically, so the
// file always holds one whole snapshot. Snapshots that come while a write
// runs wait as one: a later one takes the place of the one waiting. The
// texts of the records as loaded are made on the writer's thread too, from
// the text they were read from.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/xml/SimpleXml.h"

class TStoreWriter {
 public:
  // Runs on the writer's thread after each write, with the ticket of the
  // snapshot written and whether the file now holds it.
  using TDone = std::function<void(uint64_t Ticket, bool Ok)>;
  TStoreWriter(std::string FileName, std::string PassPhrase, TDone Done = {});
  // Waits for the last write.
  ~TStoreWriter();
  TStoreWriter(const TStoreWriter&) = delete;
  TStoreWriter& operator=(const TStoreWriter&) = delete;

  // Doc was read from Text, which the file holds: the texts of its records
  // are made from Text on the writer's thread, and WrittenText gives Text
  // until a write succeeds. Before the first Write.
  void Start(const xml::TXmlDocument& Doc, std::string Text);
  // Takes a snapshot of Doc and hands it over; the write starts at once
  // when none runs. Returns its ticket: 1, 2, ... in order. Raises
  // EXmlError for a document that cannot be written (nothing is handed over).
  uint64_t Write(const xml::TXmlDocument& Doc);
  // Waits until no write runs or waits; true when the last write succeeded
  // (also when there was none).
  bool Wait();
  // False while the last write that ended failed.
  bool LastOk() const;
  // The ticket of the last snapshot handed over, 0 before the first.
  uint64_t LastTicket() const;
  // The ticket of the last snapshot written, 0 when none was.
  uint64_t WrittenTicket() const;
  // The text of the last snapshot written; false (Text untouched) when
  // none was.
  bool WrittenText(std::string& Text) const;

 private:
  // A part of a snapshot: a text, or the Loaded-th record's text as made
  // from the loaded text (not yet made when the snapshot was taken).
  struct TPart {
    std::shared_ptr<const std::string> Text;
    size_t Loaded = 0;
  };
  using TTexts = std::vector<std::shared_ptr<const std::string>>;
  using TParts = std::vector<TPart>;
  struct TSnapshot {
    uint64_t Ticket = 0;
    TParts Parts;
  };
  struct TRecordText {
    const xml::TXmlElem* Node;
    uint64_t Stamp;
    std::shared_ptr<const std::string> Text;  // nullptr: the Loaded-th made
    size_t Loaded;
  };

  void Run();
  // The texts of the records of Text, in document order; none when it
  // cannot be written.
  static TTexts RecordTexts(const xml::TXmlOptions& options, const std::string& text);
  // The parts' text; false when one is a made text that is missing.
  static bool Join(const TParts& parts, const TTexts* made, std::string& text);

  const std::string fileName_, passPhrase_;
  const TDone done_;
  // The records of the last snapshot and their texts, in document order;
  // used on the caller's thread only.
  std::vector<TRecordText> records_;
  size_t parts_ = 0;  // how many the last snapshot had
  uint64_t tickets_ = 0;
  bool adopted_ = true;  // the records' texts made from the loaded text taken

  mutable std::mutex lock_;
  std::condition_variable wake_, idle_;
  std::unique_ptr<TSnapshot> waiting_;
  bool running_ = false, stop_ = false, lastOk_ = true;
  TSnapshot written_;
  std::shared_ptr<const TTexts> writtenMade_;  // the made texts written_ needs
  bool haveWritten_ = false;
  // Start's work: the loaded text and its options, and the records' texts
  // made from it (nullptr until they are).
  std::string loaded_;
  xml::TXmlOptions loadedOptions_;
  bool making_ = false;
  std::shared_ptr<const TTexts> made_;
  std::thread thread_;
};
