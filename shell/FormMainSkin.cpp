// The window skin of the main window: choosing a built-in skin or a skin
// file, applying it to the program-wide skin data, the navigation pictures
// that go with it, and the choice kept in [FormSkin] of the settings file.
#include <QAction>
#include <QFileDialog>
#include <QLinearGradient>
#include <QMenu>
#include <QToolButton>
#include <exception>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Skin.h"
#include "platform/win/Profile.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Applies a window skin and keeps the user's choice across starts. The whole choice is one string,
// g_FormSkinFile: empty for the default skin, the built-in name for the second, otherwise a file
// path. A menu handler calls ApplyFormSkin to load the skin and refresh the navigation pictures,
// then SaveFormSkinChoice to store the string and reset the check marks; ApplyStoredFormSkin goes
// the other way at reading. CreateFormSkinActions must run first, since FormSkinFileIni sets marks
// on its actions.
std::string FormSkinsFolder() { return g_AppPath + "FormSkins"; }

// The chosen skin file's name without extension; '' for the built-in skins
// and a file that does not exist.
std::string SkinFileName(const std::string& FileName) {
  const std::string ext = LowerCase(ExtractFileExt(FileName));
  if ((ext != ".ini" && ext != ".skn") || !FileExists(FileName)) return "";
  return ChangeFileExt(ExtractFileName(FileName), "");
}

}  // namespace

void TFrmMain::CreateFormSkinActions() {
  auto action = [this](const char* name, const QString& text, void (TFrmMain::*handler)()) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    // The handler puts the marks where the stored choice is.
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  actSelDefFormSkin =
      action("actSelDefFormSkin", QStringLiteral("Default Window Skin"), &TFrmMain::actSelDefFormSkinExecute);
  actSelDefFormSkin2 =
      action("actSelDefFormSkin2", QStringLiteral("Default Window Skin 2"), &TFrmMain::actSelDefFormSkin2Click);
  actSelectFormSkin =
      action("actSelectFormSkin", QStringLiteral("Choose Window Skin..."), &TFrmMain::actSelectFormSkinExecute);
  miFormSkin = new QMenu(QStringLiteral("&Window Skin"), this);
  miFormSkin->setObjectName(QStringLiteral("miFormSkin"));
  miFormSkin->menuAction()->setObjectName(QStringLiteral("miFormSkin"));
  miFormSkin->addActions({actSelDefFormSkin, actSelDefFormSkin2, actSelectFormSkin});
  // Skin data is also loaded directly, outside ApplyFormSkin, so the column follows the signal as
  // well.
  connect(&bsSkinData, &vcl::TSkinData::Changed, this, [this] { PaintNavColumnSkin(); });
}

void TFrmMain::PaintNavColumnSkin() {
  auto* column = findChild<QWidget*>(QStringLiteral("pnlNavigation"));
  // The signal can arrive while the column does not exist; there is nothing to paint then.
  if (!column) return;
  QPalette palette = column->palette();
  QBrush brush;
  if (const vcl::TSkinPicture* picture = bsSkinData.Picture("Nav")) {
    const QPixmap pixmap(ToQ(picture->FileName));
    // Scaled to the column's present width with the height in proportion; as a brush texture it
    // repeats below when the column is taller.
    brush = QBrush(pixmap.scaledToWidth(column->width(), Qt::SmoothTransformation));
  } else {
    QLinearGradient gradient(0, 0, 1, 0);
    // Coordinates run from 0 to 1 across the painted object, so the gradient goes from left to
    // right at any column width.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, bsSkinData.Color("clBtnHighlight"));
    gradient.setColorAt(1, bsSkinData.Color("cl3DLight"));
    brush = QBrush(gradient);
  }
  palette.setBrush(column->backgroundRole(), brush);
  column->setPalette(palette);
}

