#include "events/FormAct_Win_Note.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextOption>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

#include "events/uExecuteAction.h"
#include "events/uXml.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Containment.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkGraphics.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

int TFrmAct_Win_Note::ShakePause = 40;

namespace {

constexpr int SnapDistance = 20;
constexpr int ScreenMargin = 20;
const std::string DefaultFont = "宋体/11/clWindowText/0/0/0/0/";
// The skin of a note whose parameters name none: the skin defaults alone
// squeeze the text into the top left corner of the picture.
const std::string DefaultSkin = "default";

// Shared by every note: each blink flips it.
bool blinkLow = false;

vcl::TLayeredMode ModeOf(int FormState) {
  if (FormState == 1) return vcl::TLayeredMode::Desktop;
  if (FormState == 2) return vcl::TLayeredMode::StayOnTop;
  return vcl::TLayeredMode::Plain;
}

TStringList Items(const std::string& Value) {
  TStringList items;
  SplitToStringList(Value, "/", &items);
  return items;
}

// "left/top/width/height"; false with fewer than four items.
bool ReadRect(const std::string& Value, QRect& Rect) {
  const TStringList items = Items(Value);
  if (items.Count() < 4) return false;
  Rect = QRect(StrToIntDef(items[0], 0), StrToIntDef(items[1], 0), StrToIntDef(items[2], 0),
               StrToIntDef(items[3], 0));
  return true;
}

// What a font text says: face, size in pixels, colour, the style bits and
// the angle of the drawing surface.
struct TNoteFont {
  QFont Font;
  QColor Color;
  double Angle = 0;
};

// "face/size/colour/bold/italic/underline/strike-out[/angle]"; Font stays as
// it is unless the text has more than six items.
void ReadFont(const std::string& Value, TNoteFont& Font) {
  const TStringList items = Items(Value);
  if (items.Count() <= 6) return;
  Font.Font = QFont(ToQ(items[0]));
  const int size = StrToIntDef(items[1], 11);
  Font.Font.setPixelSize(size > 0 ? size : 11);
  Font.Font.setBold(items[3] == "1");
  Font.Font.setItalic(items[4] == "1");
  Font.Font.setUnderline(items[5] == "1");
  Font.Font.setStrikeOut(items[6] == "1");
  Font.Color = ColorToQColor(StrToColor(items[2], clWindowText));
  Font.Angle = items.Count() > 7 ? StrToFloatDefault(items[7], 0) : 0;
}

// Text in Rect, wrapped and cut at its edges, on the surface turned by the
// font's angle.
void DrawNoteText(QPainter& Painter, const TNoteFont& Font, const QRect& Rect, const std::string& Text) {
  Painter.resetTransform();
  if (Font.Angle != 0) Painter.rotate(Font.Angle);
  Painter.setFont(Font.Font);
  Painter.setPen(Font.Color);
  Painter.setClipRect(Rect);
  QString text = ToQ(Text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Painter.drawText(QRectF(Rect), text, option);
}

}  // namespace

TFrmAct_Win_Note::TFrmAct_Win_Note(int FormState)
    : TLayeredWindow(ModeOf(FormState)),
      SkinFolder(g_ResPath + "WinRemind/"),
      Timer1(new vcl::TTimer(this, 1000, true)),
      tmrCountDown(new vcl::TTimer(this, 1000, false)),
      LangFrm(new TwkFormLangRes(this)),
      shakeTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("FrmAct_Win_Note"));
  setAttribute(Qt::WA_DeleteOnClose);
  setToolTip(QStringLiteral("Click mouse for close window"));
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->OnTimer = [this] { RefreshLayered(true); };
  tmrCountDown->setObjectName(QStringLiteral("tmrCountDown"));
  tmrCountDown->OnTimer = [this] { CountDownStep(); };
  shakeTimer_->setSingleShot(true);
  connect(shakeTimer_, &QTimer::timeout, this, &TFrmAct_Win_Note::ShakeStep);
  // The caption is the reminder's title, not a text to translate.
  LangFrm->IgnoreFormCaption = true;
  LangFrm->StringProperties.Add("Hint");
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
}

