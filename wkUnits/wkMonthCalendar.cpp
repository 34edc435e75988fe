/*
 * Draws a month as 42 day cells and lets keys, mouse, arrow buttons, a year edit and a month menu
 * move the selected day. These changes meet in SetDate, which checks the range, lets Select derive
 * the month, the grid start and the lunar texts, and then fires OnChange. Layout turns the
 * widget's size into cell and font sizes, which painting and hit testing share. A mouse drag moves
 * only pendingDate_; the release makes it the selected day.
 */
#include "wkUnits/wkMonthCalendar.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cstdlib>

#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Skin.h"
#include "wkUnits/wkLunar.h"

namespace {

// The last day there is; the grid's cells after it are no days and stay blank.
TDateTime LastDay() { return EncodeDate(9999, 12, 31); }

// The days the calendar can show: their month's grid starts on a day.
bool InRange(TDateTime Day) { return Day >= EncodeDate(1, 2, 1) && Day <= LastDay(); }

// The year spin edit: its arrows move the calendar by a year, Enter takes
// the typed year, losing the focus hides it.
class TYearSpinEdit : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  std::function<void(int Steps)> OnStep;
  std::function<void()> OnEnter, OnLeave;

  void stepBy(int Steps) override {
    QSpinBox::stepBy(Steps);
    if (OnStep) OnStep(Steps);
  }

 protected:
  void keyPressEvent(QKeyEvent* Event) override {
    if (Event->key() != Qt::Key_Return && Event->key() != Qt::Key_Enter) return QSpinBox::keyPressEvent(Event);
    // Turns the typed text into value() first, because OnEnter reads the value. The key is not
    // passed on, so the calendar does not take it as its own Enter.
    interpretText();
    if (OnEnter) OnEnter();
  }
  void focusOutEvent(QFocusEvent* Event) override {
    QSpinBox::focusOutEvent(Event);
    if (OnLeave) OnLeave();
  }
};

// The arrows are the triangles of DejaVu Sans, which every desktop we run on has.
QPushButton* ArrowButton(QWidget* Parent, const QString& Glyph) {
  auto* button = new QPushButton(Glyph, Parent);
  button->setFocusPolicy(Qt::NoFocus);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(9);
  button->setFont(font);
  return button;
}

// The two solar terms that fall in a Gregorian month (January holds 小寒 and
// 大寒 of the same year).
std::array<int, 2> TermsOfMonth(int Month) {
  // The terms are numbered from February: month 2 gives 1 and 2, month 12 gives 21 and 22. January
  // would come out as -1 and 0, so it is set apart.
  if (Month == 1) return {23, 24};
  return {2 * Month - 3, 2 * Month - 2};
}

// Text placed in its rectangle, which it may pass.
void DrawText(QPainter& Painter, const QRect& Rect, int Flags, const QString& Text) {
  Painter.drawText(Rect, Flags | Qt::TextDontClip, Text);
}

}  // namespace

void TwkCalColors::SetColor(TIndex Index, TColor Value) {
  colors_[Index] = Value;
  if (owner_) owner_->update();
}

// Copies the colours but not owner_, so each set goes on repainting its own calendar; a set
// without an owner repaints nothing.
void TwkCalColors::Assign(const TwkCalColors& Source) {
  colors_ = Source.colors_;
  if (owner_) owner_->update();
}

