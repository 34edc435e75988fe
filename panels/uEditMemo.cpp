/*
 * Runs a borderless text editor over a panel and blocks its caller in a local event loop until the
 * window closes. EditInPlace sets look and text first and then calls RunModal; whatever closes the
 * window passes through closeEvent, which lets the subclass take the text and then ends the loop.
 * The window itself survives the close, because EditInPlace still needs the result and deletes it
 * afterwards. Text is stored on one line, with "#$D#$A" standing for each line break.
 */
#include "panels/uEditMemo.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "wkUnits/FReplace.h"
#include "wkUnits/wkGraphics.h"
#include "wkUnits/wkPubLib.h"

TFormEditMemo* FormEditMemo = nullptr;

// --- TFormEditInPlace ---

TFormEditInPlace::TFormEditInPlace(const char* Name)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QString::fromLatin1(Name));
  // EditInPlace deletes the form after the run, so a form that freed itself on close would be
  // deleted twice.
  setAttribute(Qt::WA_DeleteOnClose, false);
  mmo1 = new QPlainTextEdit(this);
  mmo1->setObjectName(QStringLiteral("mmo1"));
  mmo1->setFrameShape(QFrame::StyledPanel);
  mmo1->setToolTip(ToQ("双击编辑，单击皮肤背景保存"));
  // The filter sees each key before the memo does, which is what lets Escape and refused keys be
  // held back.
  mmo1->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mmo1);
}

TFormEditInPlace::~TFormEditInPlace() {
  if (loop_) loop_->quit();
}

void TFormEditInPlace::ApplyLook(const std::string& FontSpec, const std::string& EditColor) {
  std::string face, size, color, bold, head;
  SplitSlashFields(FontSpec, 4, face, size, color, bold, head);
  QFont font = mmo1->font();
  if (!Trim(face).empty()) font.setFamily(ToQ(Trim(face)));
  // The sign is dropped, so "-12" gives 12 pixels. Zero, text that is no number and sizes above
  // 1000 leave the memo's font size alone.
  const int pixels = std::abs(StrToIntDef(Trim(size), 0));
  if (pixels > 0 && pixels <= 1000) font.setPixelSize(pixels);
  font.setBold(Trim(bold) == "1");
  mmo1->setFont(font);
  QPalette palette = mmo1->palette();
  palette.setColor(QPalette::Text, ColorToQColor(StrToColor(Trim(color), clWindowText)));
  palette.setColor(QPalette::Base, ColorToQColor(StrToColor(Trim(EditColor), clWindowText)));
  mmo1->setPalette(palette);
}

std::string TFormEditInPlace::StoredText() const {
  return MbcsReplaceAll(FromQ(mmo1->toPlainText()), "\n", "#$D#$A", true);
}

void TFormEditInPlace::SetStoredText(const std::string& Text) {
  mmo1->setPlainText(ToQ(MbcsReplaceAll(Text, "#$D#$A", "\n", true)));
}

bool TFormEditInPlace::RunModal(int X, int Y, int Width, int Height, bool StayOnTop) {
  // Changing a window flag hides a visible window, so this comes before show().
  if (StayOnTop) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setGeometry(X - 1, Y - 3, std::max(Width, 1), std::max(Height, 1));
  show();
  raise();
  activateWindow();
  mmo1->setFocus();
  // If the window was already closed while it was being shown, nothing would be left to quit the
  // loop, and it would wait forever.
  if (!closed_) {
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
  }
  return ok_;
}

void TFormEditInPlace::CloseEditor(bool Ok) {
  if (closed_) return;
  // The result must be set before close(), because closeEvent ends the modal run. A window closed
  // in another way keeps the result false.
  ok_ = Ok;
  close();
}

bool TFormEditInPlace::AcceptKey(const QKeyEvent&) { return true; }

bool TFormEditInPlace::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == mmo1 && Event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*Event);
    if (key.key() == Qt::Key_Escape) {
      CloseEditor(false);
      return true;
    }
    if (!AcceptKey(key)) return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFormEditInPlace::closeEvent(QCloseEvent* Event) {
  // FormClose runs once however often close events come, and before the loop quits, so the caller
  // finds the text already taken.
  if (!closed_) {
    closed_ = true;
    FormClose();
  }
  Event->accept();
  if (loop_) loop_->quit();
}

// --- TFormEditMemo ---

TFormEditMemo::TFormEditMemo() : TFormEditInPlace("FormEditMemo") {
  mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Runs on each way of closing, Escape included. The caller has to go by the result of the run to
// know whether g_NoteText was confirmed.
void TFormEditMemo::FormClose() {
  try {
    g_NoteText = StoredText();
  } catch (const std::exception&) {
    // The text last taken stays.
  }
}

bool EditMemoInPlace(int X, int Y, int Width, int Height, const std::string& Text, bool StayOnTop) {
  return EditInPlace(
      FormEditMemo, [] { return new TFormEditMemo; }, X, Y, Width, Height, Text, g_NoteFont, g_NoteEditColor,
      StayOnTop);
}

void CloseEditMemo(bool Ok) {
  if (FormEditMemo) FormEditMemo->CloseEditor(Ok);
}
