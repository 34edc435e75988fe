/*
 * Gives panel tests a private world: the fixture points the global paths into its own folder,
 * resets shared state and creates the global skins list, which its destructor deletes. It
 * registers the item class "fill", whose items paint one colour and log their loads, paints and
 * ticks in g_FillCalls. Tests write skins and pictures first, then read pixels back from a panel's
 * buffer or layer. A separate helper turns logging to a file on for its lifetime.
 */
#include "tests/panels/PanelTestSupport.h"

#include <QPainter>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"

std::vector<std::string> g_FillCalls;
std::function<void(TItem*)> g_FillOnPaint, g_FillOnDestroy;

namespace {

class TFillItem : public TItem {
 public:
  using TItem::TItem;
  ~TFillItem() override {
    // Lets a test act in the middle of an item's destruction; the derived part is still alive
    // here.
    if (g_FillOnDestroy) g_FillOnDestroy(this);
  }
  void LoadFromSkin() override {
    TItem::LoadFromSkin();
    g_FillCalls.push_back("Load " + Section);
    const win::TIniFile ini(IniFile);
    color_ = QColor(QString::fromStdString(ini.ReadString(Section, "Color", "#ff0000ff")));
    nested_ = ini.ReadBool(Section, "Nested", false);
  }
  void Paint(gdiplus::TGPGraphics* Graphics) override {
    // Logged before the base class paints, so the entry shows Dirty as it was on entry, and paints
    // that draw nothing are recorded too.
    g_FillCalls.push_back("Paint " + Section + (Dirty ? " dirty" : ""));
    TItem::Paint(Graphics);
    if (nested_ && g_FillOnPaint) g_FillOnPaint(this);
    if (!Graphics || Width <= 0 || Height <= 0) return;
    gdiplus::TGPBitmap fill(Width, Height);
    fill.Image().fill(color_);
    Graphics->DrawImage(fill, {float(Left), float(Top), float(Width), float(Height)},
                        {0, 0, float(Width), float(Height)});
  }
  void Tick() override { g_FillCalls.push_back("Tick " + Section); }

 private:
  QColor color_;
  bool nested_ = false;
};

}  // namespace

TPanelFixture::TPanelFixture() {
  ForceDirectories(Skins());
  ForceDirectories(dir_ / "res/");
  g_SkinsPath = Skins();
  g_SkinIniFile = StateFile();
  g_ShortNoteFile = dir_ / "ShortNote.ini";
  g_ResPath = dir_ / "res/";
  g_LastSkinFile = "Default\\default.ini";
  g_FindRectSection.clear();
  AllowMultiWin = true;
  SkinFormAniEffect = 0;
  g_TickCount = 0;
  g_FillCalls.clear();
  RegisterItemClass("fill", {ikLabel, [](const std::string&, const std::string& IniFile, int W, int H) {
                               return std::make_unique<TFillItem>(IniFile, W, H);
                             }});
  // Created last, once the paths and the "fill" class are in place.
  g_SkinsList = new TSkinsList();
}

TPanelFixture::~TPanelFixture() {
  // Deleted before the callbacks are reset, so items destroyed with the list can still reach
  // g_FillOnDestroy.
  delete g_SkinsList;
  g_SkinsList = nullptr;
  g_FillOnPaint = nullptr;
  g_FillOnDestroy = nullptr;
  gdiplus::TGPBitmap::ClearCache();
}

void TPanelFixture::WriteSkin(const std::string& Name, const std::string& Ini) const {
  ForceDirectories(ExtractFilePath(Skins() + Name));
  WriteBytes(Skins() + Name, Ini);
}

void TPanelFixture::WritePicture(const std::string& Name, int Width, int Height, QColor Color) const {
  QImage image(Width, Height, QImage::Format_ARGB32);
  image.fill(Color);
  ForceDirectories(ExtractFilePath(Skins() + Name));
  image.save(QString::fromStdString(Skins() + Name), "PNG");
}

void TPanelFixture::WritePoofs(const std::vector<QColor>& Colors) const {
  // One 128-pixel square per colour, left to right: three colours make a strip 384 wide, the third
  // starting at 256.
  QImage strip(128 * static_cast<int>(Colors.size()), 128, QImage::Format_ARGB32);
  QPainter painter(&strip);
  for (size_t i = 0; i < Colors.size(); ++i) painter.fillRect(QRect(128 * int(i), 0, 128, 128), Colors[i]);
  painter.end();
  strip.save(QString::fromStdString(g_ResPath + "poofs.png"), "PNG");
}

TFrmSkin* TPanelFixture::Panel(const std::string& Key) const { return g_SkinsList->GetItem(g_SkinsList->IndexOf(Key)); }

QColor BufferPixel(const TFrmSkin& Panel, int X, int Y) {
  // Alpha is in the top byte, then red, green and blue: 0xFF102030 gives 16, 32, 48 with alpha
  // 255.
  const gdiplus::TARGB argb = Panel.BackBuffer()->GetPixel(X, Y);
  return QColor(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF, argb >> 24);
}

QColor LayerPixel(const TFrmSkin& Panel, int X, int Y) {
  return Panel.Layer().convertToFormat(QImage::Format_ARGB32).pixelColor(X, Y);
}

TLogToFile::TLogToFile() {
  g_LogFile = dir_ / "Tandrel.log";
  g_AutoLog = true;
}

TLogToFile::~TLogToFile() {
  g_AutoLog = false;
  g_LogFile.clear();
}

bool TLogToFile::WaitFor(const std::string& Text) const {
  // The file may not exist until something is logged, so its presence is checked before it is
  // read.
  return ProcessEventsUntil(
      [&] { return FileExists(g_LogFile) && ReadBytes(g_LogFile).find(Text) != std::string::npos; });
}