TwkMonthCalendar::TwkMonthCalendar(QWidget* Parent)
    : QWidget(Parent),
      ButtonPrevMonth(ArrowButton(this, QStringLiteral("\u25C0"))),
      ButtonNextMonth(ArrowButton(this, QStringLiteral("\u25B6"))),
      SpinEditYear(new TYearSpinEdit(this)),
      MonthMenu(new QMenu(this)) {
  // A font change can reach changeEvent and so Layout, which moves both arrow buttons; they have
  // to exist before this line.
  setFont(gdiplus::TGPFont("宋体", 12, gdiplus::FontStyleRegular).Font());
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the background, so paintEvent has to fill the whole update area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A new window skin only repaints; nothing is laid out again.
  connect(&vcl::Skin(), &vcl::TSkinData::Changed, this, qOverload<>(&QWidget::update));
  ButtonPrevMonth->setGeometry(6, 2, 22, 21);
  ButtonNextMonth->setGeometry(273, 2, 22, 21);
  connect(ButtonPrevMonth, &QPushButton::clicked, this, [this] {
    // The arrow buttons take no focus, so a click on one does not close the year edit through
    // OnLeave; it is hidden here.
    HideYearEdit();
    SetDate(AddMonths(date_, -1));
  });
  connect(ButtonNextMonth, &QPushButton::clicked, this, [this] {
    HideYearEdit();
    SetDate(AddMonths(date_, 1));
  });
  auto* spin = static_cast<TYearSpinEdit*>(SpinEditYear);
  spin->setFrame(false);
  spin->setRange(1, 9998);
  spin->setGeometry(20, 4, 50, 20);
  spin->hide();
  spin->OnStep = [this](int Steps) { SetDate(AddMonths(date_, 12 * Steps)); };
  spin->OnEnter = [this] { SetYear(SpinEditYear->value()); };
  spin->OnLeave = [this] { HideYearEdit(); };
  for (int m = 1; m <= 12; ++m)
    MonthMenu->addAction(ToQ(FormatSettings.LongMonthNames[m - 1]), this, [this, m] { SelectMonth(m); });
  resize(300, 210);
  // Select sets the first day without the OnChange of SetDate. It comes before Layout, which
  // measures texts made from the year, month and day. Layout is called directly because a hidden
  // widget gets its resize event only when it is shown.
  Select(Trunc(::Date()));
  Layout();
}

TwkMonthCalendar::~TwkMonthCalendar() = default;

void TwkMonthCalendar::Select(TDateTime Day) {
  date_ = Day;
  pendingDate_ = Day;
  DecodeDate(Day, year_, month_, day_);
  const TDateTime first = EncodeDate(year_, month_, 1);
  const int weekday = DayOfWeek(first);  // 1 = Sunday
  // The grid starts on the Sunday before the 1st: a 1st on a Wednesday (4) goes back 3 days, one
  // on a Sunday (1) a full 7, so the first row always holds a day of the previous month. For
  // January of year 1 that start would lie before the first valid date, which is why InRange
  // begins in February.
  firstCellDate_ = first - (weekday == 1 ? 7 : weekday - 1);
  UpdateLunarTexts();
  update();
}

void TwkMonthCalendar::SetDate(TDateTime Value) {
  const TDateTime day = static_cast<TDateTime>(Trunc(Value));
  // A day already selected or out of range is dropped without OnChange, so callers can pass the
  // result of plain date arithmetic.
  if (day == date_ || !InRange(day)) return;
  Select(day);
  if (OnChange) OnChange();
}

void TwkMonthCalendar::SetCalStyle(TwkCalStyle Value) {
  if (Value == calStyle_) return;
  calStyle_ = Value;
  // The texts are not kept up under csNone, so they are caught up here before another style is
  // painted.
  UpdateLunarTexts();
  Layout();
  update();
}

void TwkMonthCalendar::SetSmoothText(bool Value) {
  if (Value == smoothText_) return;
  smoothText_ = Value;
  update();
}

void TwkMonthCalendar::SetSmoothQuality(TAAQuality Value) {
  smoothQuality_ = Value;
  update();
}

TDateTime TwkMonthCalendar::AddMonths(TDateTime Date, int Months) {
  int year, month, day;
  DecodeDate(Date, year, month, day);
  // Counts months from year 0, so that a carry over the year needs no special case. 31 January
  // 2024 plus 1 gives 24289, which is year 2024, remainder 1, so February, and the day drops to
  // 29. A result outside the years 1 to 9999 returns Date unchanged, which SetDate then ignores.
  const int index = year * 12 + (month - 1) + Months;
  year = index / 12;
  month = index % 12 + 1;
  if (index < 12 || year > 9999) return Date;
  return EncodeDate(year, month, std::min(day, DaysInAMonth(year, month)));
}

// Tries the sizes upwards and stops at the first that is too wide or too high, so the one before
// it is the answer; when 72 still fits, the loop ends at 73 and gives 72.
int TwkMonthCalendar::FitFontSize(QFont Font, const QString& Text, int Width, int Height) {
  int size = 5;
  for (; size < 73; ++size) {
    Font.setPointSize(size);
    const QFontMetrics metrics(Font);
    if (metrics.horizontalAdvance(Text) > Width || metrics.height() > Height) break;
  }
  return size - 1;
}

