/*
 * Lets the user create or change one reminder in a modal dialog and stores the result in
 * g_EventDB. The New and Edit functions check EditorAvailable, then hand a record to RunEditor,
 * which fills the controls through LoadRemind or LoadParams and runs the dialog. On OK,
 * BuildRemind turns the controls back into a record, CheckRemindInput judges it and SaveRemind
 * stores it and updates g_RemindList. Two globals link the steps: g_Editor marks the open dialog,
 * and g_DateMode carries a preset date into the constructor and must stay set until the dialog
 * closes.
 */
#include "events/FormNewRemind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>

#include "events/FormActCfg_Win_Note.h"
#include "events/FormAct_Win_Note.h"
#include "events/FormNewTask.h"
#include "events/uEventHooks.h"
#include "events/uEventText.h"
#include "events/uEventTime.h"
#include "events/uRecurrencePanel.h"
#include "events/uRemindList.h"
#include "events/uRemindTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkDatePicker.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

namespace {

using vcl::Label;
using vcl::Named;

// The separator is a one-character string with value 1. LoadParams, RemindParams and the preview
// all split or join with it, so a change here makes parameter strings already stored unreadable.
const std::string kParamSep(1, '\x01');
constexpr int kHourTag = 6;
// Counts from 0 in the list given to cbbActions: shut down 0, restart 1, logout 2, power state 3,
// voice time 4. Inserting an entry before it means changing this number too.
constexpr int kVoiceTime = 4;  // the actions combo's entry selected at first

// Set by the constructor and cleared by the destructor. exec() keeps handling events while the
// dialog is open, so another request can arrive meanwhile; EditorAvailable finds the open dialog
// here.
TFrmNewRemind* g_Editor = nullptr;

// The date mode of the next dialog (NewRemindOnDate).
struct {
  // True while NewRemindOnDate runs. FormCreate then starts from PresetDate instead of today, and
  // btnOKClick moves the calendar after the save.
  bool OnDate = false;
  TDateTime PresetDate = 0;
} g_DateMode;

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
  return Named(new QCheckBox(caption, parent), name, geometry);
}

// A flat button with the main window's glyph Index (the style's Fallback
// without a main window).
QToolButton* GlyphButton(QWidget* parent, const char* name, const QString& caption, int index,
                         QStyle::StandardPixmap fallback, const QRect& geometry) {
  auto* button = Named(new QToolButton(parent), name, geometry);
  // The hook is optional and may also return a null icon; both cases end in the style's standard
  // icon, so the button is not left blank.
  QIcon icon = g_EventHooks.MainGlyph ? g_EventHooks.MainGlyph(index) : QIcon();
  button->setIcon(icon.isNull() ? parent->style()->standardIcon(fallback) : icon);
  button->setText(caption);
  button->setToolTip(caption);
  // An empty caption gives an icon-only button, as for the small sound buttons beside cbbSound.
  button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  return button;
}

// "Text|*.a;*.b|..." as the toolkit's filter: "Text (*.a *.b);;...".
QString FileFilter(const std::string& filter) {
  // Texts and patterns alternate, so the loop takes them in pairs. "Sound|*.wav;*.mp3|All|*.*"
  // becomes "Sound (*.wav *.mp3);;All (*.*)". A last text without a pattern is dropped, because i
  // + 1 must still be a valid index.
  TStringList parts;
  SplitToStringList(filter, "|", &parts);
  QStringList filters;
  for (int i = 0; i + 1 < parts.Count(); i += 2)
    filters << ToQ(parts[i]) + QStringLiteral(" (") + ToQ(parts[i + 1]).replace(u';', u' ') + u')';
  return filters.join(QStringLiteral(";;"));
}

void Warn(const std::string& text) { AppServices().MessageBox(text, GetLangString("rsWarning"), false); }

// The editor's day and time controls as a start: to the minute, or the day
// alone for an all-day reminder.
TDateTime StartOf(TDateTime day, bool useTime, const QTime& time) {
  // Midnight stands for "no time of day". LoadRemind reads it back the same way, so a reminder set
  // to 00:00 with the time box ticked reopens as an all-day one.
  return DayAtMinute(day, useTime ? EncodeTime(time.hour(), time.minute(), 0, 0) : 0);
}

