#pragma once
// What the previews of the weather city picker share: the shipped plug-ins
// and city table in a program folder, a city typed, a picture of a window
// with its open drop-down list, and a pause that keeps the window on the
// screen for a desktop shot.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>
#include <string>

#include "online/uWeatherCityPicker.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkGlobals.h"

// RESFOLDER's weather plug-ins into App, the city table of Language into App's
// language folder, which becomes g_LangPath; the program's city takes the
// default plug-in, as the settings loader leaves it.
inline void InstallPreviewCityFiles(const std::string& Res, const std::string& App, const std::string& Language) {
  g_WeatherInfo.City.Plugins = DefaultWeatherPlugin;
  CopyFilesByMask(Res + "Plugins/Weather/*", App + "Plugins/Weather/");
  g_LangPath = App + "Lang/" + Language + "/";
  ForceDirectories(g_LangPath);
  CopyFile(Res + "Lang/" + Language + "/WeatherCityCode.ini", g_LangPath + "WeatherCityCode.ini", false);
}

// City (UTF-8) typed into the picker's city field, the events handled.
inline void TypeCity(TWeatherCityPicker& Picker, const char* City) {
  Picker.edtNetWeatherCity->setFocus();
  Picker.edtNetWeatherCity->setText(QString::fromUtf8(City));
  QApplication::processEvents();
}

// Window as a picture, with the pop-ups on the screen drawn over it where
// they stand.
inline QImage GrabWithPopups(QWidget& Window) {
  QImage picture = Window.grab().toImage();
  QPainter painter(&picture);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &Window && w->isVisible() && (w->windowFlags() & Qt::Popup) == Qt::Popup)
      painter.drawPixmap(Window.mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->grab());
  return picture;
}

// The events handled for Seconds.
inline void HoldOnScreen(int Seconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < Seconds * 1000) QApplication::processEvents(QEventLoop::AllEvents, 50);
}
