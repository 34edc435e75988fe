#pragma once
// The short-note store: the pages of every note panel in "ShortNote.ini"
// (g_ShortNoteFile), one section per panel named by its skin file's path
// inside the skins folder, keys "NoteText1".."NoteTextN" in page order, line
// breaks kept as the six characters "#$D#$A". g_NoteCount and g_NoteIndex
// (uPanelGlobals) describe the panel last counted. Every call opens the file
// anew; nothing is cached.
#include <string>

// The store's section of SkinFile: its path inside g_SkinsPath ('/' between
// folders, or '\' when the file holds only that form), or the path itself for
// a file elsewhere.
std::string NoteSection(const std::string& SkinFile);
// The keys of the section of SkinFile, at least 1.
int CountNotes(const std::string& SkinFile);
// g_NoteCount := CountNotes(SkinFile); g_NoteIndex is lowered to it.
void LoadNoteCount(const std::string& SkinFile);
// Page g_NoteIndex of Section, '' when it has none.
void GetNoteText(const std::string& Section, std::string& Text);
void SetNoteText(const std::string& Section, const std::string& Text);
// A new last page holding Text, which becomes the current one.
void AddNote(const std::string& Section, const std::string& Text);
// Deletes page IndexText (a decimal number): the pages after it move down
// one and g_NoteIndex is lowered to the new count. The only page is kept
// (its text too) and the count and index become 1. A number outside
// 1..g_NoteCount changes nothing; a text that is no number throws
// EConvertError before anything changes. The file is written once; when that
// fails nothing changes.
void DeleteNote(const std::string& Section, const std::string& IndexText);

// Stored form and shown form of a note text: "#$D#$A" and CR LF.
std::string NoteTextToLines(const std::string& Stored);
std::string NoteTextFromLines(const std::string& Lines);
