// The kill test's child: bursts of changes to the store file in the folder
// of argv[1], each handed to a store writer; after each write that
// succeeded, the number of the change it holds is appended to "written" in
// that folder. The store's n-th record is named n and its caption is
// "change n"; the root's <Last> holds the number of the last change. The
// child goes on until it is killed, from what the file held.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "events/StoreWriter.h"
#include "events/uXml.h"
#include "wkUnits/wkEncrypt.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1], file = folder + "/data.dat";
  const int written = ::open((folder + "/written").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (written < 0) return 2;
  xml::TXmlDocument doc;
  doc.Options.AutoIndent = true;
  std::string text;
  DecryptFileToText(file, g_DataPassPhrase, text);
  doc.LoadFromString(text.empty() ? TEventDB::BuildDefaultDocument() : text);
  xml::TXmlElem* section = doc.Root()->Items().ItemNamed("Remind");
  xml::TXmlElem* last = doc.Root()->Items().ItemNamed("Last");
  if (!last) last = doc.Root()->Items().Add("Last");
  // Each change hands one snapshot over, so the change's number is its
  // ticket plus the changes the file held.
  const int held = section->ChildsCount();
  TStoreWriter writer(file, g_DataPassPhrase, [&](uint64_t ticket, bool ok) {
    if (!ok) return;
    const std::string line = std::to_string(held + static_cast<int>(ticket)) + "\n";
    if (::write(written, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
  });
  for (int n = held + 1;; ++n) {
    const std::string name = std::to_string(n);
    section->Items().Add(name)->Items().AddStr("Caption", "change " + name);
    last->SetValue(name);
    writer.Write(doc);
    // A burst of 25 changes, then a moment for the writer.
    if (n % 25 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
