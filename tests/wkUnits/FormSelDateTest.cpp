/*
 * Exercises the go-to-date dialog through the blocking call SelectDateDialog and as a form built
 * directly. For the blocking call an answer is queued beforehand; the dialog's own event loop runs
 * it, and its key or click ends the dialog so that the call can return. The other tests never open
 * the form modally and only read its layout, colours, date label and translated texts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "tests/LanguageFixture.h"
#include "tests/TestSupport.h"
#include "wkUnits/FormSelDate.h"
#include "wkUnits/wkMonthCalendar.h"

namespace {

void SendKey(QWidget* Widget, int Key) {
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
  QApplication::sendEvent(Widget, &press);
}

// Answers the next modal go-to-date dialog from the event loop it runs.
void AnswerDialog(std::function<void(TFrmSelDate&)> Answer) {
  // The timer fires only once an event loop runs, so this must be called before the dialog is
  // opened.
  QTimer::singleShot(0, [Answer] {
    // The timer may fire before the dialog has become the active modal widget, hence the wait of
    // up to five seconds.
    vcl::WaitUntil([] { return qobject_cast<TFrmSelDate*>(QApplication::activeModalWidget()) != nullptr; },
                   std::chrono::seconds(5));
    if (auto* form = qobject_cast<TFrmSelDate*>(QApplication::activeModalWidget())) Answer(*form);
  });
}

TEST(SelectDateDialogTest, OkTakesTheChosenDayAndCancelKeepsTheDate) {
  const struct {
    const char* how;
    std::function<void(TFrmSelDate&)> answer;
    bool result;
    TDateTime expected;
  } cases[] = {
      {"OK",
       [](TFrmSelDate& f) {
         SendKey(f.wkMonthCal, Qt::Key_Right);
         f.btnOK->click();
       },
       true, EncodeDate(2024, 3, 16)},
      {"Enter",
       [](TFrmSelDate& f) {
         // Down moves one week on, from the 15th to the 22nd.
         SendKey(f.wkMonthCal, Qt::Key_Down);
         // Return goes to the calendar and not to the button, so it must still reach the dialog as
         // OK.
         SendKey(f.wkMonthCal, Qt::Key_Return);
       },
       true, EncodeDate(2024, 3, 22)},
      {"Cancel",
       [](TFrmSelDate& f) {
         // The selection is moved first, so a cancel that wrongly took it would return the 16th.
         SendKey(f.wkMonthCal, Qt::Key_Right);
         f.btnCancel->click();
       },
       false, EncodeDate(2024, 3, 15) + 0.5},
      {"Escape",
       [](TFrmSelDate& f) {
         SendKey(f.wkMonthCal, Qt::Key_Left);
         SendKey(&f, Qt::Key_Escape);
       },
       false, EncodeDate(2024, 3, 15) + 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Noon on the 15th: the calendar shows the bare day, OK returns a whole day, and cancelling
    // must keep the half.
    TDateTime date = EncodeDate(2024, 3, 15) + 0.5;
    bool answered = false;
    AnswerDialog([&](TFrmSelDate& f) {
      answered = true;
      EXPECT_EQ(f.wkMonthCal->Date(), EncodeDate(2024, 3, 15));
      EXPECT_EQ(f.focusWidget(), f.wkMonthCal);
      c.answer(f);
    });
    EXPECT_EQ(SelectDateDialog(date), c.result);
    // Without this, a dialog that closed before the answer ran could pass the cancel cases.
    EXPECT_TRUE(answered);
    EXPECT_EQ(date, c.expected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(SelectDateDialogTest, TheFormShowsTheCalendarsDate) {
  TFrmSelDate form;
  EXPECT_EQ(FromQ(form.windowTitle()), "Select date");
  EXPECT_EQ(form.size(), QSize(299, 275));
  EXPECT_EQ(form.wkMonthCal->geometry(), QRect(0, 25, 299, 209));
  EXPECT_EQ(form.wkMonthCal->CalColors().TrailingTextColor(), clGradientInactiveCaption);
  EXPECT_EQ(form.wkMonthCal->CalColors().SundayColor(), clMaroon);
  EXPECT_EQ(form.wkMonthCal->SmoothQuality(), aqNormal);
  EXPECT_TRUE(form.btnOK->isDefault());
  // The label must follow a date set by code, not only one chosen with the keyboard.
  form.wkMonthCal->SetDate(EncodeDate(2023, 6, 21));
  EXPECT_EQ(FromQ(form.lblDate->text()), "2023-06-21");
}

TEST(SelectDateDialogTest, TextsComeFromTheLanguageFile) {
  const struct {
    const char* language;
    const char* caption;
    const char* please;
    const char* cancel;
  } cases[] = {
      {"Chinese", "选择日期", "请选择要转到的日期：", "取消(&C)"},
      {"Chinese Traditional", "選擇日期", "請選擇要轉到的日期：", "取消(&C)"},
      {"English", "Select date", "Please select go to date:", "&Cancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const std::string original = ShippedLanguage(c.language);
    // The language must be in place before the form is built, since its texts are expected right
    // after construction.
    const TLanguageFixture language(original);
    TFrmSelDate form;
    EXPECT_EQ(FromQ(form.windowTitle()), c.caption);
    EXPECT_EQ(FromQ(form.lblPleaseSelDate->text()), c.please);
    EXPECT_EQ(FromQ(form.btnCancel->text()), c.cancel);
    // Every text is there already, the form's font too: nothing is added.
    EXPECT_EQ(ReadBytes(language.FileName()), original);
  }
}

}  // namespace