// The extension selects the loader. An empty or unrecognised name loads nothing and leaves the
// skin data as it is, while the name and navigation pictures are still refreshed.
void TFrmMain::ApplyFormSkin(vcl::TSkinData& SkinData, const std::string& FileName, bool Remember) {
  try {
    const std::string ext = LowerCase(ExtractFileExt(FileName));
    if (ext == ".ini")
      SkinData.LoadFromFile(FileName);
    else if (ext == ".skn")
      SkinData.LoadFromCompressedFile(FileName);
    else if (FileName == vcl::SkinOffice2007)
      SkinData.LoadBuiltIn(vcl::SkinOffice2007);
    // Set only after loading, so a file that fails to load does not replace the remembered choice.
    if (Remember) g_FormSkinFile = FileName;
    g_FormSkinName = SkinFileName(g_FormSkinFile);
    g_NavImagePath = NavImageFolder(g_FormSkinName);
    RepaintNavIcons();
    PaintNavColumnSkin();
    FitNavArrows();
  } catch (const std::exception& e) {
    LogMessage("The window skin " + FileName + " cannot be used: " + e.what(), 2);
    // Falls back to a built-in skin and the common pictures; a second failure is swallowed so that
    // the icons are still repainted.
    try {
      SkinData.LoadBuiltIn(vcl::SkinVista2);
    } catch (const std::exception&) {
    }
    g_NavImagePath = g_ResPath + "manage/";
    RepaintNavIcons();
  }
}

void TFrmMain::FormSkinFileIni(bool Save) {
  try {
    ForceDirectories(FormSkinsFolder());
    if (Save)
      win::WritePrivateProfileString("FormSkin", "FileName", g_FormSkinFile, g_IniFile);
    else
      g_FormSkinFile = win::GetPrivateProfileString("FormSkin", "FileName", "", g_IniFile);
    // The marks come from the stored string, not from the click. A path whose file has been
    // deleted matches none of the three, leaving all unchecked.
    actSelDefFormSkin->setChecked(g_FormSkinFile.empty());
    actSelDefFormSkin2->setChecked(g_FormSkinFile == vcl::SkinOffice2007);
    actSelectFormSkin->setChecked(!SkinFileName(g_FormSkinFile).empty());
  } catch (const std::exception&) {
  }
}

void TFrmMain::ApplyStoredFormSkin() {
  FormSkinFileIni(false);
  // Not remembered again, because g_FormSkinFile already holds this value.
  ApplyFormSkin(bsSkinData, g_FormSkinFile, false);
}

void TFrmMain::SaveFormSkinChoice() {
  FormSkinFileIni(true);
  ReloadAdvertisement();
}

// FileName is written only when a file is accepted; a cancelled dialog returns false and leaves it
// alone.
bool TFrmMain::ExecuteFormSkinDialog(const std::string& Folder, std::string& FileName) {
  QFileDialog dialog(this, ToQ("选择窗口皮肤"), ToQ(Folder),
                     QStringLiteral("Compressed skin (*.skn);;UnCompressed skin (*.ini)"));
  dialog.setObjectName(QStringLiteral("bsOpenFormSkin"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = FromQ(dialog.selectedFiles().first());
  return true;
}

void TFrmMain::actSelectFormSkinExecute() {
  std::string file;
  ForceDirectories(FormSkinsFolder());
  if (ExecuteFormSkinDialog(FormSkinsFolder(), file)) ApplyFormSkin(bsSkinData, file, true);
  // Runs after a cancel too: the click has already toggled the checkable action, and this puts its
  // mark back in line with the unchanged choice.
  SaveFormSkinChoice();
}

void TFrmMain::actSelDefFormSkinExecute() {
  try {
    // Loaded here because the empty name passed next makes ApplyFormSkin load nothing.
    bsSkinData.LoadBuiltIn(vcl::SkinVista2);
    ApplyFormSkin(bsSkinData, "", true);
    SaveFormSkinChoice();
  } catch (const std::exception&) {
    bsSkinData.LoadBuiltIn(vcl::SkinVista2);
  }
}

void TFrmMain::actSelDefFormSkin2Click() {
  try {
    // Needs no load beforehand: ApplyFormSkin recognises this name and loads the built-in skin
    // itself.
    ApplyFormSkin(bsSkinData, vcl::SkinOffice2007, true);
    SaveFormSkinChoice();
  } catch (const std::exception&) {
    bsSkinData.LoadBuiltIn(vcl::SkinOffice2007);
  }
}
