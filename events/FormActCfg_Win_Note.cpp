/*
 * Turns the note-window part of a reminder's parameter string into dialog controls and back.
 * EditNoteWindowParams drives the whole path: it fills the skins list, loads the string into the
 * controls, runs the dialog and, on OK, builds a new string from them. The skins have to be listed
 * before the string is loaded, because the stored skin is selected by its place in that list. The
 * Test button builds the string the same way and shows a note from it without closing the dialog.
 */
#include "events/FormActCfg_Win_Note.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

#include "events/FormAct_Win_Note.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"
#include "wkUnits/wkWindows.h"

namespace {

// LoadParams splits at this character, while GetParams and btnTestClick write with it, so all
// three have to share it. Being a control character, it leaves spaces, commas and semicolons free
// for use inside values.
const std::string kParamSep(1, '\x01');

constexpr int kDefaultBlend = 50;
constexpr int kDefaultAutoCloseSec = 15;
// The index of "Custom" in kShowPositions and in the position combo, the one choice that uses the
// X and Y boxes.
constexpr int kCustomShowPos = 5;

// The ShowPos values in the order of the position combo.
constexpr const char* kShowPositions[] = {"TopLeft", "BottomLeft", "TopRight", "BottomRight", "Center", "Custom"};
constexpr int kBottomRight = 3;

using vcl::Button;
using vcl::ComboBox;
using vcl::Label;
using vcl::SpinEdit;

}  // namespace

// The combo's texts for the position stand in the same order as kShowPositions, and those for the
// form state in the order of the stored numbers 0, 1 and 2. GetParams writes by index, so
// reordering either list would change the meaning of stored strings.
TFrmActCfg_Win_Note::TFrmActCfg_Win_Note(QWidget* parent)
    : QDialog(parent),
      lblBlend(Label(this, "lblBlend", QStringLiteral("Transparency:"), {12, 14, 90, 20})),
      tckbBlend(new QSlider(Qt::Horizontal, this)),
      lblZoom(Label(this, "lblZoom", QString(), {292, 14, 48, 20})),
      rbAutoClose(new QRadioButton(QStringLiteral("Auto close dialog at"), this)),
      seAutoClose(SpinEdit(this, "seAutoClose", 5, 600, kDefaultAutoCloseSec, {170, 42, 64, 22})),
      lblSecond(Label(this, "lblSecond", QStringLiteral("second"), {240, 44, 100, 20})),
      rbNoClose(new QRadioButton(QStringLiteral("Not close dialog"), this)),
      lblSkins(Label(this, "lblSkins", QStringLiteral("Skins List:"), {12, 102, 90, 20})),
      cbbSkins(ComboBox(this, "cbbSkins", {}, {104, 100, 236, 22})),
      lblFormState(Label(this, "lblFormState", QStringLiteral("Form Status:"), {12, 132, 90, 20})),
      cbbFormState(ComboBox(
          this, "cbbFormState",
          {QStringLiteral("Normal"), QStringLiteral("Embedded Desktop"), QStringLiteral("Stay On Top")},
          {104, 130, 236, 22})),
      grpShowPos(new QGroupBox(QStringLiteral("Show Position:"), this)),
      cbbShowPos(ComboBox(grpShowPos, "cbbShowPos",
                          {QStringLiteral("Top Left"), QStringLiteral("Bottom Left"), QStringLiteral("Top Right"),
                           QStringLiteral("Bottom Right"), QStringLiteral("Screen Center"),
                           QStringLiteral("Custom...")},
                          {10, 18, 160, 22})),
      lblShowPosX(Label(grpShowPos, "lblShowPosX", QStringLiteral("Position X:"), {10, 48, 70, 20})),
      seShowPosX(SpinEdit(grpShowPos, "seShowPosX", -32768, 32767, 0, {82, 46, 70, 22})),
      lblShowPosY(Label(grpShowPos, "lblShowPosY", QStringLiteral("Position Y:"), {166, 48, 70, 20})),
      seShowPosY(SpinEdit(grpShowPos, "seShowPosY", -32768, 32767, 0, {238, 46, 70, 22})),
      btnTest(Button(this, "btnTest", QStringLiteral("Test"), {12, 254, 75, 26})),
      btnOK(Button(this, "btnOK", QStringLiteral("OK"), {184, 254, 75, 26})),
      btnCancel(Button(this, "btnCancel", QStringLiteral("Cancel"), {265, 254, 75, 26})),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FrmActCfg_Win_Note"));
  setWindowTitle(QStringLiteral("Remind Dialog Config"));
  setFixedSize(352, 292);
  tckbBlend->setObjectName(QStringLiteral("tckbBlend"));
  tckbBlend->setRange(0, 100);
  tckbBlend->setValue(kDefaultBlend);
  tckbBlend->setGeometry(104, 12, 184, 24);
  rbAutoClose->setObjectName(QStringLiteral("rbAutoClose"));
  rbAutoClose->setGeometry(12, 44, 156, 20);
  // The two radio buttons share the dialog as parent, so Qt keeps them exclusive: checking one
  // clears the other.
  rbAutoClose->setChecked(true);
  rbNoClose->setObjectName(QStringLiteral("rbNoClose"));
  rbNoClose->setGeometry(12, 70, 328, 20);
  cbbFormState->setCurrentIndex(0);
  grpShowPos->setObjectName(QStringLiteral("grpShowPos"));
  grpShowPos->setGeometry(12, 162, 328, 45);
  cbbShowPos->setCurrentIndex(kBottomRight);
  btnOK->setDefault(true);
  connect(tckbBlend, &QSlider::valueChanged, this, &TFrmActCfg_Win_Note::tckbBlendChange);
  connect(cbbShowPos, &QComboBox::currentIndexChanged, this, &TFrmActCfg_Win_Note::cbbShowPosChange);
  connect(btnTest, &QPushButton::clicked, this, &TFrmActCfg_Win_Note::btnTestClick);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Comes last because it works on the finished controls.
  FormCreate();
}

