#pragma once
// The common library's share of the public procedures: counting double-byte
// characters, the average character size of a font, the note input dialog
// and the splitter of "/"-separated skin fields.
#include <QSize>
#include <functional>
#include <string>

class QDialog;
class QFont;

// Characters of a GBK text: a lead byte (0x81..0xFE) and the byte after it
// are one character; any other byte is one; a lead byte at the very end is
// an incomplete character and counts nothing.
int DbcsCharCount(const std::string& S);

// Width: the advance of "A".."Z" and "a".."z" in Font divided by 52 (whole
// pixels); height: the font's text height.
QSize AverageCharSize(const QFont& Font);

// A modal dialog titled Caption asking, below Prompt, for a note text and
// one of the eight note colour schemes, laid out in dialog units of Font.
// On OK, Text and ColorIndex (0..7) take the choice and the result is true;
// otherwise both are left and the result is false.
bool InputNoteDialog(const std::string& Caption, const std::string& Prompt, const QFont& Font, int& ColorIndex,
                     std::string& Text);

// Answers the note input dialog in place of the user: it gets the dialog
// built and filled (controls "lblPrompt", "edtText", "lblColor", "cbbColor",
// "btnOK", "btnCancel"), may change them, and ends it (accept, reject or a
// button's click). nullptr: the dialog waits for the user.
using TInputNoteAnswerer = std::function<void(QDialog& Dialog)>;
void InstallInputNoteAnswerer(TInputNoteAnswerer Answerer);

// Walks the first Count "/"-separated fields of S: fields 0..3 go to F0..F3,
// each when a "/" follows it (field 3 also when it is the rest of S); Head
// gets the fields walked joined by "/". Where no "/" is left, the rest of S
// ends Head and the walk.
void SplitSlashFields(const std::string& S, int Count, std::string& F0, std::string& F1, std::string& F2,
                      std::string& F3, std::string& Head);
