#pragma once
// The five-day weather of a train or flight city, read from the station
// weather file that the city's weather run writes.
#include <QWidget>
#include <array>
#include <string>

class QLabel;
class TwkFormLangRes;

// Today and the four days after it, each "MM月DD日".
using TDayCaptions = std::array<std::string, 5>;
TDayCaptions NextDayCaptions();

// The user's station weather file.
std::string StationWeatherFile();

class TFrmShowTrainWeather : public QWidget {
  Q_OBJECT
 public:
  // Freed when closed.
  TFrmShowTrainWeather(const std::string& City, const TDayCaptions& Days);

  void FormCreate();
  // Day d of the station file in column d + 1.
  void FormShow();

  QLabel* lblCity;
  std::array<QLabel*, 5> lblDay;  // lblDay1 .. lblDay5
  // lblDesc11 .. lblDesc65: row (maximum, minimum, morning, afternoon,
  // night, wind), then day.
  std::array<std::array<QLabel*, 5>, 6> lblDesc;
  TwkFormLangRes* LangFrm;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool shown_ = false;
};

// A window for City with the day captions, shown without waiting.
void ShowTrainWeather(const std::string& City, const TDayCaptions& Days);
// Raises every open weather window of City; false when there is none.
bool BringTrainWeatherToTop(const std::string& City);