TFrmActCfg_Win_Note::~TFrmActCfg_Win_Note() = default;

void TFrmActCfg_Win_Note::FormCreate() {
  // Names to be left alone are entered before LangFrm is made active.
  LangFrm->IgnoreControls.Add("lblZoom");  // it shows the bar's value
  // Without a message table LangFrm stays inactive and the English captions from the constructor
  // remain.
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
  tckbBlend->setEnabled(IsWinNT());
  lblZoom->setEnabled(IsWinNT());
  // The starting values were set before the signals were connected, so both handlers are called
  // once by hand to bring the percent label and the group's height into line.
  tckbBlendChange();
  cbbShowPosChange();
}

void TFrmActCfg_Win_Note::tckbBlendChange() { lblZoom->setText(QString::number(tckbBlend->value()) + u'%'); }

// Shows or hides the X and Y boxes by clipping: they begin at y = 46 inside the group, so a height
// of 45 cuts them off and 75 shows them. At 75 the group ends at 162 + 75 = 237, above the buttons
// at 254.
void TFrmActCfg_Win_Note::cbbShowPosChange() {
  grpShowPos->resize(grpShowPos->width(), cbbShowPos->currentIndex() == kCustomShowPos ? 75 : 45);
}

// The isTestAction mark goes only into the string passed to the test note; GetParams does not
// write it, so it never reaches the result of the dialog.
void TFrmActCfg_Win_Note::btnTestClick() {
  ShowNoteWindow(FromQ(objectName()), GetLangString("rsRemindTestCaption"), GetLangString("rsRemindTestNote"),
                 SetDelimitedIntValue(GetParams(), "isTestAction", 1, kParamSep));
}

// Adds the combo entries in the order of skins_, so an index in one is valid in the other.
// LoadParams and GetParams rely on this.
void TFrmActCfg_Win_Note::FillSkinsList() {
  skins_ = NoteWindowSkins();
  cbbSkins->clear();
  for (int i = 0; i < skins_.Count(); ++i) cbbSkins->addItem(ToQ(skins_[i]));
  // Qt selects the first item added to an empty combo. Without this reset a skin would appear
  // chosen, and GetParams would store it.
  cbbSkins->setCurrentIndex(-1);
}

