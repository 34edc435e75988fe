// A skin file over damaged or hostile bytes, opened as a panel the way the
// program opens a skin of its skins folder: its items are made and loaded,
// the panel is painted once in full and once as a tick, then closed. Its
// folder holds two small pictures to name. A panel that opens is at most
// MaxPanelSide a side, and its back buffer has the panel's size (an empty
// panel has an empty one).
#include <QCoreApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "platform/win/Profile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/panels/FakeSystemFigures.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Panels in range but larger than this are not opened: one paint of them
// takes longer than a fuzz input may.
constexpr int64_t kMaxPixels = 1024 * 1024;

const char* const kSkinKey = "fuzz\\skin.ini";

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string root = fuzz::ScratchFolder();
  for (const char* folder : {"skins/fuzz", "res", "data"}) std::filesystem::create_directories(root + folder);
  QImage background(40, 30, QImage::Format_ARGB32);
  background.fill(QColor(200, 30, 30, 255));
  background.save(QString::fromStdString(root + "skins/fuzz/bg.png"), "PNG");
  QImage picture(12, 8, QImage::Format_ARGB32);
  picture.fill(QColor(20, 90, 200, 128));
  picture.save(QString::fromStdString(root + "skins/fuzz/pic.png"), "PNG");
  g_SkinsPath = root + "skins/";
  g_SkinIniFile = root + "SkinList.ini";
  g_ShortNoteFile = root + "ShortNote.ini";
  g_ResPath = root + "res/";
  g_DataPath = root + "data/";
  g_LastSkinFile = kSkinKey;
  AllowMultiWin = true;
  SkinFormAniEffect = 0;
  static const TFakeClock clock(EncodeDate(2026, 2, 17) + EncodeTime(14, 5, 9, 0));
  InstallClock(&clock);
  g_CurDate = clock.Now();
  static FakeFigures figures;
  InstallSystemFigures(&figures);
  static TSkinsList panels;
  g_SkinsList = &panels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  const std::string file = fuzz::WriteScratchFile("skins/fuzz/skin.ini", data, size);
  {
    const win::TIniFile ini(file);
    const int64_t width = ini.ReadInteger("system", "Width", 0), height = ini.ReadInteger("system", "Height", 0);
    const bool inRange = width >= 0 && height >= 0 && width <= MaxPanelSide && height <= MaxPanelSide;
    if (inRange && width * height > kMaxPixels) return 0;
  }
  g_TickCount = 0;
  if (OpenSkin(kSkinKey, false)) {
    TFrmSkin* panel = g_SkinsList->GetItem(g_SkinsList->IndexOf(kSkinKey));
    if (!panel) std::abort();
    if (panel->SkinWidth < 0 || panel->SkinHeight < 0 || panel->SkinWidth > MaxPanelSide ||
        panel->SkinHeight > MaxPanelSide)
      std::abort();
    const gdiplus::TGPBitmap* buffer = panel->BackBuffer();
    if (buffer && panel->SkinWidth > 0 && panel->SkinHeight > 0 &&
        (int(buffer->GetWidth()) != panel->SkinWidth || int(buffer->GetHeight()) != panel->SkinHeight))
      std::abort();
    panel->tmrTimer();
    CloseSkin(kSkinKey);
  }
  // What the panel queued runs, and finds it gone.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  g_SkinsList->Clear();
  g_FindRectSection.clear();
  gdiplus::TGPBitmap::ClearCache();
  return 0;
}