TFrmAct_Win_Note::~TFrmAct_Win_Note() = default;

void TFrmAct_Win_Note::LoadSkinAndDraw() {
  auto skin = [this](const std::string& key, const std::string& def) {
    return SkinIni.empty() ? def : win::TIniFile(SkinIni).ReadString("skin", key, def);
  };
  const std::string picture = ConfinedFileName(SkinFolder, skin("FileName", "default"));
  ImagePath = picture;
  Picture = picture.empty() ? QImage() : QImage(QString::fromStdString(NativePath(picture)));
  Picture = Picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (!Picture.isNull()) {
    QPainter painter(&Picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TNoteFont font;
    ReadFont(DefaultFont, font);
    if (!ReadRect(skin("Text", "0/0/50/100"), TextRect)) TextRect = Picture.rect();
    ReadFont(skin("TextFont", DefaultFont), font);
    DrawNoteText(painter, font, TextRect, Text);
    ReadRect(skin("Title", "0/0/50/15"), TitleRect);
    ReadFont(skin("TitleFont", DefaultFont), font);
    DrawNoteText(painter, font, TitleRect, TitleShown);
  }
  RefreshLayered(false);
}

void TFrmAct_Win_Note::RefreshLayered(bool Blink) {
  if (Blink) {
    blinkLow = !blinkLow;
    Alpha = blinkLow ? 100 : 255;
  }
  UpdateLayered(Picture, static_cast<uint8_t>(Alpha & 0xFF), pos());
}

void TFrmAct_Win_Note::PlaceWindow() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize area = screen ? screen->geometry().size() : QSize();
  const int W = area.width(), H = area.height(), w = Picture.width(), h = Picture.height();
  QPoint place(W - w - ScreenMargin, H - h - ScreenMargin);
  if (ShowPos == "TopLeft") place = QPoint(ScreenMargin, ScreenMargin);
  else if (ShowPos == "BottomLeft") place = QPoint(ScreenMargin, H - h - ScreenMargin);
  else if (ShowPos == "TopRight") place = QPoint(W - w - ScreenMargin, ScreenMargin);
  else if (ShowPos == "Center") place = QPoint((W - w) / 2, (H - h) / 2);
  else if (ShowPos == "Custom") place = QPoint(ShowPosX, ShowPosY);
  move(place);
}

void TFrmAct_Win_Note::ShowNote() {
  show();
  shakeStep_ = 0;
  ShakeStep();
  if (AutoCloseSec > 0) tmrCountDown->SetEnabled(true);
}

void TFrmAct_Win_Note::ShakeStep() {
  // Five rounds of up, left, down and right by 3 pixels, a pause after each.
  static constexpr QPoint steps[] = {{0, -3}, {-3, 0}, {0, 3}, {3, 0}};
  if (shakeStep_ >= 20) return;
  move(pos() + steps[shakeStep_++ % 4]);
  shakeTimer_->start(ShakePause);
}

void TFrmAct_Win_Note::CountDownStep() {
  --AutoCloseSec;
  if (AutoCloseSec > 0) {
    TitleShown = Title + "(" + IntToStr(AutoCloseSec) + ")";
    LoadSkinAndDraw();
    return;
  }
  tmrCountDown->SetEnabled(false);
  close();
}

void TFrmAct_Win_Note::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  grabPoint_ = event->position().toPoint();
}

void TFrmAct_Win_Note::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  QPoint place = event->globalPosition().toPoint() - grabPoint_;
  if (const QScreen* screen = this->screen()) {
    // An edge that comes near the work area's edge sticks to it.
    const QRect area = screen->availableGeometry();
    if (std::abs(place.x() - area.left()) < SnapDistance) place.setX(area.left());
    if (std::abs(place.y() - area.top()) < SnapDistance) place.setY(area.top());
    const int right = area.left() + area.width(), bottom = area.top() + area.height();
    if (std::abs(right - (place.x() + width())) < SnapDistance) place.setX(right - width());
    if (std::abs(bottom - (place.y() + height())) < SnapDistance) place.setY(bottom - height());
  }
  move(place);
}