void TFrmActCfg_Win_Note::LoadParams(const std::string& Params) {
  TStringList params;
  SplitToStringList(Params, kParamSep, &params);
  int number;
  // A missing or non-numeric value leaves the slider as it was, and the slider limits the rest to
  // its range: 150 becomes 100.
  if (TryStrToInt(params.Values("WinBlendValue"), number)) tckbBlend->setValue(number);
  if (params.Values("isAutoClose") == "0") rbNoClose->setChecked(true);
  // The seconds are read only while automatic closing is still selected after the line above.
  if (rbAutoClose->isChecked() && TryStrToInt(params.Values("AutoCloseSec"), number)) seAutoClose->setValue(number);
  cbbSkins->setCurrentIndex(skins_.IndexOf(params.Values("SkinFile")));
  const std::string formState = params.Values("FormState");
  // Anything but "1" or "2", a missing key included, selects the normal state.
  cbbFormState->setCurrentIndex(formState == "1" ? 1 : formState == "2" ? 2 : 0);
  const std::string showPos = params.Values("ShowPos");
  int position = kBottomRight;
  // Index 3 is left out because BottomRight is already the starting value, which also serves for a
  // missing or unknown name. "Center" gives 4.
  for (int i : {0, 1, 2, 4, 5})
    if (showPos == kShowPositions[i]) position = i;
  cbbShowPos->setCurrentIndex(position);
  if (position == kCustomShowPos) {
    seShowPosX->setValue(StrToIntDef(params.Values("ShowPosX"), 0));
    seShowPosY->setValue(StrToIntDef(params.Values("ShowPosY"), 0));
  }
}

// Leaves out what a new dialog already assumes: automatic closing itself and the default of 15
// seconds are not written. With 20 seconds the string holds AutoCloseSec=20; with no closing it
// holds isAutoClose=0 and no seconds.
std::string TFrmActCfg_Win_Note::GetParams() const {
  TStringList params;
  params.Add("WinBlendValue=" + IntToStr(tckbBlend->value()));
  if (rbNoClose->isChecked())
    params.Add("isAutoClose=0");
  else if (seAutoClose->value() != kDefaultAutoCloseSec)
    params.Add("AutoCloseSec=" + IntToStr(seAutoClose->value()));
  // Index -1 means that no skin is selected, and then the key is omitted.
  if (cbbSkins->currentIndex() >= 0) params.Add("SkinFile=" + skins_[cbbSkins->currentIndex()]);
  params.Add("FormState=" + IntToStr(cbbFormState->currentIndex()));
  params.Add(std::string("ShowPos=") + kShowPositions[cbbShowPos->currentIndex()]);
  if (cbbShowPos->currentIndex() == kCustomShowPos) {
    params.Add("ShowPosX=" + IntToStr(seShowPosX->value()));
    params.Add("ShowPosY=" + IntToStr(seShowPosY->value()));
  }
  return StringsToStr(&params, kParamSep);
}

TStringList NoteWindowSkins() {
  const std::string folder = g_ResPath + "WinRemind/";
  TStringList files;
  ListFilesInto(folder, "*.ini", &files, true, true);
  TStringList skins;
  for (int i = 0; i < files.Count(); ++i) {
    if (!FileExists(files[i])) continue;  // a folder named "*.ini"
    // Cutting by the folder's length needs each listed path to begin with that folder.
    // "Blue/Note.ini" remains, loses its extension, and then gets the backslash used in stored
    // strings.
    std::string skin = ChangeFileExt(files[i].substr(folder.size()), "");
    std::replace(skin.begin(), skin.end(), '/', '\\');
    skins.Add(skin);
  }
  skins.Sort();
  return skins;
}

// Params is assigned only after OK, so cancelling leaves the caller's string untouched.
bool EditNoteWindowParams(std::string& Params) {
  TFrmActCfg_Win_Note dialog;
  dialog.FillSkinsList();
  dialog.LoadParams(Params);
  if (dialog.exec() != QDialog::Accepted) return false;
  Params = dialog.GetParams();
  return true;
}
