/*
 * Saves the event document from a background thread while the caller goes on editing it. Write, on
 * the caller's thread, reuses the texts of records it finds unchanged and serialises the others;
 * Run joins the parts and enciphers them into the file. lock_ guards what both threads use, while
 * records_, parts_, tickets_ and adopted_ have no lock, so Start, Write and LastTicket belong on
 * one thread.
 */
#include "events/StoreWriter.h"

#include <algorithm>

#include "wkUnits/wkEncrypt.h"

namespace {

// The records: the children of the root's children.
constexpr int kRecordDepth = 2;
// How far past its place a record of the last snapshot is looked for:
// records are added at the end, and deleted a few at a time.
constexpr size_t kLookAhead = 64;

}  // namespace

TStoreWriter::TStoreWriter(std::string FileName, std::string PassPhrase, TDone Done)
    : fileName_(std::move(FileName)), passPhrase_(std::move(PassPhrase)), done_(std::move(Done)) {
  // Started in the body, when the lock, the conditions and the flags that Run reads exist.
  thread_ = std::thread([this] { Run(); });
}

TStoreWriter::~TStoreWriter() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void TStoreWriter::Start(const xml::TXmlDocument& Doc, std::string Text) {
  records_.clear();
  Doc.SaveInParts(kRecordDepth, [&](std::string_view, const xml::TXmlElem* node) {
    // The last value numbers the record; RecordTexts walks the same content in the same order, so
    // number n means one record in both lists.
    if (node) records_.push_back({node, node->Stamp(), nullptr, records_.size()});
  });
  adopted_ = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    loaded_ = std::move(Text);
    loadedOptions_ = Doc.Options;
    making_ = true;
  }
  wake_.notify_one();
}

TStoreWriter::TTexts TStoreWriter::RecordTexts(const xml::TXmlOptions& options, const std::string& text) {
  TTexts texts;
  try {
    // A second document is parsed here because the caller may be changing its own meanwhile.
    xml::TXmlDocument doc;
    doc.Options = options;
    doc.LoadFromString(text);
    doc.SaveInParts(kRecordDepth, [&](std::string_view, const xml::TXmlElem* node) {
      if (node) texts.push_back(std::make_shared<const std::string>(node->SaveToString(kRecordDepth)));
    });
  } catch (const std::exception&) {
    // With an empty list, Write serialises the records itself; a snapshot already waiting for
    // these texts fails in Join.
    texts.clear();
  }
  return texts;
}

uint64_t TStoreWriter::Write(const xml::TXmlDocument& Doc) {
  std::shared_ptr<const TTexts> made;
  if (!adopted_) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!making_) {
      made = made_;
      made_.reset();
      adopted_ = true;
    }
  }
  if (adopted_) {
    // The records as loaded take the texts made for them; without them
    // (the loaded text gave other records) they are made anew.
    for (TRecordText& record : records_)
      if (!record.Text && made && record.Loaded < made->size()) record.Text = (*made)[record.Loaded];
  }
  auto snapshot = std::make_unique<TSnapshot>();
  TParts& parts = snapshot->Parts;
  parts.reserve(parts_ + 16);
  std::vector<TRecordText> records;
  records.reserve(records_.size() + 16);
  size_t at = 0;  // where the next record is looked for in the last snapshot
  const auto part = [&](std::string_view text, const xml::TXmlElem* node) {
    if (!node) {
      parts.push_back({std::make_shared<const std::string>(text)});
      return;
    }
    const size_t end = std::min(records_.size(), at + kLookAhead);
    // Old Node pointers may belong to deleted records, so they are compared and not dereferenced.
    // With A, B, C before and A, C now, C is found one place on and the search continues behind
    // it. A new record is not found and leaves the place as it was. After 64 deletions in a row
    // the rest is serialised again, which costs time but gives the same text.
    size_t known = at;
    while (known < end && records_[known].Node != node) ++known;
    if (known < end) at = known + 1;
    // A missing text is acceptable only before adoption, when the writer's thread can still supply
    // it by its Loaded number.
    if (known < end && records_[known].Stamp == node->Stamp() && (records_[known].Text || !adopted_))
      records.push_back(std::move(records_[known]));
    else
      records.push_back(
          {node, node->Stamp(), std::make_shared<const std::string>(node->SaveToString(kRecordDepth)), 0});
    parts.push_back({records.back().Text, records.back().Loaded});
  };
  try {
    Doc.SaveInParts(kRecordDepth, part);
  } catch (...) {
    // The next Write then serialises every record; no ticket was used.
    records_.clear();  // some were moved out
    adopted_ = true;
    throw;
  }
  records_ = std::move(records);
  parts_ = parts.size();
  snapshot->Ticket = ++tickets_;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // If 5 and 6 arrive while 4 is written, 5 is dropped and done_ hears of 4 and 6.
    waiting_ = std::move(snapshot);
  }
  wake_.notify_one();
  return tickets_;
}

