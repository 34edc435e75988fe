#pragma once
// The note-window settings dialog: the part of a reminder's parameter string
// that says how its note window looks, where it opens and when it closes.
#include <QDialog>
#include <string>

#include "platform/rtl/Classes.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class TwkFormLangRes;

class TFrmActCfg_Win_Note : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmActCfg_Win_Note(QWidget* parent = nullptr);
  ~TFrmActCfg_Win_Note() override;

  QLabel* lblBlend;
  QSlider* tckbBlend;
  QLabel* lblZoom;
  QRadioButton* rbAutoClose;
  QSpinBox* seAutoClose;
  QLabel* lblSecond;
  QRadioButton* rbNoClose;
  QLabel* lblSkins;
  QComboBox* cbbSkins;
  QLabel* lblFormState;
  QComboBox* cbbFormState;
  QGroupBox* grpShowPos;
  QComboBox* cbbShowPos;
  QLabel* lblShowPosX;
  QSpinBox* seShowPosX;
  QLabel* lblShowPosY;
  QSpinBox* seShowPosY;
  QPushButton* btnTest;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  TwkFormLangRes* LangFrm;

  // The skins of NoteWindowSkins() in the skins list.
  void FillSkinsList();
  // Sets the controls from a parameter string; what it lacks stays as it is.
  void LoadParams(const std::string& Params);
  // The controls' settings as a parameter string.
  std::string GetParams() const;
  // Shows a test note with the current settings, named after the dialog.
  void btnTestClick();

 private:
  void FormCreate();
  void tckbBlendChange();
  void cbbShowPosChange();

  TStringList skins_;  // the skins list's entries, as stored
};

// Every note-window skin below g_ResPath + "WinRemind/": the path of its
// ".ini" file relative to that folder, without the extension and with '\'
// between folders ("Blue\Note"), sorted.
TStringList NoteWindowSkins();

// Edits the note-window part of Params in the dialog; on OK Params becomes
// the dialog's string (the other keys dropped) and the result is true.
bool EditNoteWindowParams(std::string& Params);
