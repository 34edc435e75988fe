#pragma once
// Language files for tests: the shipped ones, and a file of a test's own
// installed as the main window's message table.
#include <QWidget>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkMsgLangRes.h"

// The bytes of the shipped language file of folder Language ("English").
std::string ShippedLanguage(const std::string& Language);

// The language file of folder Language in the program folder AppPath, where
// choosing that language finds it, holding Text; returns its name.
std::string WriteLanguage(const std::string& AppPath, const std::string& Language, const std::string& Text);

// The lines of After that Before lacks, but a form's font entries (Name_Font...),
// which every form writes back at its first translation.
std::vector<std::string> AddedTexts(const std::string& Before, const std::string& After);

// A language file holding Text in a folder of its own, installed as the
// program's message table while the fixture lives: forms built meanwhile take
// their captions from it and write back the ones it lacks.
class TLanguageFixture {
 public:
  explicit TLanguageFixture(const std::string& Text);
  ~TLanguageFixture();
  TLanguageFixture(const TLanguageFixture&) = delete;
  TLanguageFixture& operator=(const TLanguageFixture&) = delete;

  const std::string& FileName() const { return file_; }
  TwkMsgLangRes& Table() { return table_; }
  // The table's lines from the file's main window section, as the program
  // reads them at start-up.
  void ReadMessages();

 private:
  TempDir dir_;
  std::string file_;
  QWidget owner_;
  TwkMsgLangRes table_;
};