bool TStoreWriter::Wait() {
  std::unique_lock<std::mutex> guard(lock_);
  // Calling this from done_ would never return, as running_ stays set until done_ has ended.
  idle_.wait(guard, [this] { return !running_ && !waiting_; });
  return lastOk_;
}

bool TStoreWriter::LastOk() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lastOk_;
}

uint64_t TStoreWriter::LastTicket() const { return tickets_; }

uint64_t TStoreWriter::WrittenTicket() const {
  std::lock_guard<std::mutex> guard(lock_);
  return haveWritten_ ? written_.Ticket : 0;
}

bool TStoreWriter::WrittenText(std::string& Text) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (haveWritten_) return Join(written_.Parts, writtenMade_.get(), Text);
  if (loaded_.empty()) return false;
  Text = loaded_;
  return true;
}

bool TStoreWriter::Join(const TParts& parts, const TTexts* made, std::string& text) {
  const auto textOf = [made](const TPart& part) -> const std::string* {
    if (part.Text) return part.Text.get();
    return made && part.Loaded < made->size() ? (*made)[part.Loaded].get() : nullptr;
  };
  // This pass finds a missing part before text is touched and gives the size for one allocation.
  size_t size = 0;
  for (const TPart& part : parts) {
    const std::string* piece = textOf(part);
    if (!piece) return false;
    size += piece->size();
  }
  text.clear();
  text.reserve(size);
  for (const TPart& part : parts) text += *textOf(part);
  return true;
}

void TStoreWriter::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  // The texts made from the loaded text, for snapshots taken before the
  // caller took them.
  std::shared_ptr<const TTexts> made;
  for (;;) {
    wake_.wait(guard, [this] { return making_ || waiting_ || stop_; });
    // Comes before waiting_, so the loaded records' texts are ready when a snapshot needs them.
    if (making_) {
      guard.unlock();
      made = std::make_shared<const TTexts>(RecordTexts(loadedOptions_, loaded_));
      guard.lock();
      made_ = made;
      making_ = false;
      continue;
    }
    if (!waiting_) return;  // stopped, nothing left
    const std::unique_ptr<TSnapshot> snapshot = std::move(waiting_);
    running_ = true;
    guard.unlock();
    const bool loadedTexts = std::any_of(snapshot->Parts.begin(), snapshot->Parts.end(),
                                         [](const TPart& part) { return !part.Text; });
    bool ok = false;
    std::string text;
    try {
      ok = Join(snapshot->Parts, made.get(), text) && EncryptTextToFile(fileName_, text, passPhrase_);
    } catch (const std::exception&) {
      ok = false;
    }
    text.clear();
    text.shrink_to_fit();
    // Called without the lock, so it may ask LastOk or WrittenTicket, which still answer for the
    // write before.
    if (done_) done_(snapshot->Ticket, ok);
    guard.lock();
    running_ = false;
    lastOk_ = ok;
    if (ok) {
      written_ = std::move(*snapshot);
      writtenMade_ = loadedTexts ? made : nullptr;
      haveWritten_ = true;
      // From here on WrittenText joins written_, so the loaded text can go.
      loaded_.clear();
      loaded_.shrink_to_fit();
    }
    // Once the caller took them, snapshots to come hold their own texts.
    if (!loadedTexts && !made_) made.reset();
    idle_.notify_all();
  }
}