void TwkMonthCalendar::Layout() {
  const int CW = width(), CH = height();
  // Seven columns, and eight rows for the title, the weekday names and six weeks. At 300 x 210 a
  // cell is 42 x 26; the 6 pixels left over at the right and 2 at the bottom belong to no cell.
  cellW_ = CW / 7;
  cellH_ = CH / 8;
  // Measured with a two-digit month, though the month is drawn without a leading zero: Select runs
  // no new Layout, so a size fitted in May must leave room for December.
  titleSize_ = FitFontSize(TextFont(0, true), ToQ(Format("%.4d年%.2d月", {year_, month_})), CW - 30,
                           static_cast<int>(Round(0.8 * cellH_)));
  // The widest weekday name, since all seven are drawn at this size.
  QString widest;
  const QFontMetrics plain(TextFont(10, false));
  for (const std::string& name : FormatSettings.LongDayNames)
    if (plain.horizontalAdvance(ToQ(name)) > plain.horizontalAdvance(widest)) widest = ToQ(name);
  weekSize_ = FitFontSize(TextFont(0, false), widest, static_cast<int>(Round(0.9 * cellW_)), cellH_);
  const QString dayText = ToQ(Format("%.2d", {day_}));
  const QFont font = TextFont(0, false);
  switch (calStyle_) {
    case csNone:
      daySize_ = FitFontSize(font, dayText, cellW_, cellH_);
      lunarSize_ = 0;
      break;
    case csRight:
      // The division comes first, so the parts are whole thirds: a cell 42 wide gives 28 to the
      // day and 14 to the lunar text. paintEvent splits the cell the same way and has to stay in
      // step, as it does for the fifths of csBottom.
      daySize_ = FitFontSize(font, dayText, cellW_ / 3 * 2, cellH_);
      lunarSize_ = FitFontSize(font, ToQ("九"), cellW_ / 3, cellH_ / 2);
      break;
    case csBottom:
      daySize_ = FitFontSize(font, dayText, cellW_, cellH_ / 5 * 3);
      lunarSize_ = FitFontSize(font, ToQ("九九"), cellW_, cellH_ / 5 * 2);
      break;
  }
  ButtonPrevMonth->setGeometry(6, 2, 22, cellH_ - 4);
  ButtonNextMonth->setGeometry(CW - 27, 2, 22, cellH_ - 4);
  update();
}

void TwkMonthCalendar::UpdateLunarTexts() {
  // The 42 texts depend only on the year and month, so moving within a month reuses them. The
  // stored year starts at 0, which no date has, so the first call with a lunar style fills them.
  if (calStyle_ == csNone || (lunarYear_ == year_ && lunarMonth_ == month_)) return;
  int termYear = 0, termMonth = 0;
  std::array<int64_t, 2> termDays{};
  std::array<int, 2> terms{};
  for (int cell = 0; cell < 42; ++cell) {
    const TDateTime day = CellDate(cell);
    if (day > LastDay()) {
      lunarTexts_[cell].clear();
      continue;
    }
    int year, month, dayOfMonth;
    DecodeDate(day, year, month, dayOfMonth);
    // The grid touches at most three months, so the two term days are worked out only when the
    // month changes, not for each cell.
    if (year != termYear || month != termMonth) {
      termYear = year;
      termMonth = month;
      terms = TermsOfMonth(month);
      for (int i = 0; i < 2; ++i) termDays[i] = Trunc(SolarTermTime(year, terms[i], true));
    }
    int term = 0;
    for (int i = 0; i < 2; ++i)
      if (termDays[i] == Trunc(day)) term = terms[i];
    lunarTexts_[cell] = CalendarLunarText(day, term);
  }
  lunarYear_ = year_;
  lunarMonth_ = month_;
}

std::string CalendarLunarText(TDateTime Day, int Term) {
  int code;
  try {
    code = LunarDateCode(Day);
  } catch (const EConvertError&) {
    return "";  // from the solstice month of 9999 on, whose year would end in 10000
  }
  // Tested before Term, so a day without a lunar date stays empty even when a solar term falls on
  // it.
  if (code == 0) return "";
  if (Term != 0) return SolarTermName(Term);
  // The last two digits hold the lunar day, whatever the sign: 401 and -401 both count as a first
  // day.
  if (std::abs(code) % 100 == 1) return LunarMonthName(Day);
  return LunarDayName(false, Day);
}

