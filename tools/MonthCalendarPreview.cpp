// monthcalendarpreview OUTFOLDER [SKIN]: the month calendar in its styles, a
// dropped-down date picker and the go-to-date dialog, saved as pictures to
// look at; in the window skin SKIN when given (a built-in name, a skin's INI
// file or a ".skn").
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <exception>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Skin.h"
#include "wkUnits/FormSelDate.h"
#include "wkUnits/wkDatePicker.h"
#include "wkUnits/wkMonthCalendar.h"

namespace {

// Renders widgets without user input and stores what they show. The main function loads the skin
// first, then sets this folder, which Save puts before each file name; it must end in a slash
// because the two are simply joined. Calendars and the dialog are grabbed directly, while the
// picker and its drop-down are two windows and are combined into one picture.
QString g_Folder;

bool Save(const QImage& Image, const char* Name) {
  const bool saved = Image.save(g_Folder + QLatin1String(Name));
  if (!saved) std::fprintf(stderr, "monthcalendarpreview: cannot write %s\n", Name);
  return saved;
}

bool SaveCalendar(TDateTime Date, TwkCalStyle Style, const char* Name) {
  TwkMonthCalendar cal;
  cal.SetCalStyle(Style);
  cal.SetDate(Date);
  cal.show();
  cal.setFocus();
  return Save(cal.grab().toImage(), Name);
}

// The picker on a small window with its drop-down open below it.
bool SavePicker(bool Lunar, const char* Name) {
  QWidget window;
  window.resize(320, 40);
  TwkDatePicker picker(&window);
  picker.setGeometry(8, 8, 140, 24);
  picker.ShowLunarCalendar = Lunar;
  picker.SetDate(EncodeDate(2023, 6, 21));
  window.show();
  picker.showPopup();
  TFrmPopupMonthCalendar* popup = picker.PopupCalendar();
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  // The drop-down has its own position on the screen, so the window's origin is subtracted: a
  // popup at (108, 132) over a window at (100, 100) is painted at (8, 32).
  const QPoint at = popup->pos() - origin;
  QImage out(std::max(window.width(), at.x() + popup->width()) + 8, at.y() + popup->height() + 8,
             QImage::Format_ARGB32_Premultiplied);
  out.fill(window.palette().color(QPalette::Window));
  QPainter p(&out);
  p.drawPixmap(0, 0, window.grab());
  p.drawPixmap(at, popup->grab());
  p.setPen(QColor(120, 120, 120));
  // An outline drawn with a one pixel pen extends one pixel past the rect's width and height.
  // Moving only the left and top edges out therefore puts the frame just around the popup.
  p.drawRect(QRect(at, popup->size()).adjusted(-1, -1, 0, 0));
  p.end();
  popup->Cancel();
  return Save(out, Name);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: monthcalendarpreview OUTFOLDER [SKIN]\n");
    return 2;
  }
  try {
    if (argc == 3) vcl::Skin().Load(Utf8ToGbk(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "monthcalendarpreview: %s\n", GbkToUtf8(e.what()).c_str());
    return 1;
  }
  g_Folder = QString::fromLocal8Bit(argv[1]) + u'/';
  bool ok = SaveCalendar(EncodeDate(2020, 5, 23), csBottom, "calendar-leap-month.png");
  // The call stands before "&& ok", so each later picture is still tried after one has failed, and
  // the exit code remembers the failure.
  ok = SaveCalendar(EncodeDate(2023, 6, 21), csBottom, "calendar-solar-term.png") && ok;
  ok = SaveCalendar(EncodeDate(2020, 5, 23), csRight, "calendar-right.png") && ok;
  ok = SaveCalendar(EncodeDate(2020, 5, 23), csNone, "calendar-none.png") && ok;
  ok = SavePicker(false, "picker.png") && ok;
  ok = SavePicker(true, "picker-lunar.png") && ok;
  TFrmSelDate form;
  form.wkMonthCal->SetDate(EncodeDate(2024, 2, 29));
  form.show();
  ok = Save(form.grab().toImage(), "select-date.png") && ok;
  return ok ? 0 : 1;
}
