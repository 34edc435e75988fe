#pragma once
// The weather settings dialog: the weather plug-in and the city, by name and
// by code, stored in the [system] section of the main settings file or of a
// skin's settings file.
#include <QDialog>
#include <string>

class QPushButton;
class TWeatherCityPicker;
class TwkFormLangRes;

class TFrmWeatherConfig : public QDialog {
  Q_OBJECT
 public:
  // ConfigFile: the settings file to edit, '' for the main settings file.
  explicit TFrmWeatherConfig(const std::string& ConfigFile, QWidget* Parent = nullptr);
  ~TFrmWeatherConfig() override;

  // The plug-in, the city and the code, with their lists and checks.
  TWeatherCityPicker* Picker;
  QPushButton *btnOK, *btnCancel;
  TwkFormLangRes* LangFrm;

  // Refuses a blank or unfit field with a warning balloon; otherwise stores
  // the four keys and closes with OK (a file that cannot take them is
  // reported and the dialog stays).
  void btnOKClick();
};

// The dialog while it is open; nullptr otherwise.
extern TFrmWeatherConfig* FrmWeatherConfig;

// Shows the dialog modally on ConfigFile ('' or the main settings file, or a
// file inside the skins folder); true when it was closed with OK. False at
// once, showing nothing, while a dialog is open or for any other file.
bool ShowWeatherConfig(const std::string& ConfigFile);
