#pragma once
// The reminder editor: caption, description, start, lead time, note skin,
// sound and action on the first page, the recurrence on the second. OK saves
// the reminder in g_EventDB with its next alarm and brings today's pending
// list in line. One editor at a time.
#include <QDialog>
#include <string>

#include "events/uXml.h"
#include "platform/rtl/Classes.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class TRecurrencePanel;
class TwkDatePicker;
class TwkFormLangRes;

// What keeps a reminder from being saved.
enum TRemindInputFault { rifNone, rifNoCaption, rifCaptionChar, rifDescChar, rifEndBeforeStart };
TRemindInputFault CheckRemindInput(const TRemindRec& Remind);

// Params (character 1 between entries) with PlaySound and Action set to
// Sound and Action, each removed when blank.
std::string RemindParams(const std::string& Params, const std::string& Sound, const std::string& Action);

// The sound file Sound names: an absolute path as it stands, any other
// below g_ResPath + "Sounds/"; '' when there is no such file.
std::string RemindSoundFile(const std::string& Sound);

// Stores Remind in g_EventDB, added when IsNew (Remind.ID becomes the new
// id), else updated; then g_RemindList follows it and ListChanged says
// whether it changed. False when there is no store or it refused the save.
bool SaveRemind(TRemindRec& Remind, bool IsNew, bool& ListChanged);

class TFrmNewRemind : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmNewRemind(QWidget* parent = nullptr);
  ~TFrmNewRemind() override;

  QTabWidget* PageControl1;
  QWidget* tsRemind;
  QWidget* tsRecurring;
  QLabel* lblCaption;
  QLineEdit* edtCaption;
  QLabel* lblDesc;
  QPlainTextEdit* mmoDesc;
  QLabel* lblStartTime;
  TwkDatePicker* sfdpkStartDate;
  QCheckBox* chkUseTime;
  QTimeEdit* dtpStartTime;
  QLabel* lblAhead;
  QSpinBox* seAheadCount;
  QComboBox* cbbAheadType;
  QGroupBox* grpWebRemind;
  QCheckBox* chkEmail;
  QCheckBox* chkSMSR;
  QCheckBox* chkSync;
  QLabel* lblRemindDlg;
  QComboBox* cbbRemindDlg;
  QToolButton* btnDlgAdv;
  QToolButton* btnPreview;
  QCheckBox* chkPlaySound;
  QComboBox* cbbSound;
  QToolButton* btnBrowseSoundFile;
  QToolButton* btnPlaySound;
  QToolButton* btnStopSound;
  QCheckBox* chkAction;
  QComboBox* cbbActions;
  QToolButton* spbActionDIYSel1;
  QCheckBox* chkFinished;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  TRecurrencePanel* Recurrence;
  TwkFormLangRes* LangFrm;

  std::string ID;  // '' for a new reminder
  bool IsNew = true;
  bool ListChanged = false;  // today's pending list changed on save
  TStringList ParamList;     // the action-parameter string as Name=Value lines
  TRemindRec Saved;          // the record as saved

  // The controls from a reminder (its Params included).
  void LoadRemind(const TRemindRec& Remind);
  // ParamList from an action-parameter string, with its skin, sound and action
  // shown.
  void LoadParams(const std::string& Params);
  // The reminder the controls describe, its next alarm computed from now.
  TRemindRec BuildRemind() const;
  // Checks, builds and saves; a fault or a refused save gives a warning and
  // false, and the dialog stays open. True closes it with OK.
  bool btnOKClick();
  // The note of the reminder as it stands, with its sound but never its action.
  void btnPreviewClick();
  void btnPlaySoundClick();
  void btnStopSoundClick();
  void btnDlgAdvClick();

 protected:
  void done(int Result) override;

 private:
  void FormCreate();
  void cbbRemindDlgChange();
  void btnBrowseSoundFileClick();
  void spbActionDIYSel1Click();
  void SelectSkin(const std::string& Skin);
  std::string ActionText() const;

  TRemindRec loaded_;         // the record the dialog was filled from
  TStringList skins_;         // the skins combo's entries, as stored
  bool playedSound_ = false;  // a sound of the dialog may still play
};

// The open editor; nullptr when none is open.
TFrmNewRemind* OpenRemindEditor();

// The entry points. With no store they only reset their output; with an
// editor open they bring it to the top instead. The New family raises
// Exception("New Remind failed") when the dialog is cancelled.
void NewRemind(bool& ListChanged, TRemindRec& Remind);
// The start date preset to Year-Month-Day (today when that is no date); the
// calendar page shows the start date after the save.
void NewRemindOnDate(bool& ListChanged, int Year, int Month, int Day, TRemindRec& Remind);
// The dialog filled from Template (its Params instead of the default ones).
void NewRemindWithText(const TRemindRec& Template, bool& ListChanged, TRemindRec& Remind);
// True on OK, Remind then the saved record.
bool EditRemind(TRemindRec& Remind, bool& ListChanged);
// A new reminder at Date; the event panels refresh when the pending list
// changed. True when one was saved.
bool NewRemindAt(TDateTime Date);
bool EditRemindFromPanel(TRemindRec& Remind);
// The task of ID in the task editor; false when there is no store.
bool EditTaskFromPanel(const std::string& ID);
// Full refresh of every panel holding an event item.
void RefreshEventPanels();
