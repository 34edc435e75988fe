#pragma once
// The options dialog: a list of pages on the left, the chosen page under its
// bold title, OK, Cancel, Apply and Reset Default below. It shows the main
// settings file's preferences, stores them and applies them to the running
// program at Apply or OK. Taken at once, and kept by Cancel: the tray picture
// (until Cancel), the voice folder of "Default" and "...", the default note
// window of new reminders, a successful test login and the periods a reset
// sets.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vcl {
class THotKeyEdit;
}
namespace win {
class TIniFile;
}
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTimeEdit;
class TPrefClassTable;
class TPrefPageButtons;
class TWeatherCityPicker;
class TwkFormLangRes;
struct TCityFieldCheck;

// The page indexes, in list order.
enum TPreferencePage {
  ppMainButtons,
  ppGeneral,
  ppLogin,
  ppNet,
  ppNetWeather,
  ppCustomWeeks,
  ppTaskRemind,
  ppVoice,
  ppOthers,
  ppFormSetting,
  ppClassTable,
  ppPageCount
};

class TFrmPreference : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmPreference(QWidget* parent = nullptr);
  ~TFrmPreference() override;

  // Page Index chosen with its list entry and title; any other index leaves
  // no entry chosen and shows page 0.
  void ShowPage(int Index);
  // The controls from the settings file and the program-wide variables.
  void LoadPreferences();
  // Stores and applies every page; false when a page refused, which is then
  // shown (the other pages are stored all the same).
  bool SavePreferences();
  // The skin window page into the program defaults of the panels.
  void SaveFormDefaults();
  // The weather page's plug-in and city into the main settings file; false
  // when a field is refused (Refusal names it) or the file could not take
  // them (Refusal empty).
  bool SaveNetWeatherPage(TCityFieldCheck& Refusal);
  // cbbLang: one entry per language folder, named by its [GENERAL] Name.
  void ListLanguages();
  // One page's controls to their defaults; nothing is stored. The weather
  // and others pages also set their periods (and the weather switch) at once.
  void ResetGeneralPage();
  void ResetNetPage();
  void ResetNetWeatherPage();
  void ResetTaskRemindPage();
  void ResetVoicePage();
  void ResetOthersPage();
  void ResetFormSettingPage();
  // Every page with defaults (All), else only the page shown.
  void ResetPages(bool All);
  // The language folder of each cbbLang entry.
  const std::vector<std::string>& LanguageFolders() const { return langFolders_; }

  void btnOKClick();
  void btnApplyClick();
  void btnCancelClick();
  // Asks whether every page or only the shown one goes back to its defaults.
  void lblResetDefaultClick();
  void tvOptionListBoxClick();
  void cbbTrayIconChange();
  void mmoHintChange();
  void btnTestLoginClick();
  void btnDefaultRemindFormClick();
  void lblDefaultVoiceFileClick();
  void btn1Click();
  void btnApplyAllSkinClick();
  void lblTitleNetWeatherClick();

  // The pages of the main window's page buttons and of the class timetable.
  TPrefPageButtons* PageButtons;
  TPrefClassTable* ClassTable;
  // Frame.
  QListWidget* tvOption;
  QStackedWidget* pgc;
  QLabel* lblTitle;
  QPushButton *btnOK, *btnCancel, *btnApply;
  QLabel *lblResetDefault, *lblNeedInternet;
  std::array<QWidget*, ppPageCount> Sheets{};
  // General.
  QCheckBox *chkAutoStartup, *chkShowTrayIcon, *chkAutoShowTrayIconHint, *chkAutoCleanUpMem, *chkAutoOpenMainform,
      *chkCheckNewVer, *chkClosePause, *chkAdjustDateTime, *ChkFrmSidebar, *chkCustomTrayHint, *chkHttpBill;
  QComboBox *cbbTrayIcon, *cbbStartWeekDays, *cbbLang;
  QPlainTextEdit* mmoHint;
  // Login.
  QLineEdit *edtNickname, *edtPassword;
  QCheckBox* chkKeepNP;
  QPushButton* btnTestLogin;
  QLabel *lblTestResult, *lblHomePage, *lblLossPassword;
  // Net.
  QLabel *lblTitleProxy, *lblProxyServer, *lblProxyPort, *lblProxyUserName, *lblProxyPwd;
  QRadioButton *rbNotUseProxy, *rbUseProxy, *rbUseIEProxy;
  QLineEdit *edtProxyServer, *edtProxyPort, *edtProxyUserName, *edtProxyPwd;
  QCheckBox* chkDetectOnlineStatus;
  QComboBox* cbbNetConnections;
  // Weather switches.
  QLabel *lblTitleNetWeather, *lblHour;
  QCheckBox *chkNetWeather, *chkNetWeatherAutoRefresh, *chkAutoRefreshNetWeatherOnStartup, *ckAutoUpdate;
  QSpinBox *seNetWeatherRefresh, *seRefreshAfter;
  // Weather plug-in and city.
  TWeatherCityPicker* NetWeatherCity;
  // Custom weeks.
  QTableWidget* ValueListEditor1;
  // Tasks and reminders.
  QCheckBox *chkShowTaskList, *chkShowHolidayList, *chkShowRemindList, *chkShowRemindWNL, *chkShowTaskWNL,
      *chkHideFinished;
  QSpinBox *seShowHolidayDays, *seShowRemindDays;
  QPushButton* btnDefaultRemindForm;
  // Voice.
  QCheckBox *chkPlayVoiceTime, *chkPlayVoiceTimeHalf, *chkPlayVoiceTimeF9;
  QRadioButton *rbPlayClock, *rbPlayVoice;
  vcl::THotKeyEdit* hkPlayVoiceTime;
  QLineEdit* edtPlayVoiceTimePath;
  QLabel* lblDefaultVoiceFile;
  QPushButton* btn1;
  QTimeEdit *dtpRangeLow, *dtpRangeHigh;
  // Others.
  QCheckBox *chkSnapToScreenEdges, *chkAllowMultiWin, *chkAutoShowHint, *chkHintHidePause, *chkHintPause,
      *chkFreeMemory, *chkRefreshAllSkins, *chkAutoHideManage, *chkOpenMainform;
  QComboBox *cbbSkinFormAniEffect, *cbbDefWeatherIcon;
  QSpinBox *seHintHidePause, *seHintPause, *seFreeMemory, *seRefreshAllSkins;
  vcl::THotKeyEdit* hkOpenMainform;
  // Skin window defaults.
  QRadioButton *rbFormStyleNormal, *rbFormStyleStayOnTop, *rbFormStyleEmmbeddedDesktop;
  QCheckBox *chkMousePenetrate, *chkAllowMove, *chkZoomEnabled;
  QSlider *tckbAlphaDef, *tckbAlphaSel, *TrackBarZoom;
  QLabel *lblAlphaValueDef, *lblAlphaValueSel, *lblZoom;
  QPushButton* btnApplyAllSkin;

  TwkFormLangRes* LangFrm;

  // The folder dialog of "...": the chosen folder, '' when cancelled.
  std::function<std::string()> SelectDirectory;

 public slots:
  // Cancel, Esc and the window's close: the tray icon takes the stored
  // picture again, nothing else was stored or applied.
  void reject() override;

 protected:
  // A click on a link label runs its handler.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildFrame();
  // The pages' controls (FormPreferencePages.cpp).
  void BuildGeneralPage(QWidget* Sheet);
  void BuildLoginPage(QWidget* Sheet);
  void BuildNetPage(QWidget* Sheet);
  void BuildNetWeatherPage(QWidget* Sheet);
  void BuildCustomWeeksPage(QWidget* Sheet);
  void BuildTaskRemindPage(QWidget* Sheet);
  void BuildVoicePage(QWidget* Sheet);
  void BuildOthersPage(QWidget* Sheet);
  void BuildFormSettingPage(QWidget* Sheet);
  // Handler runs at every click on Box and whenever Check sets it (a radio
  // button only when it becomes checked), so dependent controls follow.
  void OnClick(QAbstractButton* Box, std::function<void()> Handler);
  void Check(QAbstractButton* Box, bool Checked);
  void LoadCustomWeeks(const win::TIniFile& Ini);
  void SaveCustomWeeks(const win::TIniFile& Ini);
  void ApplyTrayIcon();
  // The page shown: the login page's test result is cleared on it.
  void PageShown(int Index);

  std::vector<std::string> langFolders_;
  std::map<QAbstractButton*, std::function<void()>> clickHandlers_;
};

// The options dialog while it is open; nullptr otherwise.
extern TFrmPreference* FrmPreference;

// Opens the dialog modally on page PageIndex; nothing when one is open.
void ShowPreferences(int PageIndex);