QRect TwkMonthCalendar::CellRect(int Cell) const {
  // Cell 10 is column 3 of the second week; with cells of 42 x 26 it starts at x 126, y 78, below
  // the title and weekday rows.
  return {Cell % 7 * cellW_, 2 * cellH_ + Cell / 7 * cellH_, cellW_, cellH_};
}

QRect TwkMonthCalendar::YearRect() const {
  const QFontMetrics metrics(TextFont(titleSize_, true));
  // The year ends and the month begins at this point, so MonthRect must use the same formula. A
  // width of 300 gives 31 + 239 / 2 = 150.
  const int middle = 31 + (width() - 30 - 31) / 2;
  const int w = metrics.horizontalAdvance(ToQ(Format("%.4d年", {year_})));
  return {middle - w, 0, w, cellH_};
}

QRect TwkMonthCalendar::MonthRect() const {
  const QFontMetrics metrics(TextFont(titleSize_, true));
  const int middle = 31 + (width() - 30 - 31) / 2;
  return {middle, 0, metrics.horizontalAdvance(ToQ(Format("%d月", {month_}))), cellH_};
}

int TwkMonthCalendar::CellAt(TDateTime Day) const {
  const int64_t cell = Trunc(Day) - Trunc(firstCellDate_);
  return cell >= 0 && cell < 42 ? static_cast<int>(cell) : -1;
}

QColor TwkMonthCalendar::ToColor(TColor Value) {
  switch (Value) {
    case clActiveCaption:
      return SkinColorToQColor(clHighlight);
    case clInactiveCaptionText:
      return SkinColorToQColor(clGrayText);
    case clGradientInactiveCaption: {
      const QColor a = SkinColorToQColor(clHighlight), b = SkinColorToQColor(clWindow);
      // One part highlight to two parts window colour, per channel: 0 and 255 mix to 170.
      return QColor((a.red() + 2 * b.red()) / 3, (a.green() + 2 * b.green()) / 3, (a.blue() + 2 * b.blue()) / 3);
    }
    default:
      return SkinColorToQColor(Value);
  }
}

QFont TwkMonthCalendar::TextFont(int PointSize, bool Bold) const {
  QFont f = font();
  // A size of 0 keeps the widget's own font size; Layout passes 0 because FitFontSize sets the
  // size itself.
  if (PointSize > 0) f.setPointSize(PointSize);
  f.setBold(Bold);
  if (!smoothText_) {
    f.setStyleStrategy(QFont::NoAntialias);
  } else {
    // Indexed by TAAQuality, so the order has to follow aqLow, aqNormal, aqHigh.
    static constexpr QFont::HintingPreference hinting[] = {QFont::PreferFullHinting, QFont::PreferVerticalHinting,
                                                           QFont::PreferNoHinting};
    f.setHintingPreference(hinting[smoothQuality_]);
  }
  return f;
}

