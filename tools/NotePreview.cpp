// notepreview RESFOLDER SKIN OUT.png: shows a sample note of SKIN (as a
// reminder's SkinFile names it) from RESFOLDER's WinRemind/ and saves it
// over a plain backdrop, to look at a skin without a desktop.
#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

#include "events/FormAct_Win_Note.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkGlobals.h"

int main(int argc, char** argv) {
  // No display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: notepreview RESFOLDER SKIN OUT.png\n");
    return 2;
  }
  g_ResPath = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  // A long title with its countdown, as a fired reminder shows it.
  ShowNoteWindow("preview", "[23:19] 每分钟提醒 Every minute(29)",
                 "下午三点在二楼会议室讨论新版本的发布计划。\r\nBring the release notes.",
                 std::string("isAutoClose=1\x01AutoCloseSec=30\x01SkinFile=") + Utf8ToGbk(argv[2]));
  TFrmAct_Win_Note* note = FindNoteWindow("preview");
  if (!note || note->Layer().isNull()) {
    std::fprintf(stderr, "notepreview: no picture for %s\n", argv[2]);
    return 1;
  }
  QImage out(note->width() + 60, note->height() + 60, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&out);
  QLinearGradient backdrop(0, 0, out.width(), out.height());
  backdrop.setColorAt(0, QColor(58, 96, 120));
  backdrop.setColorAt(1, QColor(150, 170, 150));
  p.fillRect(out.rect(), backdrop);
  p.drawPixmap(30, 30, note->grab());
  p.end();
  delete note;
  return out.save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
