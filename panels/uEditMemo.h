#pragma once
// The in-place note editor: a borderless window over a note panel's text
// area whose only control is the memo mmo1. It runs modally for its caller
// (EditMemoInPlace returns when it closes) while the panels keep their
// mouse: a press on the panel saves and closes it, a move saves. At most
// one exists; FormEditMemo holds it while it is open.
#include <QWidget>
#include <string>

class QEventLoop;
class QKeyEvent;
class QPlainTextEdit;

// What the note and SMS editors share: the memo, the look taken from a font
// spec and a colour text, the text in its stored form, the modal run (see
// EditInPlace).
class TFormEditInPlace : public QWidget {
 public:
  explicit TFormEditInPlace(const char* Name);
  ~TFormEditInPlace() override;

  // The memo's font from the first four fields of FontSpec (face, size in
  // pixels, colour, bold when "1"), its background from EditColor.
  void ApplyLook(const std::string& FontSpec, const std::string& EditColor);
  // The text with line breaks as "#$D#$A", and back.
  std::string StoredText() const;
  void SetStoredText(const std::string& Text);
  // Placed at (X - 1, Y - 3), Width x Height, topmost with StayOnTop; runs
  // until it closes; true when it closed with OK.
  bool RunModal(int X, int Y, int Width, int Height, bool StayOnTop);
  // Closes it; Ok is the result of the modal run.
  void CloseEditor(bool Ok);

  QPlainTextEdit* mmo1;

 protected:
  // False when the memo refuses the key.
  virtual bool AcceptKey(const QKeyEvent& Key);
  // Runs once as it closes.
  virtual void FormClose() {}
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  QEventLoop* loop_ = nullptr;
  bool ok_ = false, closed_ = false;
};

class TFormEditMemo : public TFormEditInPlace {
 public:
  TFormEditMemo();

 protected:
  // The text goes to g_NoteText.
  void FormClose() override;
};

extern TFormEditMemo* FormEditMemo;

// One in-place editor's run, held in Open while it is open: when Open holds
// one it is only raised, and the result is false; otherwise the editor New()
// makes opens on Text (stored form) at (X, Y), Width x Height, in FontSpec
// and EditColor, and is freed once it closed; true when it closed with OK.
template <class TForm, class TNew>
bool EditInPlace(TForm*& Open, TNew New, int X, int Y, int Width, int Height, const std::string& Text,
                 const std::string& FontSpec, const std::string& EditColor, bool StayOnTop) {
  if (Open) {
    Open->raise();
    return false;
  }
  TForm* form = New();
  Open = form;
  form->ApplyLook(FontSpec, EditColor);
  form->SetStoredText(Text);
  const bool ok = form->RunModal(X, Y, Width, Height, StayOnTop);
  Open = nullptr;
  delete form;
  return ok;
}

// Opens the note editor on Text (stored form) at (X, Y), Width x Height,
// with g_NoteFont and g_NoteEditColor; true when it closed with OK. When
// one is open it is only raised, and the result is false.
bool EditMemoInPlace(int X, int Y, int Width, int Height, const std::string& Text, bool StayOnTop);
// Closes the open note editor (Ok its result); nothing when none is open.
void CloseEditMemo(bool Ok);
