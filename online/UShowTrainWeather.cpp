/*
 * Shows five days of weather for one city as a grid of labels, with the day headings in row 0 and
 * the row captions in column 0. The constructor builds the grid and applies the language, and the
 * first show copies the values out of the station weather file. That file has one path for all
 * cities, so it has to hold the right city's data when the window is first shown; afterwards the
 * labels keep their own copy.
 */
#include "online/UShowTrainWeather.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// The station file's keys of the six rows, with the rows' captions.
struct TWeatherRow {
  const char* Key;
  const char* Caption;
};
// The order is also the first index of lblDesc and, plus one, the grid row.
constexpr TWeatherRow kRows[6] = {{"TmpHigh", "Maximum"}, {"TmpLow", "Minimum"}, {"Am", "Morning"},
                                  {"Pm", "Afternoon"},    {"Night", "Night"},    {"Wind", "Wind"}};

// The service's texts are shown as they are, never as markup.
QLabel* NamedLabel(QWidget* Parent, const QString& Name, const QString& Caption = {}) {
  auto* label = new QLabel(Caption, Parent);
  label->setObjectName(Name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TDayCaptions NextDayCaptions() {
  TDayCaptions days;
  // Read once, so that all five captions count from the same day even across midnight. Adding d
  // moves on by whole days: from 30 January the last caption is 02月03日.
  const TDateTime today = Date();
  for (int d = 0; d < 5; ++d) days[d] = FormatDateTime("MM月DD日", today + d);
  return days;
}

std::string StationWeatherFile() { return UserDataPath() + "tWeather.ini"; }

TFrmShowTrainWeather::TFrmShowTrainWeather(const std::string& City, const TDayCaptions& Days)
    : QWidget(nullptr, Qt::Tool), LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FrmShowTrainWeather"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(ToQ(City));
  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  lblCity = NamedLabel(this, QStringLiteral("lblCity"), ToQ(City));
  QFont bold = lblCity->font();
  bold.setBold(true);
  lblCity->setFont(bold);
  grid->addWidget(lblCity, 0, 0);
  for (int d = 0; d < 5; ++d) {
    lblDay[d] = NamedLabel(this, QStringLiteral("lblDay%1").arg(d + 1), ToQ(Days[d]));
    lblDay[d]->setFont(bold);
    lblDay[d]->setAlignment(Qt::AlignCenter);
    grid->addWidget(lblDay[d], 0, d + 1);
  }
  for (int row = 0; row < 6; ++row) {
    grid->addWidget(NamedLabel(this, QStringLiteral("lblCaption%1").arg(row + 1), QLatin1String(kRows[row].Caption)),
                    row + 1, 0);
    for (int d = 0; d < 5; ++d) {
      // Both numbers in the name count from 1: row 2 and d 3 give lblDesc34.
      lblDesc[row][d] = NamedLabel(this, QStringLiteral("lblDesc%1%2").arg(row + 1).arg(d + 1));
      lblDesc[row][d]->setAlignment(Qt::AlignCenter);
      lblDesc[row][d]->setWordWrap(true);
      grid->addWidget(lblDesc[row][d], row + 1, d + 1);
    }
  }
  grid->setColumnStretch(0, 0);
  for (int d = 1; d <= 5; ++d) grid->setColumnStretch(d, 1);
  resize(415, 316);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  FormCreate();
}

void TFrmShowTrainWeather::FormCreate() {
  // The window's caption is the city's, not the language file's.
  LangFrm->IgnoreFormCaption = true;
  // These labels hold the city and the dates, and their names have to be on the list before
  // SetActive.
  for (const char* name : {"lblCity", "lblDay1", "lblDay2", "lblDay3", "lblDay4", "lblDay5"})
    LangFrm->IgnoreControls.Add(name);
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
}

void TFrmShowTrainWeather::FormShow() {
  const std::string file = StationWeatherFile();
  // Sections count from 0, so Day0 falls under today's caption. A missing key or file gives an
  // empty cell.
  for (int d = 0; d < 5; ++d)
    for (int row = 0; row < 6; ++row)
      lblDesc[row][d]->setText(ToQ(win::GetPrivateProfileString("Day" + IntToStr(d), kRows[row].Key, "", file)));
}

void TFrmShowTrainWeather::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A later show must not read the file again, as it may by then hold another city.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void ShowTrainWeather(const std::string& City, const TDayCaptions& Days) {
  (new TFrmShowTrainWeather(City, Days))->show();
}

// The title is the bare city name and so serves as the key; hidden windows do not count.
bool BringTrainWeatherToTop(const std::string& City) {
  bool found = false;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* weather = qobject_cast<TFrmShowTrainWeather*>(window);
        weather && weather->isVisible() && FromQ(weather->windowTitle()) == City) {
      weather->raise();
      weather->activateWindow();
      found = true;
    }
  return found;
}