bool HasAngleBracket(const std::string& text) { return text.find_first_of("<>") != std::string::npos; }

}  // namespace

// Tests run in a fixed order and the first fault wins, so the user sees one warning at a time. A
// caption of blanks counts as missing, while an empty description is accepted.
TRemindInputFault CheckRemindInput(const TRemindRec& Remind) {
  if (Trim(Remind.Caption).empty()) return rifNoCaption;
  if (HasAngleBracket(Remind.Caption)) return rifCaptionChar;
  if (HasAngleBracket(Remind.Desc)) return rifDescChar;
  // The end matters only for a recurring reminder that has one. Both sides are cut to the start of
  // their day, so a start on 10 May at 14:00 with an end on 10 May at 00:00 passes, and an end on
  // 9 May fails.
  if (Remind.RecurringType != srkNone && Remind.isHaveFinishTime &&
      DayStartSeconds(Remind.EndTime) < DayStartSeconds(Remind.StartTime))
    return rifEndBeforeStart;
  return rifNone;
}

// Other entries, such as SkinFile, pass through untouched. With entries SkinFile=a and
// PlaySound=b, an empty Sound and Action "x", the result holds SkinFile=a and Action=x.
std::string RemindParams(const std::string& Params, const std::string& Sound, const std::string& Action) {
  TStringList params;
  SplitToStringList(Params, kParamSep, &params);
  params.SetValue("PlaySound", Trim(Sound));
  params.SetValue("Action", Trim(Action));
  return StringsToStr(&params, kParamSep);
}

// Callers treat '' as "nothing to play", so a missing file and an empty name need no separate
// handling.
std::string RemindSoundFile(const std::string& Sound) {
  if (!Sound.empty() && Sound[0] == '/') return FileExists(Sound) ? Sound : std::string();
  // Listed sounds are stored relative to the Sounds folder. ConfinedFileName may return '' for a
  // name, and that is tested before FileExists.
  const std::string inSounds = Sound.empty() ? "" : ConfinedFileName(g_ResPath + "Sounds/", Sound);
  return !inSounds.empty() && FileExists(inSounds) ? inSounds : std::string();
}

bool SaveRemind(TRemindRec& Remind, bool IsNew, bool& ListChanged) {
  // Reset first, so that each early return leaves the caller with false and not with an old value.
  ListChanged = false;
  if (!g_EventDB) return false;
  // The two calls report failure differently: AddRemind returns 0, UpdateRemind returns false. The
  // pending list is touched only after the store has accepted the record, so a refused save does
  // not show up there.
  if (IsNew ? g_EventDB->AddRemind(Remind) == 0 : !g_EventDB->UpdateRemind(Remind, 0)) return false;
  ListChanged = g_RemindList && g_RemindList->ApplyRemind(Remind, 0);
  return true;
}

// TFrmNewRemind