void TFrmAct_Win_Note::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void TFrmAct_Win_Note::mouseDoubleClickEvent(QMouseEvent*) {
  AutoCloseSec = 0;
  tmrCountDown->SetEnabled(false);
  close();
}

void TFrmAct_Win_Note::closeEvent(QCloseEvent* event) {
  tmrCountDown->SetEnabled(false);
  StopSound();
  if (g_FillRemindList) g_FillRemindList();
  event->accept();
}

void TFrmAct_Win_Note::changeEvent(QEvent* event) {
  // Whoever disables the program's windows, the note stays enabled.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) setEnabled(true);
  TLayeredWindow::changeEvent(event);
}

bool TFrmAct_Win_Note::event(QEvent* event) {
  // A modal dialog blocks the mouse of every window but its own; the note
  // still takes its drag and double click. Queued: a note shown over a
  // dialog is mapped first, so the window manager never takes it for one
  // of the dialog's own windows.
  if (event->type() == QEvent::WindowBlocked)
    QMetaObject::invokeMethod(this, &TFrmAct_Win_Note::FollowModalDialog, Qt::QueuedConnection);
  return TLayeredWindow::event(event);
}

void TFrmAct_Win_Note::FollowModalDialog() {
  QWindow* window = windowHandle();
  QWindow* modal = QGuiApplication::modalWindow();
  if (!window || window->transientParent() == modal) return;
  window->setTransientParent(modal);
  // When that dialog goes, the next one down (or none) is followed.
  if (modal)
    connect(modal, &QWindow::visibleChanged, this, &TFrmAct_Win_Note::FollowModalDialog,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
}

TFrmAct_Win_Note* FindNoteWindow(const std::string& Caption) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* note = qobject_cast<TFrmAct_Win_Note*>(window);
    if (note && note->isVisible() && note->Caption == Caption) return note;
  }
  return nullptr;
}

void ShowNoteWindow(const std::string& Caption, const std::string& Title, const std::string& Text,
                    const std::string& Params) {
  if (TFrmAct_Win_Note* open = FindNoteWindow(Caption)) {
    open->raise();
    return;
  }
  TStringList params;
  SplitToStringList(Params, "\x01", &params);
  const std::string formState = params.Values("FormState");
  // A power action's count-down is modal: the note comes after it. An
  // action that fails ends itself only: the note still shows.
  const std::string action = params.Values("Action");
  if (!action.empty()) vcl::RunContained("action " + action, [&] { ExecuteAction(action); });
  auto* note = new TFrmAct_Win_Note(formState == "1" ? 1 : formState == "2" || formState.empty() ? 2 : 0);

  std::string sound = params.Values("PlaySound");
  if (!sound.empty()) {
    if (!FileExists(sound)) sound = g_ResPath + "Sounds/" + sound;
    if (FileExists(sound)) PlaySoundFile(sound);
  }
  note->IsTest = params.Values("isTestAction") == "1";
  note->Caption = Caption;
  note->setWindowTitle(ToQ(Title));
  note->Title = note->TitleShown = Title;
  note->Text = Text;
  note->Alpha = StrToIntDef(params.Values("WinBlendValue"), 255);
  note->AutoCloseSec = params.Values("isAutoClose") == "0" ? 0 : StrToIntDef(params.Values("AutoCloseSec"), 15);
  const std::string skin = Trim(params.Values("SkinFile"));
  note->SkinIni = ConfinedFileName(note->SkinFolder, (skin.empty() ? DefaultSkin : skin) + ".ini");
  note->ShowPos = params.Values("ShowPos");
  if (note->ShowPos.empty()) note->ShowPos = "Center";
  if (note->ShowPos == "Custom") {
    note->ShowPosX = StrToIntDef(params.Values("ShowPosX"), note->ShowPosX);
    note->ShowPosY = StrToIntDef(params.Values("ShowPosY"), note->ShowPosY);
  }
  note->LoadSkinAndDraw();
  note->PlaceWindow();
  note->ShowNote();
}

void PlaySoundFile(const std::string& FileName) { AppServices().PlaySoundFile(FileName); }

void StopSound() { AppServices().StopSound(); }
