#pragma once
// The note of a reminder: a skin picture with the reminder's title and text
// drawn on it, in a layered window that never takes the focus. It shakes when
// shown, blinks while open and closes itself after a count-down; the
// reminder's action-parameter string says how (window mode, place, alpha,
// closing, skin, sound, action).
#include <QImage>
#include <QRect>
#include <string>

#include "platform/vcl/LayeredWindow.h"

class QTimer;
class TwkFormLangRes;
namespace vcl {
class TTimer;
}

class TFrmAct_Win_Note : public vcl::TLayeredWindow {
  Q_OBJECT
 public:
  // FormState 1 embeds the note in the desktop, 2 keeps it on top, anything
  // else gives a plain window.
  explicit TFrmAct_Win_Note(int FormState);
  ~TFrmAct_Win_Note() override;

  // Loads the skin of SkinIni, draws Text and TitleShown on its picture and
  // refreshes the window.
  void LoadSkinAndDraw();
  // Shows the picture at the window's place with the constant alpha Alpha;
  // with Blink, Alpha first becomes 100 or 255, alternating on each call of
  // any note.
  void RefreshLayered(bool Blink);
  // Puts the window at ShowPos on the screen.
  void PlaceWindow();
  // Shows the note without activating it, shaking it, and starts the
  // count-down when AutoCloseSec > 0.
  void ShowNote();

  int Alpha = 255;  // the constant alpha is its low byte
  std::string SkinFolder;
  std::string ImagePath;
  std::string SkinIni;  // '' when the name leads out of SkinFolder
  std::string ShowPos;
  int ShowPosX = 0, ShowPosY = 0;
  // The name the note was shown with (its reminder's id), by which an open
  // note is found; the window's title is Title.
  std::string Caption;
  std::string Title, TitleShown, Text;
  int AutoCloseSec = 0;  // 0 stays open
  bool IsTest = false;
  QRect TextRect, TitleRect;
  QImage Picture;

  vcl::TTimer* Timer1;        // blinks every second
  vcl::TTimer* tmrCountDown;  // one step a second while AutoCloseSec > 0
  TwkFormLangRes* LangFrm;

  // The pause after each step of the shake; tests shorten it.
  static int ShakePause;  // ms, 40

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void CountDownStep();
  void ShakeStep();
  // Keeps the note a transient of the topmost modal dialog, which then
  // leaves its mouse input alone.
  void FollowModalDialog();

  bool dragging_ = false;
  QPoint grabPoint_;
  int shakeStep_ = 0;
  QTimer* shakeTimer_;
};

// The open note named Caption; nullptr when there is none.
TFrmAct_Win_Note* FindNoteWindow(const std::string& Caption);

// Shows the note of a reminder: Caption names the note (the reminder's id),
// Title is the reminder's list line and the window's title, Text its
// description and Params its action-parameter string; Params without a skin
// take the skin "default". A note of that Caption that is open already is
// only brought to the top.
void ShowNoteWindow(const std::string& Caption, const std::string& Title, const std::string& Text,
                    const std::string& Params);

// The main window's player; it loops the sound until StopSound.
void PlaySoundFile(const std::string& FileName);
void StopSound();
