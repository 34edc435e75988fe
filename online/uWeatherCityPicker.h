#pragma once
// The weather plug-in and city chooser shared by the weather settings dialog
// and the options dialog's weather page: the plug-in list with its
// description, the city field that filters the city-code table of the
// plug-in's kind of code into a drop-down list and fills in the code, the
// field checks and the four [system] keys it stores.
#include <QWidget>
#include <string>

#include "online/wkNetWeatherBase.h"
#include "platform/rtl/Classes.h"

class QComboBox;
class QCompleter;
class QFrame;
class QLabel;
class QLineEdit;
class QStringListModel;
class TwkBalloonControl;

// When the drop-down list opens or closes after a change of the city text.
enum TCityDropRule {
  cdrDialog,   // the weather settings dialog: the WeatherCom list keeps its own rule while filling
  cdrUniform,  // the options page: one rule for every list
};

// The refused field of a check, with its warning; Field is nullptr when
// both fields are accepted.
struct TCityFieldCheck {
  QLineEdit* Field = nullptr;
  std::string Text;
};

class TWeatherCityPicker : public QWidget {
  Q_OBJECT
 public:
  // The controls at their places in a 363 x 273 area.
  explicit TWeatherCityPicker(TCityDropRule Rule, QWidget* Parent = nullptr);
  ~TWeatherCityPicker() override;

  QLabel* lblNetWeatherServer;
  QComboBox* cbbNetWeatherServer;  // sorted; each entry's data is its plug-in name
  QLabel* lbledtedtNetWeatherCity;
  QComboBox* cbbNetWeatherCity;
  QLineEdit* edtNetWeatherCity;  // over the text part of cbbNetWeatherCity
  QLabel* lblCityCode;
  QLineEdit* edtCityCode;
  QFrame* pnlInfo;
  QLabel* lblInfo;
  QLabel* Image3;
  TwkBalloonControl* wkBalloonCtrl;

  // The settings file ('' the main settings file) and its section.
  std::string ConfigFile;
  std::string Section = "system";
  // The description of the chosen plug-in (its name alone when it has no
  // description file); empty while none is chosen.
  TWeatherPlugin WeatherPlugin;
  TStringList StationCityList, ComCityList, QQCityList;
  // On while the controls are filled: the drop-down list then stays closed
  // (but for the dialog's WeatherCom rule).
  bool Loading = false;

  // The three city-code tables of the language folder (else the English one).
  void LoadCityLists();
  // One entry per installed plug-in, captioned from its description.
  void LoadPluginList();
  // The stored plug-in, city name and code.
  void LoadSettings();
  // The three above with the filling flag on (off again on every path).
  void Fill();
  // Warning balloon at Field, which then takes the focus when it can.
  void ShowFieldWarning(const std::string& Text, QLineEdit* Field);

  void cbbNetWeatherServerSelect();
  void edtNetWeatherCityChange();
  void cbbNetWeatherCitySelect(const QString& City);
  void edtNetWeatherCityExit();
  void edtCityCodeExit();

  // An enabled field left blank, or holding ";", "=" or a control
  // character, is refused.
  TCityFieldCheck CheckFields() const;
  // The four keys into the settings file (the plug-in's two only when one is
  // chosen); for the main settings file the program's city follows and a
  // changed plug-in or city name arms the weather run. False, after writing
  // nothing, when a field is refused or the file could not take the keys.
  bool SaveSettings();

  // The settings file that SaveSettings writes.
  std::string SettingsFile() const;
  // The plug-in name of the chosen entry; '' when none is chosen.
  std::string SelectedPlugin() const;
  // The city names offered for the city text.
  QStringList CityEntries() const;
  // Whether the drop-down list of the city names is open (or opens as soon as
  // the picker is shown).
  bool DroppedDown() const;

 protected:
  void showEvent(QShowEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void SetDroppedDown(bool Down);

  TCityDropRule rule_;
  QStringListModel* cityNames_;  // the entries of cbbNetWeatherCity
  QCompleter* dropDown_;  // the list under the city field; typing goes on in the field
  bool dropPending_ = false;
};

// The city names of Lines (Name=Code lines) whose text holds Text, found
// without regard to case; none for an empty Text.
QStringList FilterCityLines(const TStringList& Lines, const std::string& Text);
