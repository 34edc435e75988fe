/*
 * Maps the page operations of note panels onto numbered keys of an INI file. The two counting
 * functions take a skin file and derive its section through NoteSection; the page functions take
 * the section name itself. They work on the shared g_NoteIndex and g_NoteCount, so LoadNoteCount
 * has to run for the same panel first. Page texts are stored as given; converting line breaks is
 * left to the two NoteText functions.
 */
#include "panels/uShortNote.h"

#include <algorithm>
#include <vector>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "wkUnits/FReplace.h"

namespace {

std::string PageKey(int Page) { return "NoteText" + std::to_string(Page); }

}  // namespace

std::string NoteSection(const std::string& SkinFile) {
  if (g_SkinsPath.empty() || SkinFile.compare(0, g_SkinsPath.size(), g_SkinsPath) != 0) return SkinFile;
  const std::string section = SkinFile.substr(g_SkinsPath.size());
  // Notes may name the folders with '\' as the panel list does; the form the
  // file holds is the one used.
  std::string backslashed = section;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  const win::TIniFile store(g_ShortNoteFile);
  // The '\' form wins only when its section exists and the '/' form's does not, so a panel without
  // notes starts under '/'.
  return backslashed != section && !store.SectionExists(section) && store.SectionExists(backslashed) ? backslashed
                                                                                                     : section;
}

int CountNotes(const std::string& SkinFile) {
  const size_t keys = win::GetPrivateProfileKeys(NoteSection(SkinFile), g_ShortNoteFile).size();
  // A section without keys still counts as one page, so page 1 can be shown and written. The cap
  // of 1048576 keeps the cast within int.
  return keys > 0 ? static_cast<int>(std::min<size_t>(keys, 1u << 20)) : 1;
}

void LoadNoteCount(const std::string& SkinFile) {
  g_NoteCount = CountNotes(SkinFile);
  if (g_NoteCount < g_NoteIndex) g_NoteIndex = g_NoteCount;
}

void GetNoteText(const std::string& Section, std::string& Text) {
  Text = win::GetPrivateProfileString(Section, PageKey(g_NoteIndex), "", g_ShortNoteFile);
}

void SetNoteText(const std::string& Section, const std::string& Text) {
  win::WritePrivateProfileString(Section, PageKey(g_NoteIndex), Text, g_ShortNoteFile);
}

void AddNote(const std::string& Section, const std::string& Text) {
  win::WritePrivateProfileString(Section, PageKey(g_NoteCount + 1), Text, g_ShortNoteFile);
  ++g_NoteCount;
  g_NoteIndex = g_NoteCount;
}

void DeleteNote(const std::string& Section, const std::string& IndexText) {
  const int page = StrToInt(IndexText);
  // A page the panel does not have would shift or drop the others.
  if (page < 1 || page > g_NoteCount) return;
  const int count = g_NoteCount - 1;
  if (count == 0) {
    g_NoteCount = g_NoteIndex = 1;
    return;
  }
  {
    // One write of the whole change: a cut-off delete leaves the old pages.
    win::TProfileWriteBuffer buffered(g_ShortNoteFile);
    // Going upward, each page is read before it is overwritten. Deleting page 2 of 4 copies 3 to 2
    // and 4 to 3, then removes key 4.
    for (int i = page; i <= count; ++i)
      win::WritePrivateProfileString(
          Section, PageKey(i), win::GetPrivateProfileString(Section, PageKey(i + 1), "", g_ShortNoteFile),
          g_ShortNoteFile);
    win::DeletePrivateProfileKey(Section, PageKey(count + 1), g_ShortNoteFile);
    // The globals change only after the flush succeeds, so they keep matching the file.
    if (!buffered.Flush()) return;
  }
  g_NoteCount = count;
  if (count < g_NoteIndex) g_NoteIndex = count;
}

std::string NoteTextToLines(const std::string& Stored) { return MbcsReplaceAll(Stored, "#$D#$A", "\r\n", true); }

std::string NoteTextFromLines(const std::string& Lines) {
  // The editor gives LF alone; both forms are one break.
  std::string text;
  for (size_t i = 0; i < Lines.size(); ++i) {
    // The CR of a CR LF pair is skipped and its LF writes the break; a lone CR makes a break too.
    if (Lines[i] == '\r' && i + 1 < Lines.size() && Lines[i + 1] == '\n') continue;
    if (Lines[i] == '\n' || Lines[i] == '\r')
      text += "#$D#$A";
    else
      text += Lines[i];
  }
  return text;
}
