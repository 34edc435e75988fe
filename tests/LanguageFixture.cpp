/*
 * Reads and writes language.ini files for tests, and keeps one installed as the message table for
 * as long as a fixture lives.
 */
#include "tests/LanguageFixture.h"

#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"

std::string ShippedLanguage(const std::string& Language) {
  return ReadBytes(ResourceFile("Lang/" + Language + "/language.ini"));
}

std::string WriteLanguage(const std::string& AppPath, const std::string& Language, const std::string& Text) {
  const std::string folder = AppPath + "Lang/" + Language + "/";
  ForceDirectories(folder);
  WriteBytes(folder + "language.ini", Text);
  return folder + "language.ini";
}

std::vector<std::string> AddedTexts(const std::string& Before, const std::string& After) {
  TStringList before, after;
  before.SetText(Before);
  after.SetText(After);
  std::vector<std::string> added;
  for (int i = 0; i < after.Count(); ++i) {
    const std::string& line = after[i];
    const std::string key = line.substr(0, line.find('='));
    // The whole line is looked up, not its key, so a changed value counts as added: "A=1" before
    // and "A=2" after returns "A=2". Only the key is checked for "_Font".
    if (before.IndexOf(line) < 0 && key.find("_Font") == std::string::npos) added.push_back(line);
  }
  return added;
}

TLanguageFixture::TLanguageFixture(const std::string& Text) : file_(dir_ / "language.ini"), table_(&owner_) {
  WriteBytes(file_, Text);
  table_.SetLangFileName(file_);
  InstallMessageTable(&table_);
}

// Runs before table_ is destroyed, so the installed pointer does not outlive it.
TLanguageFixture::~TLanguageFixture() { InstallMessageTable(nullptr); }

void TLanguageFixture::ReadMessages() { win::TIniFile(file_).ReadSectionValues("TFrmMain", table_.MsgList); }
