#pragma once
// The base class of every panel item, the item kinds, and the drawing
// primitives the items share: the Rect string, the font spec string, text,
// and cells of picture strips, all drawn onto the panel's ARGB back buffer
// in panel pixels.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "panels/uPanelHooks.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

class TFrmSkin;

enum TItemKind : uint8_t {
  ikAny = 0,
  ikText = 1,
  ikBitmap = 2,
  ikButton = 3,
  ikNetWeather = 4,
  ikClock = 5,
  ikNumberClock = 6,
  ikMonthCal = 7,
  ikEvent = 8,
  ikLabel = 9,
  ikRemindList = 10,
  ikRSS = 11,
  ikEdit = 12,
  ikPictureFrame = 13,
  ikProgressBar = 14,
  ikNews = 15,
  ikAni = 16,
  ikItemList = 17,
  ikSMSEdit = 18,
  ikMemoEdit = 19,
  ikShortNote = 20,
  ikTransparentMemoEdit = 21,
  ikWMPPlay = 22,
  ikWMPRadio = 23,
  ikGoto = 24,
  ikTimer = 25,
  ikFlashSWF = 26,
};

// A 32-bit set of kinds; a kind above 31 is in no set.
class TItemKinds {
 public:
  void Include(unsigned Kind) {
    if (Kind < 32) bits_ |= 1u << Kind;
  }
  bool Contains(unsigned Kind) const { return Kind < 32 && (bits_ >> Kind & 1u); }
  void Clear() { bits_ = 0; }

 private:
  uint32_t bits_ = 0;
};

class TItem {
 public:
  TItem(const std::string& IniFile, int PanelWidth, int PanelHeight);
  virtual ~TItem() = default;
  TItem(const TItem&) = delete;
  TItem& operator=(const TItem&) = delete;

  // The ten operations through which the panel drives every item.
  virtual void SetSection(const std::string& Section);
  virtual void LoadFromSkin();
  // Graphics may be null (then nothing is drawn).
  virtual void Paint(gdiplus::TGPGraphics* Graphics);
  virtual void GetHint(const TPoint& Pt, std::string& Key, std::string& Hint);
  virtual void DblClick(const TPoint& Pt);
  virtual void Tick();
  virtual void SetStrProp(const std::string& Name, const std::string& Value);
  virtual void SetIntProp(const std::string& Name, int Value);
  virtual std::string GetStrProp(const std::string& Name);
  virtual int GetIntProp(const std::string& Name);

  // The part of the panel that the next paint changes, asked before a tick's
  // repaint: the panel draws only there. All of Bounds unless the item knows
  // better.
  virtual TRect ChangedArea() { return Bounds; }
  // The ItemDate of a paint now: the main loop's date moved by DateUnit and
  // DateCount; the year's solar terms are loaded for it.
  TDateTime PaintDate() const;
  // The text typed into the item's edit control; '' for items without one.
  virtual std::string EditText() const { return ""; }
  // Fetches the item's data from the network again (feeds, weather).
  virtual void RefreshFromNet() {}

  // Draws through Picture, the part of the item that lies on the panel (kept
  // between paints of one size): Draw gets its graphics, cleared, and the
  // item's top-left in it. Nothing when no part lies on the panel.
  void DrawThroughPicture(gdiplus::TGPGraphics& Graphics, std::unique_ptr<gdiplus::TGPBitmap>& Picture,
                          const std::function<void(gdiplus::TGPGraphics& G, double X, double Y)>& Draw) const;

  bool Dirty = true;
  TItemKind Kind = ikAny;  // the kind its Type registered
  std::string SkinName;
  TFrmSkin* Panel = nullptr;
  int Left = 0, Top = 0;
  int ExtentWidth = 0, ExtentHeight = 0;
  int Width = 0, Height = 0;
  uint8_t Align = 0;
  bool Horizontal = false;
  uint16_t DrawMode = 0;
  uint8_t DateUnit = 0;  // 0 none, 1 year, 2 month, 3 week, 4 day, 5 hour
  int DateCount = 0;
  TDateTime ItemDate = 0;
  uint16_t Interval = 0;  // seconds between ticks; 0 never ticks
  int SectionIndex = -1;
  std::string Hint;
  std::string IniFile;
  std::string SkinPath;  // folder of IniFile, ending in '/'
  std::string Section;
  std::string ShowMode;  // lower-cased; "active window" hides the item while the panel is inactive
  bool Hidden = false;
  bool NeedReload = true;
  std::string DBClick;
  TRect Bounds;
  // The panel pixels its last paint may have touched, beyond Bounds too;
  // empty before its first paint.
  TRect Reach;
};