TFrmNewRemind::TFrmNewRemind(QWidget* parent)
    : QDialog(parent),
      PageControl1(Named(new QTabWidget(this), "PageControl1", {8, 8, 444, 402})),
      tsRemind(new QWidget),
      tsRecurring(new QWidget),
      lblCaption(Label(tsRemind, "lblCaption", QStringLiteral("Caption:"), {10, 14, 90, 20})),
      edtCaption(Named(new QLineEdit(tsRemind), "edtCaption", {102, 12, 326, 24})),
      lblDesc(Label(tsRemind, "lblDesc", QStringLiteral("Description:"), {10, 44, 90, 20})),
      mmoDesc(Named(new QPlainTextEdit(tsRemind), "mmoDesc", {102, 42, 326, 66})),
      lblStartTime(Label(tsRemind, "lblStartTime", QStringLiteral("Start Time:"), {10, 120, 90, 20})),
      sfdpkStartDate(Named(new TwkDatePicker(tsRemind), "sfdpkStartDate", {102, 118, 130, 24})),
      chkUseTime(CheckBox(tsRemind, "chkUseTime", QString(), {244, 120, 20, 20})),
      dtpStartTime(Named(new QTimeEdit(tsRemind), "dtpStartTime", {266, 118, 80, 24})),
      lblAhead(Label(tsRemind, "lblAhead", QStringLiteral("Ahead:"), {10, 152, 90, 20})),
      seAheadCount(vcl::SpinEdit(tsRemind, "seAheadCount", 0, 1000, 0, {102, 150, 70, 24})),
      cbbAheadType(vcl::ComboBox(tsRemind, "cbbAheadType",
                                 {QStringLiteral("Minute"), QStringLiteral("Hour"), QStringLiteral("Day")},
                                 {180, 150, 90, 24})),
      grpWebRemind(Named(new QGroupBox(QStringLiteral("Web Remind"), tsRemind), "grpWebRemind", {10, 182, 418, 50})),
      chkEmail(CheckBox(grpWebRemind, "chkEmail", QStringLiteral("Email "), {10, 22, 110, 22})),
      chkSMSR(CheckBox(grpWebRemind, "chkSMSR", QStringLiteral("SMS"), {130, 22, 110, 22})),
      chkSync(CheckBox(grpWebRemind, "chkSync", QStringLiteral("Sync data"), {250, 22, 160, 22})),
      lblRemindDlg(Label(tsRemind, "lblRemindDlg", QStringLiteral("Remind Dialog:"), {10, 246, 90, 20})),
      cbbRemindDlg(Named(new QComboBox(tsRemind), "cbbRemindDlg", {102, 244, 326, 24})),
      btnDlgAdv(GlyphButton(tsRemind, "btnDlgAdv", QStringLiteral("Remind Dialog Config"), 20,
                            QStyle::SP_FileDialogDetailedView, {98, 272, 164, 24})),
      btnPreview(GlyphButton(tsRemind, "btnPreview", QStringLiteral("Remind Dialog  Preview"), 21,
                             QStyle::SP_FileDialogContentsView, {264, 272, 164, 24})),
      chkPlaySound(CheckBox(tsRemind, "chkPlaySound", QStringLiteral("Play Sound:"), {10, 306, 90, 22})),
      cbbSound(Named(new QComboBox(tsRemind), "cbbSound", {102, 304, 248, 24})),
      btnBrowseSoundFile(
          GlyphButton(tsRemind, "btnBrowseSoundFile", QString(), 22, QStyle::SP_DirOpenIcon, {354, 304, 24, 24})),
      btnPlaySound(GlyphButton(tsRemind, "btnPlaySound", QString(), 26, QStyle::SP_MediaPlay, {380, 304, 24, 24})),
      btnStopSound(GlyphButton(tsRemind, "btnStopSound", QString(), 27, QStyle::SP_MediaStop, {406, 304, 24, 24})),
      chkAction(CheckBox(tsRemind, "chkAction", QStringLiteral("Action:"), {10, 338, 90, 22})),
      cbbActions(vcl::ComboBox(
          tsRemind, "cbbActions",
          {QStringLiteral("Shut down computer"), QStringLiteral("Restart computer"), QStringLiteral("Logout computer"),
           QStringLiteral("Power State"), QStringLiteral("Voice Time"), QStringLiteral("Net Time Adjust")},
          {102, 336, 300, 24})),
      spbActionDIYSel1(
          GlyphButton(tsRemind, "spbActionDIYSel1", QString(), 22, QStyle::SP_DirOpenIcon, {406, 336, 24, 24})),
      chkFinished(CheckBox(this, "chkFinished", QStringLiteral("Finished"), {12, 424, 200, 22})),
      btnOK(vcl::Button(this, "btnOK", QStringLiteral("OK"), {290, 420, 78, 28})),
      btnCancel(vcl::Button(this, "btnCancel", QStringLiteral("Cancel"), {374, 420, 78, 28})),
      Recurrence(new TRecurrencePanel(tsRecurring, kHourTag)),
      LangFrm(new TwkFormLangRes(this)) {
  // Registered before anything else in the body. From here until destruction EditorAvailable
  // refuses a second editor.
  g_Editor = this;
  setObjectName(QStringLiteral("FrmNewRemind"));
  setWindowTitle(QStringLiteral("Remind"));
  setFixedSize(460, 458);
  tsRemind->setObjectName(QStringLiteral("tsRemind"));
  tsRecurring->setObjectName(QStringLiteral("tsRecurring"));
  PageControl1->addTab(tsRemind, QStringLiteral("Remind"));
  PageControl1->addTab(tsRecurring, QStringLiteral("Recurring"));
  Recurrence->move(10, 8);
  // The panel gets a callback and not a copy, so whenever it asks it sees the date now in the
  // picker, including one the user has just changed.
  Recurrence->StartDate = [this] { return sfdpkStartDate->Date(); };
  sfdpkStartDate->SetDateFormatString("yyyy-M-d");
  sfdpkStartDate->ShowLunarCalendar = true;
  dtpStartTime->setDisplayFormat(QStringLiteral("HH:mm"));
  chkSync->setChecked(true);
  // Both combos take free text, which setEditText needs: a sound or program outside the list is
  // shown as typed text. That is why other methods read currentText and not just the index.
  cbbSound->setEditable(true);
  cbbActions->setEditable(true);
  btnOK->setDefault(true);
  // Connected before FormCreate ticks the box, so the time field follows the box from the start.
  connect(chkUseTime, &QCheckBox::toggled, dtpStartTime, &QWidget::setEnabled);
  // QComboBox::activated fires on a choice by the user, not on setCurrentIndex. Filling the list
  // or calling SelectSkin therefore does not write into ParamList.
  connect(cbbRemindDlg, &QComboBox::activated, this, &TFrmNewRemind::cbbRemindDlgChange);
  connect(btnDlgAdv, &QToolButton::clicked, this, &TFrmNewRemind::btnDlgAdvClick);
  connect(btnPreview, &QToolButton::clicked, this, &TFrmNewRemind::btnPreviewClick);
  connect(btnPlaySound, &QToolButton::clicked, this, &TFrmNewRemind::btnPlaySoundClick);
  connect(btnStopSound, &QToolButton::clicked, this, &TFrmNewRemind::btnStopSoundClick);
  connect(btnBrowseSoundFile, &QToolButton::clicked, this, &TFrmNewRemind::btnBrowseSoundFileClick);
  connect(spbActionDIYSel1, &QToolButton::clicked, this, &TFrmNewRemind::spbActionDIYSel1Click);
  // btnOKClick decides whether the dialog may close; on false it stays open with the input intact.
  connect(btnOK, &QPushButton::clicked, this, [this] {
    if (btnOKClick()) accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Comes last because it works on the controls, the panel and LangFrm, all of which must exist
  // and be connected by then.
  FormCreate();
}

TFrmNewRemind::~TFrmNewRemind() {
  if (g_Editor == this) g_Editor = nullptr;
}

// Sets the state of a new reminder. Order matters: the form is translated first, then dates and
// lists are filled in. LoadRemind or LoadParams runs later and overrides these defaults.
void TFrmNewRemind::FormCreate() {
  // The unit's text, and controls without a caption of their own.
  for (const char* name :
       {"lblReccTitle", "chkUseTime", "btnBrowseSoundFile", "btnPlaySound", "btnStopSound", "spbActionDIYSel1"})
    LangFrm->IgnoreControls.Add(name);
  // Without a message table the English texts from the constructor stay.
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
  Recurrence->rbTypeDayClick();  // the unit's text in the translated font
  cbbAheadType->setCurrentIndex(0);
  const TDateTime start = g_DateMode.OnDate ? g_DateMode.PresetDate : Date();
  sfdpkStartDate->SetDate(start);
  // The recurrence end date starts one day after the start date, so the default passes the check
  // in CheckRemindInput.
  Recurrence->sfdtpCycWeek->SetDate(start + 1);
  chkUseTime->setChecked(true);
  int hour, minute, second, msec;
  DecodeTime(Now(), hour, minute, second, msec);
  // Seconds are dropped because a reminder starts on a full minute.
  dtpStartTime->setTime(QTime(hour, minute));
  // The lists are filled after the translation, which would take them for
  // texts.
  skins_ = NoteWindowSkins();
  for (int i = 0; i < skins_.Count(); ++i) cbbRemindDlg->addItem(ToQ(skins_[i]));
  // Picks the second skin if there is one: three skins give index 1, one skin gives 0, and an
  // empty list gives -1, which means no selection. BuildRemind and cbbRemindDlgChange test for
  // that -1 before indexing skins_.
  cbbRemindDlg->setCurrentIndex(skins_.Count() > 1 ? 1 : skins_.Count() - 1);
  cbbActions->setCurrentIndex(kVoiceTime);
  const std::string sounds = g_ResPath + "Sounds/";
  TStringList files;
  // The found paths start with the folder, and substr cuts that part off. The combo then holds
  // names relative to Sounds/, the form RemindSoundFile expects. FileExists drops entries that are
  // not files.
  ListFilesInto(sounds, "*", &files, true, true);
  for (int i = 0; i < files.Count(); ++i)
    if (FileExists(files[i])) cbbSound->addItem(ToQ(files[i].substr(sounds.size())));
  cbbSound->setCurrentIndex(cbbSound->count() > 0 ? 0 : -1);
  PageControl1->setCurrentIndex(0);
  // setChecked does not emit clicked, so the handler is called by hand to bring the panel in line
  // with the cleared box.
  Recurrence->rbRecurring->setChecked(false);
  Recurrence->rbRecurringClick();
}

void TFrmNewRemind::LoadRemind(const TRemindRec& Remind) {
  ID = Remind.ID;
  // The whole record is kept because BuildRemind starts from it; fields without a control survive
  // an edit this way.
  loaded_ = Remind;
  edtCaption->setText(ToQ(Remind.Caption));
  // Set before the panel loads, since the panel's StartDate callback reads this picker.
  sfdpkStartDate->SetDate(DayAtMinute(Remind.StartTime, 0));
  Recurrence->LoadRemind(Remind);
  chkSync->setChecked(!Remind.isNoSyncData);
  // Despite its name, AheadMinutes holds a count in the unit given by AheadType (0 minute, 1 hour,
  // 2 day). Two hours ahead is stored as 2 and 1, not as 120.
  seAheadCount->setValue(Remind.AheadMinutes);
  cbbAheadType->setCurrentIndex(Remind.AheadType);
  chkEmail->setChecked(Remind.isEmail);
  chkSMSR->setChecked(Remind.isSMS);
  // Seconds since midnight, with 0 meaning all-day. For 52200, 52200 / 3600 gives hour 14 and
  // 52200 / 60 % 60 gives minute 30. For an all-day reminder the time field keeps what it showed
  // before.
  const int64_t timeOfDay = TimeOfDaySeconds(DateTimeToSeconds(Remind.StartTime));
  chkUseTime->setChecked(timeOfDay != 0);
  if (timeOfDay != 0) dtpStartTime->setTime(QTime(static_cast<int>(timeOfDay / 3600), timeOfDay / 60 % 60));
  mmoDesc->setPlainText(ToQ(Remind.Desc));
  chkFinished->setChecked(Remind.isFinished);
  LoadParams(Remind.Params);
}

// Also used alone for a new reminder, where just the default parameters are loaded and the other
// controls keep their FormCreate values.
void TFrmNewRemind::LoadParams(const std::string& Params) {
  ParamList.Clear();
  if (!Trim(Params).empty()) SplitToStringList(Params, kParamSep, &ParamList);
  SelectSkin(ParamList.Values("SkinFile"));
  // A missing entry reads as '', so its absence is what clears the box. The combo keeps its
  // earlier text, ready if the user ticks the box.
  const std::string sound = ParamList.Values("PlaySound");
  chkPlaySound->setChecked(!sound.empty());
  if (!sound.empty()) {
    // A listed name is selected; any other, such as a full path, goes into the edit field so it is
    // not lost on the next save.
    const int listed = cbbSound->findText(ToQ(sound));
    if (listed >= 0)
      cbbSound->setCurrentIndex(listed);
    else
      cbbSound->setEditText(ToQ(sound));
  }
  const std::string action = ParamList.Values("Action");
  chkAction->setChecked(!action.empty());
  if (!action.empty()) {
    // BuiltInActions and the first entries of cbbActions must keep the same order, because the
    // position in one is used as the index in the other. Records hold the fixed string, not the
    // caption, which may be translated.
    const auto builtIn = std::find(BuiltInActions.begin(), BuiltInActions.end(), action);
    if (builtIn != BuiltInActions.end())
      cbbActions->setCurrentIndex(static_cast<int>(builtIn - BuiltInActions.begin()));
    else
      cbbActions->setEditText(ToQ(action));
  }
}

// Reads the controls without changing the dialog, so the preview can use it as well as OK. It does
// not check the input; btnOKClick does that.
TRemindRec TFrmNewRemind::BuildRemind() const {
  TRemindRec r = loaded_;  // keeps what the dialog does not show
  r.LastModifiedTime = Now();
  r.ID = ID;
  r.Caption = FromQ(edtCaption->text());
  Recurrence->StoreInto(r);
  r.AheadMinutes = seAheadCount->value();
  r.AheadType = cbbAheadType->currentIndex();
  // The time field keeps its value while disabled, so the box decides whether it counts.
  r.StartTime = StartOf(sfdpkStartDate->Date(), chkUseTime->isChecked(), dtpStartTime->time());
  r.isNoSyncData = !chkSync->isChecked();
  r.isEmail = chkEmail->isChecked();
  r.isSMS = chkSMSR->isChecked();
  r.Desc = FromQ(mmoDesc->toPlainText());
  r.isFinished = chkFinished->isChecked();
  // Must follow the recurrence, lead time, start and finished assignments, since the next alarm is
  // worked out from the record r.
  r.RemindTime = NextRemindTime(r, false, Now());
  TStringList params;
  // Works on a copy, which leaves ParamList as it was. The skin comes from the combo, so a
  // preselected skin is stored even if the user never touched the list.
  params.Assign(ParamList);
  if (cbbRemindDlg->currentIndex() >= 0) params.SetValue("SkinFile", skins_[cbbRemindDlg->currentIndex()]);
  // An unticked box passes an empty string, and RemindParams then removes the entry. No separate
  // on/off flag is stored.
  r.Params = RemindParams(StringsToStr(&params, kParamSep),
                          chkPlaySound->isChecked() ? FromQ(cbbSound->currentText()) : std::string(),
                          chkAction->isChecked() ? ActionText() : std::string());
  return r;
}

std::string TFrmNewRemind::ActionText() const {
  const QString text = cbbActions->currentText();
  // Looks up the text rather than using currentIndex, which can still point to an old entry after
  // typing. "Voice Time" is found at 4 and gives BuiltInActions[4]; a program path is not found
  // and is returned unchanged.
  const int entry = cbbActions->findText(text);
  return entry >= 0 && entry < static_cast<int>(BuiltInActions.size()) ? BuiltInActions[entry] : FromQ(text);
}

bool TFrmNewRemind::btnOKClick() {
  TRemindRec remind = BuildRemind();
  switch (CheckRemindInput(remind)) {
    case rifNone:
      break;
    case rifNoCaption:
      Warn(GetLangString("rsPleaseInputRemindCaption"));
      PageControl1->setCurrentIndex(0);
      edtCaption->setFocus();
      return false;
    case rifCaptionChar:
    case rifDescChar:
      // One message serves both fields. The focus goes to the caption if it holds a bracket, else
      // to the description, in the same order as CheckRemindInput.
      Warn(GetLangString("rsInvalidChar"));
      PageControl1->setCurrentIndex(0);
      (HasAngleBracket(remind.Caption) ? static_cast<QWidget*>(edtCaption) : mmoDesc)->setFocus();
      return false;
    case rifEndBeforeStart:
      Warn(GetLangString("rsRemindEndDatelittleStartDate"));
      // The end date is on the second page, which has to be in front before its control can take
      // the focus.
      PageControl1->setCurrentIndex(1);
      Recurrence->sfdtpCycWeek->setFocus();
      return false;
  }
  if (!SaveRemind(remind, IsNew, ListChanged)) {
    // The message may come back empty, hence the second fallback; the user always gets a text.
    const std::string text = LangFrm->ReadMsg("rsSaveRemindFailed", "Saving the reminder failed!");
    Warn(text.empty() ? "Saving the reminder failed!" : text);
    return false;
  }
  // Copied after the save, because SaveRemind puts the new id into the record. RunEditor reads it
  // once exec has returned.
  Saved = remind;
  // Uses the start date as saved, which the user may have moved away from the preset day.
  if (g_DateMode.OnDate && g_EventHooks.ShowCalendarDate) g_EventHooks.ShowCalendarDate(remind.StartTime);
  return true;
}

void TFrmNewRemind::btnPreviewClick() {
  const TRemindRec remind = BuildRemind();
  // Taken from the built parameters and not from the combo, so an unticked sound box gives a
  // silent preview.
  const std::string sound = GetDelimitedValue(remind.Params, "PlaySound", kParamSep);
  // Noted only if a file was found; done uses the flag to stop the sound when the dialog closes.
  if (!RemindSoundFile(sound).empty()) playedSound_ = true;
  // A preview must not shut the machine down or start a program.
  ShowNoteWindow(remind.Caption, remind.Caption, remind.Desc, RemindParams(remind.Params, sound, ""));
}

void TFrmNewRemind::btnPlaySoundClick() {
  // Plays whatever the combo shows, even with the sound box unticked, so a sound can be tried
  // first.
  const std::string file = RemindSoundFile(Trim(FromQ(cbbSound->currentText())));
  if (file.empty()) {
    Warn(GetLangString("rsNoFoundSoundFile"));
    return;
  }
  playedSound_ = true;
  PlaySoundFile(file);
}

void TFrmNewRemind::btnStopSoundClick() {
  StopSound();
  playedSound_ = false;
}

void TFrmNewRemind::btnDlgAdvClick() {
  // The settings are edited in a separate string, so a cancel leaves ParamList unchanged.
  // PlaySound and Action are not reloaded into the controls, and BuildRemind later overwrites both
  // from them.
  std::string params = StringsToStr(&ParamList, kParamSep);
  if (!EditNoteWindowParams(params)) return;
  ParamList.Clear();
  SplitToStringList(params, kParamSep, &ParamList);
  SelectSkin(ParamList.Values("SkinFile"));
}

void TFrmNewRemind::cbbRemindDlgChange() {
  // Keeps ParamList in step with the combo, so the settings dialog opens with the skin just
  // picked.
  if (cbbRemindDlg->currentIndex() >= 0) ParamList.SetValue("SkinFile", skins_[cbbRemindDlg->currentIndex()]);
}

void TFrmNewRemind::SelectSkin(const std::string& Skin) {
  const int listed = skins_.IndexOf(Skin);
  // A skin that is not installed, or an empty name, leaves the current selection alone.
  if (listed >= 0) cbbRemindDlg->setCurrentIndex(listed);
}

void TFrmNewRemind::btnBrowseSoundFileClick() {
  const QString file =
      QFileDialog::getOpenFileName(this, ToQ(GetLangString("rsPleaseSelMusicFile")), ToQ(g_ResPath + "Sounds/"),
                                   FileFilter(GetLangString("rsSoundFileFilter")));
  // A cancelled file dialog returns an empty string and the old sound stays.
  if (!file.isEmpty()) cbbSound->setEditText(file);
}

void TFrmNewRemind::spbActionDIYSel1Click() {
  const QString file = QFileDialog::getOpenFileName(this);
  if (!file.isEmpty()) cbbActions->setEditText(file);
}

// accept, reject and closing the window all end here, so one place is enough to stop a sound.
// Playback this dialog did not start is left alone.
void TFrmNewRemind::done(int Result) {
  if (playedSound_) StopSound();
  playedSound_ = false;
  QDialog::done(Result);
}

// The entry points

TFrmNewRemind* OpenRemindEditor() { return g_Editor; }

namespace {

// False when there is no store, or an editor is open (it comes to the top).
bool EditorAvailable() {
  if (!g_EventDB) return false;
  if (g_Editor) {
    g_Editor->raise();
    g_Editor->activateWindow();
    return false;
  }
  return true;
}

// Runs the editor over Remind (Load: its fields, else only its Params);
// true on OK, Remind then the saved record.
bool RunEditor(TRemindRec& Remind, bool IsNew, bool Load, bool& ListChanged) {
  // Lives on the stack: its destructor clears g_Editor on every way out, an exception included.
  // Call EditorAvailable first, since the constructor would overwrite g_Editor.
  TFrmNewRemind editor;
  editor.IsNew = IsNew;
  if (Load)
    editor.LoadRemind(Remind);
  else
    editor.LoadParams(Remind.Params);
  const bool ok = editor.exec() == QDialog::Accepted;
  // On cancel neither output is written, so the caller's record stays as it was.
  if (ok) {
    Remind = editor.Saved;
    ListChanged = editor.ListChanged;
  }
  return ok;
}

// Template is a copy made before Remind is cleared, so a caller may pass the same record for both.
// If no editor can be opened, Remind stays cleared and no exception is raised; a cancel does raise
// one.
void RunNew(TRemindRec Template, bool Load, bool& ListChanged, TRemindRec& Remind) {
  ListChanged = false;
  ClearRemind(Remind);
  if (!EditorAvailable()) return;
  if (!RunEditor(Template, true, Load, ListChanged)) throw Exception("New Remind failed");
  Remind = Template;
}

}  // namespace

void NewRemind(bool& ListChanged, TRemindRec& Remind) {
  TRemindRec blank;
  // A missing setting gives an empty string, and LoadParams then starts with an empty list.
  blank.Params = win::TIniFile(g_IniFile).ReadString("system", "DefaultRemindFormParams", "");
  RunNew(blank, false, ListChanged, Remind);
}

void NewRemindOnDate(bool& ListChanged, int Year, int Month, int Day, TRemindRec& Remind) {
  TDateTime date;
  g_DateMode.OnDate = true;
  // An impossible date, such as 30 February, falls back to today.
  g_DateMode.PresetDate = TryEncodeDate(Year, Month, Day, date) ? date : Date();
  // A cancelled dialog leaves NewRemind by an exception. Resetting in a destructor covers that
  // path too, so the next plain NewRemind does not inherit the date.
  struct EndDateMode {
    ~EndDateMode() { g_DateMode = {}; }
  } end;
  NewRemind(ListChanged, Remind);
}

void NewRemindWithText(const TRemindRec& Template, bool& ListChanged, TRemindRec& Remind) {
  RunNew(Template, true, ListChanged, Remind);
}

// Unlike the New functions, a cancel is reported as false and raises nothing.
bool EditRemind(TRemindRec& Remind, bool& ListChanged) {
  ListChanged = false;
  if (!EditorAvailable()) return false;
  return RunEditor(Remind, false, true, ListChanged);
}

bool NewRemindAt(TDateTime Date) {
  try {
    TRemindRec newRemind, saved;
    newRemind.StartTime = Date;
    newRemind.Caption = GetLangString("rsNewRemind");
    bool changed = false;
    NewRemindWithText(newRemind, changed, saved);
    // Covers the case where no dialog was opened: RunNew then returns normally with a cleared
    // record. A cancel arrives as an exception and ends in the handler below.
    if (saved.ID.empty()) return false;
    if (changed) RefreshEventPanels();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool EditRemindFromPanel(TRemindRec& Remind) {
  try {
    bool changed = false;
    if (!EditRemind(Remind, changed)) return false;
    if (changed) RefreshEventPanels();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool EditTaskFromPanel(const std::string& ID) {
  // EditTask tests the store as well, but GetTodo is called before it and needs its own test.
  if (!g_EventDB) return false;
  TTodoRec task;
  g_EventDB->GetTodo(ID, task);
  return EditTask(task);
}

void RefreshEventPanels() {
  // The hook is optional; without one the call does nothing.
  if (g_EventHooks.RefreshEventPanels) g_EventHooks.RefreshEventPanels();
}