void TwkMonthCalendar::paintEvent(QPaintEvent* Event) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing, smoothText_);
  p.fillRect(Event->rect(), ToColor(calColors_.BackColor()));
  const QColor titleBack = ToColor(calColors_.TitleBackColor()), titleText = ToColor(calColors_.TitleTextColor());
  // Title
  p.fillRect(TitleRect(), titleBack);
  p.setPen(titleText);
  p.setFont(TextFont(titleSize_, true));
  // The year is left out while the edit stands in its place.
  if (!SpinEditYear->isVisible()) DrawText(p, YearRect(), Qt::AlignCenter, ToQ(Format("%.4d年", {year_})));
  DrawText(p, MonthRect(), Qt::AlignCenter, ToQ(Format("%d月", {month_})));
  // Weekday names
  p.setPen(titleBack);
  p.setFont(TextFont(weekSize_, false));
  // The first seven cells run from Sunday to Saturday, so their dates supply the names in column
  // order.
  for (int col = 0; col < 7; ++col)
    DrawText(p, {col * cellW_, cellH_, cellW_, cellH_}, Qt::AlignCenter, ToQ(FormatDateTime("dddd", CellDate(col))));
  p.drawLine(2, 2 * cellH_ - 2, 7 * cellW_ - 2, 2 * cellH_ - 2);
  // Days
  const TDateTime first = EncodeDate(year_, month_, 1), last = first + DaysInAMonth(year_, month_) - 1;
  const TDateTime today = Trunc(::Date());
  const QFont dayFont = TextFont(daySize_, false), lunarFont = TextFont(lunarSize_, false);
  for (int cell = 0; cell < 42; ++cell) {
    const QRect r = CellRect(cell);
    // Moving the pointer or the focus invalidates single cells, and the others are skipped here.
    if (!Event->rect().intersects(r)) continue;
    const TDateTime day = CellDate(cell);
    if (day > LastDay()) continue;
    // The trailing test comes first, so a Sunday of a neighbouring month keeps the trailing colour
    // instead of the Sunday one.
    QColor color = ToColor(day < first || day > last ? calColors_.TrailingTextColor()
                           : cell % 7 == 0           ? calColors_.SundayColor()
                           : cell % 7 == 6           ? calColors_.SaturdayColor()
                                                     : calColors_.TextColor());
    // The fill has to come before the frames and the text, or it would cover them. Today's red
    // frame and the dotted focus frame, one pixel further in, can then both show on the selected
    // day.
    if (day == date_) {
      p.fillRect(r, titleBack);
      color = titleText;
    }
    if (day == today) {
      p.setPen(QColor(Qt::red));
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (day == pendingDate_ && hasFocus()) {
      p.setPen(QPen(day == date_ ? titleText : ToColor(calColors_.TextColor()), 1, Qt::DotLine));
      p.drawRect(r.adjusted(1, 1, -2, -2));
    }
    int y, m, d;
    DecodeDate(day, y, m, d);
    const QString number = QString::number(d);
    const QString lunar = calStyle_ == csNone ? QString() : ToQ(lunarTexts_[cell]);
    p.setPen(color);
    p.setFont(dayFont);
    switch (calStyle_) {
      case csNone:
        DrawText(p, r, Qt::AlignCenter, number);
        break;
      case csRight: {
        const int third = cellW_ / 3;
        DrawText(p, {r.left(), r.top(), third * 2, cellH_}, Qt::AlignRight | Qt::AlignVCenter, number);
        p.setFont(lunarFont);
        const int x = r.left() + third * 2 + 2, half = cellH_ / 2;
        // The first two characters stand one above the other, each in its half of the cell's
        // height.
        DrawText(p, {x, r.top(), third, half}, Qt::AlignLeft | Qt::AlignBottom, lunar.left(1));
        DrawText(p, {x, r.top() + half, third, cellH_ - half}, Qt::AlignLeft | Qt::AlignTop, lunar.mid(1, 1));
        break;
      }
      case csBottom: {
        const int upper = cellH_ / 5 * 3;
        DrawText(p, {r.left(), r.top(), cellW_, upper}, Qt::AlignHCenter | Qt::AlignBottom, number);
        p.setFont(lunarFont);
        DrawText(p, {r.left(), r.top() + upper, cellW_, cellH_ - upper}, Qt::AlignHCenter | Qt::AlignTop, lunar);
        break;
      }
    }
  }
}

void TwkMonthCalendar::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  Layout();
}

void TwkMonthCalendar::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::FontChange) Layout();
}