// The smallest rectangle holding A and B.
inline TRect UnionRect(const TRect& A, const TRect& B) {
  return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

// True when Pt lies in R, all four edges included.
inline bool PtInBounds(const TRect& R, const TPoint& Pt) {
  return Pt.X >= R.Left && Pt.X <= R.Right && Pt.Y >= R.Top && Pt.Y <= R.Bottom;
}

// --- The item factory: each item kind registers its skin Type ---

// Creates the item of one Type value (given lower-cased and trimmed) for a
// skin file and the panel's size.
using TItemCreator = std::function<std::unique_ptr<TItem>(const std::string& Type, const std::string& IniFile,
                                                          int PanelWidth, int PanelHeight)>;
struct TItemClass {
  TItemKind Kind;
  TItemCreator Create;  // empty for kinds that make no item of their own
};
// Registers Type (compared without case); a later registration replaces.
void RegisterItemClass(const std::string& Type, TItemClass Class);
// The class of Type (without regard to case, blanks around it trimmed);
// nullptr for a Type no kind has registered.
const TItemClass* FindItemClass(const std::string& Type);

// --- Dates ---

// Unit 1 adds N years, 2 N months (a missing day becomes the month's last,
// the time of day kept), 3 N weeks, 4 N days, 5 N hours; else Date.
TDateTime ShiftDate(uint8_t Unit, int N, TDateTime Date);

// --- Pixel values from skins ---

// Coordinates and sizes read from a skin, or set by its script, are kept
// within +-MaxSkinCoord pixels, so that sums of a few of them stay ints.
constexpr int MaxSkinCoord = 1000000;
inline int ClampCoord(int64_t V) { return static_cast<int>(std::clamp<int64_t>(V, -MaxSkinCoord, MaxSkinCoord)); }
// V taken to the nearest whole pixel (a half to the even one) and kept
// within +-MaxSkinCoord; 0 for a NaN.
int RoundCoord(double V);

// --- The Rect string: "Left/Top/Width/Height/Align/Horizontal/DrawMode" ---

// Left, Top, Width and Height are kept to +-MaxSkinCoord.
struct TRectRec {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  uint8_t Align = 0;
  bool Horizontal = true;
  uint16_t DrawMode = 1;
};
void ParseRect(const std::string& S, int& Left, int& Top, int& Width, int& Height, uint8_t& Align, bool& Horizontal,
               uint16_t& DrawMode);
void ParseRectNoMode(const std::string& S, int& Left, int& Top, int& Width, int& Height, uint8_t& Align,
                     bool& Horizontal);
TRectRec ParseRectRec(const std::string& S);
// R's rectangle moved by (DX, DY), summed wide so that no field overflows.
gdiplus::TGPRectF MovedRect(const TRectRec& R, int DX, int DY);

// --- The font spec string ---

// "Arial/11/clWindow/0/0/0/0/0/255".
extern const char* const DefaultFontSpec;

// The fields of a font spec, "Face/Size/Color/Bold/Italic/Underline/
// StrikeOut[/Angle/Alpha[/Shadow/DX/DY/ShadowColor/ShadowAlpha/RenderHint]]".
struct TFontSpec {
  std::string Face;  // an installed face, or the language's fallback
  int Size = 0;      // em size in pixels
  gdiplus::TARGB Color = 0;
  int Style = 0;  // gdiplus::TFontStyle bits
  int Angle = 0;
  bool Shadow = false;
  float ShadowDX = 0.5f, ShadowDY = 0.5f;
  gdiplus::TARGB ShadowColor = 0;
  int RenderHint = 1;  // 1 both anti-aliased, 0 neither, 2 the shadow only, 3 and above the text only
};
// False (Spec untouched) for fewer than seven fields or a Size that is not a
// whole number in 1..gdiplus::MaxFontSize; a blank FontSpec reads as
// DefaultFontSpec. Shadow offsets are kept to +-MaxSkinCoord.
bool ParseFontSpec(const std::string& FontSpec, TFontSpec& Spec);

// Text drawn with FontSpec, aligned by Align (0..8) in Rect, or from its
// point when Rect has no positive width and height; StrikeOut forces the
// strike-out style.
void DrawItemText(gdiplus::TGPGraphics* Graphics, const std::string& Text, const gdiplus::TGPRectF& Rect,
                  const std::string& FontSpec, uint8_t Align, bool StrikeOut);

// --- Picture strips of NumOfComponents equal cells ---

void DrawStripFromFile(gdiplus::TGPGraphics* Graphics, const std::string& FileName, const gdiplus::TGPRectF& Rect,
                       const std::string& IndexList, int NumOfComponents, uint8_t Align, int Separation,
                       bool Horizontal, uint16_t DrawMode, const gdiplus::TGPImageAttributes* ImageAttributes);
void DrawStrip(gdiplus::TGPGraphics* Graphics, const gdiplus::TGPBitmap* Image, const gdiplus::TGPRectF& Rect,
               const std::string& IndexList, int NumOfComponents, uint8_t Align, int Separation, bool Horizontal,
               uint16_t DrawMode, const gdiplus::TGPImageAttributes* ImageAttributes);
