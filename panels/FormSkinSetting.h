#pragma once
// The skin settings dialog of a panel: its window options on the first tab,
// and the tabs that the skin's settings script ([system] "OnSetting") adds.
// The dialog finds its panel by the panel's key whenever it acts on it, so a
// panel replaced or closed meanwhile is never reached through a stale link.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class TFrmSkin;
class TwkFormLangRes;
namespace script {
class Engine;
struct Call;
}  // namespace script

class TFrmSkinSetting : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmSkinSetting(const std::string& SkinName, QWidget* Parent = nullptr);
  ~TFrmSkinSetting() override;

  // The panel of SkinName; nullptr when none is open under it.
  TFrmSkin* Panel() const;
  // Fills the controls from the panel (the change handlers idle meanwhile)
  // and sets the settings script up.
  void FillFromPanel();
  // Compiles and runs the skin's settings script when it has one.
  void SetupScript();

  // Apply: the script's SaveSetting, the seven keys of the panel state
  // file, a full refresh when SaveSetting said so.
  void btnApplyClick();
  void btnOKClick();
  void lblResetDefaultClick();
  // Cancel (and every other closing without OK): the panel goes back to
  // what the panel state file holds.
  void reject() override;
  // The script's OnClose runs as the dialog closes.
  void done(int Result) override;

  std::string SkinName;
  bool Loading = false;
  std::unique_ptr<script::Engine> fs;  // the settings script's engine; nullptr without a script
  bool ScriptHasText = false;

  QTabWidget* pgc;
  QWidget* tsFormSetting;
  QRadioButton *rbFormStyleNormal, *rbFormStyleEmmbeddedDesktop, *rbFormStyleStayOnTop;
  QCheckBox *chkMousePenetrate, *chkAllowMove, *chkZoomEnabled;
  QSlider *tckbAlphaDef, *tckbAlphaSel, *TrackBarZoom;
  QLabel *lblAlphaValueDef, *lblAlphaValueSel, *lblZoom, *lblResetDefault;
  QPushButton *btnOK, *btnCancel, *btnApply;
  TwkFormLangRes* LangFrm;

 protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void ScriptCall(script::Call& Call);
  void StyleClick(int Style);
  void ZoomEnabledClick();
  // Runs Action on the dialog's panel, found again by its key, once the
  // script's call has returned.
  void QueueOnPanel(std::function<void(TFrmSkin* Panel)> Action);
  // After the script's SwitchSkinForm: the dialog follows its panel to NewKey.
  void FollowPanel(const std::string& NewKey);
  // The script's path variables for the panel.
  void SetScriptVariables(TFrmSkin* Panel, bool Add);
};

// The panel's settings dialog, modal; only brought up when it is open already.
void ShowSkinSettings(TFrmSkin* Panel);
