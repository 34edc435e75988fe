// loginpreview RESFOLDER LANGUAGE OUT.png [SKIN]: the login dialog in the
// language folder LANGUAGE of RESFOLDER/Lang, with a stored name and a typed
// password, saved as a picture; in the window skin SKIN when given (a
// built-in name, a skin's INI file or a ".skn").
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "online/Login.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Skin.h"
#include "platform/win/Profile.h"
#include "tools/PreviewMessages.h"
#include "wkUnits/wkGlobals.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: loginpreview RESFOLDER LANGUAGE OUT.png [SKIN]\n");
    return 2;
  }
  try {
    if (argc == 5) vcl::Skin().Load(Utf8ToGbk(argv[4]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "loginpreview: %s\n", GbkToUtf8(e.what()).c_str());
    return 1;
  }
  const std::string res = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  g_ResPath = res + "Res/";
  // A copy of the language file: the language components complete the file
  // they read.
  QTemporaryDir folder;
  const std::string langFile = IncludeTrailingPathDelimiter(FromQ(folder.path())) + "language.ini";
  CopyFile(res + "Lang/" + Utf8ToGbk(argv[2]) + "/language.ini", langFile, false);
  const TPreviewMessages messages(langFile);

  g_NickName = "zhangsan";
  bool ok = false;
  {
    TLoginForm form;
    form.edtPassword->setText(QStringLiteral("secret"));
    form.show();
    QApplication::processEvents();
    ok = form.grab().save(QString::fromLocal8Bit(argv[3]));
  }
  return ok ? 0 : 1;
}