void TwkMonthCalendar::keyPressEvent(QKeyEvent* Event) {
  // Keys with these modifiers are left to the base class. The keypad modifier is not among them,
  // so the keypad's arrows and Enter work too.
  if (Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
    return QWidget::keyPressEvent(Event);
  switch (Event->key()) {
    case Qt::Key_PageUp:
      SetDate(AddMonths(date_, -1));
      break;
    case Qt::Key_PageDown:
      SetDate(AddMonths(date_, 1));
      break;
    case Qt::Key_End:
      SetDate(EncodeDate(year_, month_, DaysInAMonth(year_, month_)));
      break;
    case Qt::Key_Home:
      SetDate(EncodeDate(year_, month_, 1));
      break;
    case Qt::Key_Left:
      SetDate(date_ - 1);
      break;
    case Qt::Key_Up:
      // A week back may lead into the previous month; Select then builds that month's grid.
      SetDate(date_ - 7);
      break;
    case Qt::Key_Right:
      SetDate(date_ + 1);
      break;
    case Qt::Key_Down:
      SetDate(date_ + 7);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (OnClick) OnClick();
      break;
    default:
      return QWidget::keyPressEvent(Event);
  }
}

void TwkMonthCalendar::mousePressEvent(QMouseEvent* Event) {
  setFocus(Qt::MouseFocusReason);
  if (Event->button() == Qt::LeftButton) TrackPointer(Event->position().toPoint());
}

void TwkMonthCalendar::mouseMoveEvent(QMouseEvent* Event) {
  if (Event->buttons() & Qt::LeftButton) TrackPointer(Event->position().toPoint());
}

void TwkMonthCalendar::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  // Read before SetDate, whose OnChange handler could resize the calendar and so move the grid.
  const bool onGrid = GridRect().contains(Event->position().toPoint());
  // Releasing outside the grid still selects the last day the pointer was on. The date is set
  // before OnCalendarClick, so its handler sees the new day; that call also comes when the day did
  // not change.
  SetDate(pendingDate_);
  if (onGrid && OnCalendarClick) OnCalendarClick();
}

void TwkMonthCalendar::focusInEvent(QFocusEvent* Event) {
  QWidget::focusInEvent(Event);
  // The dotted frame is drawn only with the focus, so its cell is repainted when the focus comes
  // or goes.
  if (const int cell = CellAt(pendingDate_); cell >= 0) update(CellRect(cell));
}

void TwkMonthCalendar::focusOutEvent(QFocusEvent* Event) {
  QWidget::focusOutEvent(Event);
  if (const int cell = CellAt(pendingDate_); cell >= 0) update(CellRect(cell));
}

void TwkMonthCalendar::TrackPointer(const QPoint& Pos) {
  if (GridRect().contains(Pos)) {
    HideYearEdit();
    // Being inside GridRect keeps the column within 0 to 6 and the row within 0 to 5, and rules
    // out a cell size of zero, since an empty rectangle contains no point. With cells of 42 x 26
    // the point (130, 80) gives 3 + 7 * 1, cell 10.
    const TDateTime day = CellDate(Pos.x() / cellW_ + 7 * ((Pos.y() - 2 * cellH_) / cellH_));
    if (day == pendingDate_ || day > LastDay()) return;
    // The old cell is invalidated before pendingDate_ changes, or its dotted frame would stay
    // behind.
    if (const int old = CellAt(pendingDate_); old >= 0) update(CellRect(old));
    pendingDate_ = day;
    update(CellRect(CellAt(day)));
  } else if (YearRect().contains(Pos)) {
    ShowYearEdit();
  } else if (MonthRect().contains(Pos)) {
    HideYearEdit();
    if (!MonthMenu->isVisible()) MonthMenu->popup(mapToGlobal(Pos));
  } else {
    HideYearEdit();
  }
}

void TwkMonthCalendar::ShowYearEdit() {
  if (SpinEditYear->isVisible()) return;
  // setValue does not go through stepBy, so filling in the year does not move the calendar.
  SpinEditYear->setValue(year_);
  SpinEditYear->move(YearRect().left(), (cellH_ - SpinEditYear->height()) / 2);
  SpinEditYear->show();
  SpinEditYear->setFocus(Qt::MouseFocusReason);
  // With the whole year selected, typing replaces it.
  SpinEditYear->selectAll();
  update(TitleRect());
}

void TwkMonthCalendar::HideYearEdit() {
  if (!SpinEditYear->isVisible()) return;
  SpinEditYear->hide();
  // The title is repainted because paintEvent draws the year again once the edit is hidden.
  update(TitleRect());
}

void TwkMonthCalendar::SetYear(int Year) {
  // The day is cut to the month's length in the new year: 29 February 2024 moved to 2023 becomes
  // the 28th. Without this EncodeDate would be given a day that does not exist.
  SetDate(EncodeDate(Year, month_, std::min(day_, DaysInAMonth(Year, month_))));
}

void TwkMonthCalendar::SelectMonth(int Month) {
  HideYearEdit();
  // The same cut applies here: 31 March becomes 30 April.
  if (Month != month_) SetDate(EncodeDate(year_, Month, std::min(day_, DaysInAMonth(year_, Month))));
}
