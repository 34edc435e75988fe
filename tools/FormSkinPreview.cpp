// formskinpreview [--main APPFOLDER] SKIN OUT.png: a sample form (menu bar,
// tabs, edits, a combo box, check and radio boxes, a list with its header,
// buttons) in a window skin, saved as a picture; with --main, the main window
// of the program folder APPFOLDER (a build's dist/) at 900 x 600 on its
// calendar page instead. SKIN is "Vista2skin", "Office2007Skin", a skin's INI
// file or a compressed skin (".skn").
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <exception>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Skin.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "wkUnits/wkGlobals.h"

namespace {

// The main window as the skin choice leaves it.
QImage MainWindow(const std::string& AppFolder, const std::string& Skin) {
  g_AppPath = IncludeTrailingPathDelimiter(AppFolder);
  g_ResPath = g_AppPath + "Res/";
  // The window's settings and data go to a folder of their own.
  QTemporaryDir settings;
  g_IniFile = FromQ(settings.path()) + "/Tandrel.ini";
  g_DataPath = FromQ(settings.path()) + "/";
  TFrmMain form;
  form.CreatePages();  // as the start does once the panels are shown
  form.ApplyFormSkin(form.bsSkinData, Skin, true);
  form.resize(900, 600);
  form.show();
  form.SelectPage(11);
  QApplication::processEvents();
  return form.grab().toImage();
}

QWidget* GeneralPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  form->addRow(QStringLiteral("Caption:"), new QLineEdit(QStringLiteral("Weekly meeting")));
  auto* placeholder = new QLineEdit;
  placeholder->setPlaceholderText(QStringLiteral("Search the web..."));
  form->addRow(QStringLiteral("Search:"), placeholder);
  auto* combo = new QComboBox;
  combo->addItems({QStringLiteral("Minute"), QStringLiteral("Hour"), QStringLiteral("Day")});
  auto* spin = new QSpinBox;
  spin->setValue(15);
  auto* lead = new QHBoxLayout;
  lead->addWidget(spin);
  lead->addWidget(combo, 1);
  form->addRow(QStringLiteral("Lead time:"), lead);
  auto* sound = new QCheckBox(QStringLiteral("Play sound"));
  sound->setChecked(true);
  form->addRow(QString(), sound);
  auto* radios = new QHBoxLayout;
  auto* once = new QRadioButton(QStringLiteral("Once"));
  once->setChecked(true);
  radios->addWidget(once);
  radios->addWidget(new QRadioButton(QStringLiteral("Every day")));
  radios->addStretch();
  form->addRow(QStringLiteral("Repeat:"), radios);
  auto* list = new QTreeWidget;
  list->setRootIsDecorated(false);
  list->setHeaderLabels({QStringLiteral("Reminder"), QStringLiteral("Time"), QStringLiteral("State")});
  const char* rows[][3] = {{"Weekly meeting", "09:30", "Pending"},
                           {"Dentist", "14:00", "Pending"},
                           {"Morning run", "07:00", "Done"},
                           {"Pay the power bill", "18:00", "Overdue"}};
  for (const auto& row : rows)
    new QTreeWidgetItem(list, {QLatin1String(row[0]), QLatin1String(row[1]), QLatin1String(row[2])});
  list->setCurrentItem(list->topLevelItem(1));
  list->header()->resizeSection(0, 170);
  form->addRow(list);
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  // No display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const bool main = argc == 5 && std::string(argv[1]) == "--main";
  if (argc != 3 && !main) {
    std::fprintf(stderr, "usage: formskinpreview [--main APPFOLDER] SKIN OUT.png\n");
    return 2;
  }
  const std::string name = Utf8ToGbk(argv[argc - 2]);
  const QString out = QString::fromLocal8Bit(argv[argc - 1]);
  vcl::TSkinData& skin = vcl::Skin();
  if (main) {
    const QImage shot = MainWindow(Utf8ToGbk(argv[2]), name);
    return shot.save(out, "PNG") ? 0 : 1;
  }
  try {
    skin.Load(name);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "formskinpreview: %s\n", GbkToUtf8(e.what()).c_str());
    return 1;
  }

  QDialog form;
  form.setWindowTitle(ToQ(skin.Description()));
  auto* layout = new QVBoxLayout(&form);
  auto* menu = new QMenuBar;
  for (const char* title : {"&File", "&Work", "&Skins", "&Tools", "&Help"}) menu->addMenu(QLatin1String(title));
  layout->setMenuBar(menu);
  auto* tabs = new QTabWidget;
  tabs->addTab(GeneralPage(), QStringLiteral("General"));
  tabs->addTab(new QWidget, QStringLiteral("Recurrence"));
  tabs->addTab(new QWidget, QStringLiteral("Action"));
  layout->addWidget(tabs, 1);
  auto* buttons = new QHBoxLayout;
  auto* disabled = new QPushButton(QStringLiteral("Preview"));
  disabled->setEnabled(false);
  buttons->addWidget(disabled);
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
  layout->addLayout(buttons);
  form.resize(460, 420);
  form.show();
  QApplication::processEvents();
  const QImage shot = form.grab().toImage();
  if (!shot.save(out, "PNG")) {
    std::fprintf(stderr, "formskinpreview: cannot write %s\n", argv[argc - 1]);
    return 1;
  }
  return 0;
}
