/*
 * Lets the user choose the weather plug-in and city for one settings file. ShowWeatherConfig vets
 * the file name, builds the dialog on its own stack, fills the picker and runs it modally. The
 * picker does the checking and saving, while the dialog decides from its answers whether to close.
 * FrmWeatherConfig marks the open dialog and blocks a second one.
 */
#include "online/FormWeatherConfig.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "online/uWeatherCityPicker.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/FormControls.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

TFrmWeatherConfig* FrmWeatherConfig = nullptr;

namespace {

// The file a dialog may edit: the main settings file, or a file inside the
// skins folder; '' for anything else.
std::string AcceptedSettingsFile(const std::string& ConfigFile) {
  // An empty name passes through unchanged and stands for the main settings file, so a caller must
  // tell it apart from the '' of a refusal.
  if (ConfigFile.empty() || ConfigFile == g_IniFile) return ConfigFile;
  return g_SkinsPath.empty() ? "" : ConfinedFileName(g_SkinsPath, ConfigFile);
}

}  // namespace

TFrmWeatherConfig::TFrmWeatherConfig(const std::string& ConfigFile, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      Picker(new TWeatherCityPicker(cdrDialog, this)),
      btnOK(vcl::Button(this, "btnOK", QStringLiteral("&OK"), {259, 21, 75, 25})),
      btnCancel(vcl::Button(this, "btnCancel", QStringLiteral("&Cancel"), {259, 61, 75, 25})),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FrmWeatherConfig"));
  setWindowTitle(QStringLiteral("Weather Config"));
  setFixedSize(363, 273);
  // The picker fills the whole window. The buttons are created after it and so lie on top; created
  // before it, they would be covered.
  Picker->setGeometry(0, 0, 363, 273);
  Picker->ConfigFile = ConfigFile;
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The lists are filled here; the description is the plug-in's own.
  for (const char* name : {"cbbNetWeatherServer", "cbbNetWeatherCity", "lblInfo", "Image3"})
    LangFrm->IgnoreControls.Add(name);
  // Without a message table the captions set above stay as they are.
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
}

TFrmWeatherConfig::~TFrmWeatherConfig() {
  // Compared first, so that destroying another instance leaves the pointer to the open dialog
  // alone.
  if (FrmWeatherConfig == this) FrmWeatherConfig = nullptr;
}

void TFrmWeatherConfig::btnOKClick() {
  // A null Field means that every check passed; otherwise it is the control the warning points at.
  if (const TCityFieldCheck check = Picker->CheckFields(); check.Field) {
    Picker->ShowFieldWarning(check.Text, check.Field);
    return;
  }
  if (!Picker->SaveSettings()) {
    AppServices().MessageBox(FormatLangString("rsSaveSettingsFailed", {Picker->SettingsFile()}),
                             GetLangString("rsWarning"), false);
    return;
  }
  accept();
}

bool ShowWeatherConfig(const std::string& ConfigFile) {
  if (FrmWeatherConfig) return false;
  const std::string file = AcceptedSettingsFile(ConfigFile);
  // '' from a non-empty name is a refusal. Going on would edit the main settings file instead of
  // the one asked for.
  if (file.empty() && !ConfigFile.empty()) return false;
  TFrmWeatherConfig dialog(file);
  // Points to a local object; the destructor clears it on every way out, also when Fill or exec
  // throws.
  FrmWeatherConfig = &dialog;
  dialog.Picker->Fill();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    dialog.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog.size(), screen->availableGeometry()));
  return dialog.exec() == QDialog::Accepted;
}
