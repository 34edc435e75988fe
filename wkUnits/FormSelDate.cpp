/*
 * Builds a fixed-size dialog around a month calendar and hands back the day picked in it. The
 * calendar's change callback keeps the date label current, and its click callback accepts the
 * dialog just as OK does. SelectDateDialog presets the calendar, runs the dialog modally and reads
 * the date back after acceptance.
 */
#include "wkUnits/FormSelDate.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <memory>

#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkMonthCalendar.h"
#include "wkUnits/wkMsgLangRes.h"

using vcl::Named;

TFrmSelDate::TFrmSelDate(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      pnlTop(Named(new QWidget(this), "pnlTop", {0, 0, 299, 25})),
      lblPleaseSelDate(
          Named(new QLabel(QStringLiteral("Please select go to date:"), pnlTop), "lblPleaseSelDate", {8, 0, 180, 25})),
      lblDate(Named(new QLabel(pnlTop), "lblDate", {190, 0, 101, 25})),
      wkMonthCal(Named(new TwkMonthCalendar(this), "wkMonthCal", {0, 25, 299, 209})),
      pnlBottom(Named(new QWidget(this), "pnlBottom", {0, 234, 299, 41})),
      btnOK(Named(new QPushButton(QStringLiteral("OK"), pnlBottom), "btnOK", {132, 8, 75, 25})),
      btnCancel(Named(new QPushButton(QStringLiteral("&Cancel"), pnlBottom), "btnCancel", {215, 8, 75, 25})),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FrmSelDate"));
  setWindowTitle(QStringLiteral("Select date"));
  setFixedSize(299, 275);
  lblDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  wkMonthCal->CalColors().SetTrailingTextColor(clGradientInactiveCaption);
  wkMonthCal->CalColors().SetSundayColor(clMaroon);
  wkMonthCal->SetSmoothText(true);
  wkMonthCal->SetSmoothQuality(aqNormal);
  wkMonthCal->OnChange = [this] { wkMonthCalChange(); };
  wkMonthCal->OnClick = [this] { accept(); };  // Enter
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The label shows a date and not a caption, so it is listed here before the language object
  // becomes active.
  LangFrm->IgnoreControls.Add("lblDate");
  // Without a message table the English captions set above stay.
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
  // Fills the label for the calendar's initial date, before a change has been reported.
  wkMonthCalChange();
}

TFrmSelDate::~TFrmSelDate() = default;

void TFrmSelDate::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The frame includes the title bar, and move() places the frame's corner, so the whole window
  // ends up centred.
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
  wkMonthCal->setFocus(Qt::OtherFocusReason);
}

void TFrmSelDate::wkMonthCalChange() { lblDate->setText(ToQ(DateToStr(wkMonthCal->Date()))); }

bool SelectDateDialog(TDateTime& ADate) {
  // The dialog has no parent to delete it; the unique_ptr frees it on both returns.
  const auto form = std::make_unique<TFrmSelDate>();
  form->wkMonthCal->SetDate(ADate);
  if (form->exec() != QDialog::Accepted) return false;
  ADate = form->wkMonthCal->Date();
  return true;
}
