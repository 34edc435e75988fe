/*
 * Reads skin settings into panel items and draws their text and picture strips. An item gets its
 * section first; Paint then reloads it when a reload is due and works out its date, while property
 * changes in between only mark it dirty. Kinds of items are found by name in a registry that fills
 * itself with the built-in ones on first use. Slash-separated strings describe rectangles and
 * fonts, and the parsers here limit their numbers before they reach the drawing code. Pixel sums
 * are made in wider types for the same reason: skins may hold numbers of any size.
 */
#include "panels/uItem.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "panels/uPanelGlobals.h"
#include "panels/uPanelItems.h"
#include "panels/uReplaceMacros.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkGraphics.h"
#include "wkUnits/wkHolidays.h"

using namespace gdiplus;


// In order: face, size, colour, bold, italic, underline, strikeout, angle and alpha. It ends
// before the shadow fields, so text in it has no shadow.
const char* const DefaultFontSpec = "Arial/11/clWindow/0/0/0/0/0/255";

namespace {

// Empty fields are kept, so "a//b" gives three, and an empty string gives one empty field. The
// result is never empty, which lets callers read the first field without a test.
std::vector<std::string> Split(const std::string& S, char Separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = S.find(Separator, start)) != std::string::npos; start = at + 1)
    fields.push_back(S.substr(start, at - start));
  fields.push_back(S.substr(start));
  return fields;
}

int IntField(const std::vector<std::string>& Fields, size_t Index, int Default) {
  return Index < Fields.size() ? StrToIntDef(Trim(Fields[Index]), Default) : Default;
}

bool IsOne(const std::vector<std::string>& Fields, size_t Index) {
  return Index < Fields.size() && Trim(Fields[Index]) == "1";
}

// The red, green and blue bytes of a colour value, system colours unresolved.
TARGB ToARGB(TColor Color, int Alpha) {
  // The red byte is the lowest in a TColor, so 0x0000FF is pure red; MakeARGB takes alpha, red,
  // green and blue in that order.
  const auto c = static_cast<uint32_t>(Color);
  return MakeARGB(static_cast<uint8_t>(std::clamp(Alpha, 0, 255)), c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
}

// Align 0..8: the column (0 left, 1 centre, 2 right) and the row (0 top,
// 1 middle, 2 bottom); any other value is the top left.
int AlignColumn(uint8_t Align) { return Align <= 8 ? Align % 3 : 0; }
// With Align 5, column 5 % 3 = 2 and row 5 / 3 = 1: right, middle.
int AlignRow(uint8_t Align) { return Align <= 8 ? Align / 3 : 0; }

TStringAlignment ToStringAlignment(int ColumnOrRow) {
  return ColumnOrRow == 1 ? TStringAlignment::Center : ColumnOrRow == 2 ? TStringAlignment::Far : TStringAlignment::Near;
}

// N months on, the day kept or moved to the target month's last day.
TDateTime ShiftMonths(TDateTime Date, int64_t N) {
  int year, month, day;
  DecodeDate(Date, year, month, day);
  // Months are counted from year 0. For 31 January 2024 and N = 1 this is 24289, which divides
  // into year 2024 and remainder 1, February; the day becomes min(31, 29) = 29.
  const int64_t months = int64_t(year) * 12 + (month - 1) + N;
  // Division rounds towards zero, so a slightly negative count would come out as year 0. The -1
  // keeps it plainly out of range, and the date is returned unchanged.
  const int64_t newYear = months >= 0 ? months / 12 : -1;
  if (newYear < 1 || newYear > 9999) return Date;
  const int newMonth = static_cast<int>(months % 12) + 1;
  const TDateTime newDate =
      EncodeDate(static_cast<int>(newYear), newMonth, std::min(day, DaysInAMonth(static_cast<int>(newYear), newMonth)));
  // Before day 0 the fraction still counts forward in time though the number is negative: -1.25 is
  // day -1 at 6:00. The time is therefore taken off a negative date and added to others.
  const double timeOfDay = std::fabs(Date - std::trunc(Date));
  return newDate >= 0 ? newDate + timeOfDay : newDate - timeOfDay;
}

std::map<std::string, TItemClass>& ItemClasses() {
  // A static inside the function is built on first use, so registrations work even during the
  // start-up of other files.
  static std::map<std::string, TItemClass> classes;
  return classes;
}

// The built-in kinds register once, before any other registration or lookup.
void EnsurePanelItems() {
  static bool registered = false;
  if (registered) return;
  // Set before the call, because RegisterItemClass comes back here; a registration made inside
  // RegisterPanelItems would otherwise recurse without end.
  registered = true;
  RegisterPanelItems();
}

}  // namespace

// --- TItem ---

TItem::TItem(const std::string& IniFile, int PanelWidth, int PanelHeight)
    : ExtentWidth(PanelWidth), ExtentHeight(PanelHeight), IniFile(IniFile) {}

void TItem::SetSection(const std::string& Section) {
  this->Section = Section;
  SkinPath = ExtractFilePath(IniFile);
}

void TItem::LoadFromSkin() {
  const win::TIniFile ini(IniFile);
  // A disabled section stops here, and the fields keep the values they had.
  if (!ini.ReadBool(Section, "Enable", true)) return;
  Interval = static_cast<uint16_t>(ini.ReadInteger(Section, "Interval", 0));
  ShowMode = LowerCase(ini.ReadString(Section, "ShowMode", ""));
  Hint = ini.ReadString(Section, "Hint", "");

  int w, h;
  ParseRect(ini.ReadString(Section, "Rect", "0/0/0/0/0/0"), Left, Top, w, h, Align, Horizontal, DrawMode);
  // A width or height of 0 means the rest of the panel: in an extent of 200 with Left 30, the item
  // is 170 wide.
  Width = w != 0 ? w : ClampCoord(int64_t(ExtentWidth) - Left);
  Height = h != 0 ? h : ClampCoord(int64_t(ExtentHeight) - Top);
  Bounds = {Left, Top, Left + Width, Top + Height};

  const std::string dateInterval = ini.ReadString(Section, "DateInterval", "");
  if (!dateInterval.empty()) {
    const auto fields = Split(dateInterval, '/');
    // A DateInterval without a slash ends the load here, leaving the count, the unit and ItemDate
    // as they were.
    if (fields.size() < 2) return;
    DateCount = IntField(fields, 1, 0);
    static const char* const units[] = {"year", "month", "week", "day", "hour"};
    // The unit is the position in the list plus one, as ShiftDate expects it: "week/-1" gives unit
    // 3 and count -1. An unknown name leaves 0, which means no shift.
    DateUnit = 0;
    for (uint8_t u = 0; u < 5; ++u)
      if (SameText(Trim(fields[0]), units[u])) DateUnit = u + 1;
  }

  if (DateUnit != 0 && Interval != 0) {
    ItemDate = ShiftDate(DateUnit, DateCount, g_CurDate);
    // The shifted date can lie in another year than g_CurDate, and macros in the item may need
    // that year's terms.
    if (Interval != 1) LoadSolarTermsOfYear(ItemDate);
  } else {
    ItemDate = g_CurDate;
  }
}

void TItem::Paint(TGPGraphics*) {
  // Read on each paint, not just on a reload, so a changed command in the skin file takes effect
  // at the next paint.
  DBClick = win::TIniFile(IniFile).ReadString(Section, "DBClick", "");
  if (g_ReloadSkins || NeedReload) {
    LoadFromSkin();
    // Only the item's own flag is cleared. g_ReloadSkins is shared by the items and has to stay
    // set for the others.
    NeedReload = false;
  }
  // The date is worked out afresh here, so an item moves on when g_CurDate does without being
  // reloaded.
  ItemDate = PaintDate();
  Dirty = false;
}

TDateTime TItem::PaintDate() const {
  if (DateUnit == 0) return g_CurDate;
  const TDateTime date = ShiftDate(DateUnit, DateCount, g_CurDate);
  if (Interval != 1) LoadSolarTermsOfYear(date);
  return date;
}

void TItem::GetHint(const TPoint&, std::string& Key, std::string& Hint) {
  Key = Section;
  // The parameter hides the member of the same name, hence this->Hint. The date macros are
  // replaced first, and the weather macros are then expanded in that result.
  Hint = g_ExpandWeatherMacros(ReplaceMacros(this->Hint, ItemDate));
}

void TItem::DblClick(const TPoint&) {
  if (!DBClick.empty() && g_PanelHooks.RunCommand) g_PanelHooks.RunCommand(DBClick);
}

void TItem::Tick() {}

// The base item has no text properties; it only asks for a repaint.
void TItem::SetStrProp(const std::string&, const std::string&) { Dirty = true; }

void TItem::SetIntProp(const std::string& Name, int Value) {
  const std::string name = LowerCase(Name);
  // Limited first, so that adding a width or height to it below cannot overflow.
  Value = ClampCoord(Value);
  if (name == "left") {
    // Bounds repeats the position and size, so both are changed together. Moving an item keeps its
    // size.
    Left = Bounds.Left = Value;
    Bounds.Right = Value + Width;
  } else if (name == "top") {
    Top = Bounds.Top = Value;
    Bounds.Bottom = Value + Height;
  } else if (name == "width") {
    // The extent follows the new size as well, and DrawThroughPicture clips at the extent.
    Width = ExtentWidth = Value;
    Bounds.Right = Left + Value;
  } else if (name == "height") {
    Height = ExtentHeight = Value;
    Bounds.Bottom = Top + Value;
  }
  // Reached for unknown names too, so any call leads to a repaint.
  Dirty = true;
}

std::string TItem::GetStrProp(const std::string&) { return ""; }

int TItem::GetIntProp(const std::string& Name) {
  const std::string name = LowerCase(Name);
  if (name == "left") return Left;
  if (name == "top") return Top;
  if (name == "width") return Width;
  if (name == "height") return Height;
  return 0;
}

// --- The item factory ---

void RegisterItemClass(const std::string& Type, TItemClass Class) {
  // The built-in kinds go in first, so a registration under one of their names replaces theirs and
  // is not overwritten later.
  EnsurePanelItems();
  ItemClasses()[LowerCase(Trim(Type))] = std::move(Class);
}

const TItemClass* FindItemClass(const std::string& Type) {
  EnsurePanelItems();
  const auto found = ItemClasses().find(LowerCase(Trim(Type)));
  // A map does not move its entries, so the pointer outlives later registrations. Registering the
  // same name again changes the class it points to.
  return found == ItemClasses().end() ? nullptr : &found->second;
}

// --- Dates ---

TDateTime ShiftDate(uint8_t Unit, int N, TDateTime Date) {
  // Products are made in 64 bits: 30 days are already 2592000000 ms, more than an int holds, while
  // the largest int count of weeks still fits.
  constexpr int64_t msPerHour = 3600000, msPerDay = 24 * msPerHour;
  try {
    switch (Unit) {
      case 1: return ShiftMonths(Date, int64_t(N) * 12);
      case 2: return ShiftMonths(Date, N);
      case 3: return IncMilliSecond(Date, int64_t(N) * 7 * msPerDay);
      case 4: return IncMilliSecond(Date, int64_t(N) * msPerDay);
      case 5: return IncMilliSecond(Date, int64_t(N) * msPerHour);
      default: return Date;
    }
  } catch (const EConvertError&) {
    return Date;  // outside the calendar's years
  }
}

// --- Pixel values from skins ---

int RoundCoord(double V) {
  // Written as a negated comparison so that NaN lands here too and becomes 0. Limits are applied
  // before lrint, whose result is not defined for values outside its type.
  if (!(V > -MaxSkinCoord)) return V != V ? 0 : -MaxSkinCoord;
  return V < MaxSkinCoord ? static_cast<int>(std::lrint(V)) : MaxSkinCoord;
}

// --- The Rect string ---

// A field that is there but no whole number counts as 0.
TRectRec ParseRectRec(const std::string& S) {
  TRectRec r;
  // An empty string keeps the defaults of TRectRec.
  if (Trim(S).empty()) return r;
  const auto f = Split(S, '/');
  r.Left = ClampCoord(IntField(f, 0, 0));
  r.Top = ClampCoord(IntField(f, 1, 0));
  r.Width = ClampCoord(IntField(f, 2, 0));
  r.Height = ClampCoord(IntField(f, 3, 0));
  const int align = IntField(f, 4, 0);
  // Checked before narrowing to eight bits, where 258 would turn into a valid-looking 2.
  r.Align = align >= 0 && align <= 8 ? static_cast<uint8_t>(align) : 0;
  // Missing fields differ from zero ones: "10/20/100/30" is horizontal with draw mode 1, while a
  // sixth field other than exactly "1" makes it vertical.
  r.Horizontal = f.size() > 5 ? f[5] == "1" : true;
  r.DrawMode = static_cast<uint16_t>(f.size() > 6 ? IntField(f, 6, 0) : 1);
  return r;
}

gdiplus::TGPRectF MovedRect(const TRectRec& R, int DX, int DY) {
  // Added as doubles, because the sum of two large ints could overflow.
  return {float(double(R.Left) + DX), float(double(R.Top) + DY), float(R.Width), float(R.Height)};
}

void ParseRect(const std::string& S, int& Left, int& Top, int& Width, int& Height, uint8_t& Align, bool& Horizontal,
               uint16_t& DrawMode) {
  const TRectRec r = ParseRectRec(S);
  Left = r.Left;
  Top = r.Top;
  Width = r.Width;
  Height = r.Height;
  Align = r.Align;
  Horizontal = r.Horizontal;
  DrawMode = r.DrawMode;
}

void ParseRectNoMode(const std::string& S, int& Left, int& Top, int& Width, int& Height, uint8_t& Align,
                     bool& Horizontal) {
  uint16_t drawMode;
  ParseRect(S, Left, Top, Width, Height, Align, Horizontal, drawMode);
}

// --- Text ---

namespace {

std::optional<TFontSpec> ParsedFontSpec(const std::string& FontSpec) {
  const auto f = Split(Trim(FontSpec).empty() ? DefaultFontSpec : FontSpec, '/');
  // The fields up to strikeout are required. Angle, alpha and the shadow fields may be missing and
  // then take defaults.
  if (f.size() < 7) return std::nullopt;
  int size;
  // A size that is no number or out of range rejects the whole spec, and DrawItemText then draws
  // nothing.
  if (!TryStrToInt(Trim(f[1]), size) || size < 1 || size > MaxFontSize) return std::nullopt;

  TFontSpec s;
  // A face that is not installed gives way to one that suits the interface language. This makes
  // the result depend on g_LangName, which is why ParseFontSpec keeps the language with each
  // cached entry.
  s.Face = FontFamilyInstalled(f[0]) ? f[0] : g_LangName == "chinese" ? "宋体" : "Arial";
  s.Size = size;
  s.Style = (IsOne(f, 3) ? FontStyleBold : 0) | (IsOne(f, 4) ? FontStyleItalic : 0) |
            (IsOne(f, 5) ? FontStyleUnderline : 0) | (IsOne(f, 6) ? FontStyleStrikeout : 0);
  s.Color = ToARGB(StrToColor(f[2], clWindowText), IntField(f, 8, 255));
  s.Angle = IntField(f, 7, 0);
  if (f.size() > 9) {
    s.Shadow = IsOne(f, 9);
    if (s.Shadow) {
      const auto offset = [&f](size_t Index) {
        // A missing or unreadable offset counts as half a pixel.
        const double v = f.size() > Index ? StrToFloatDef(f[Index], 0.5) : 0.5;
        return static_cast<float>(std::clamp<double>(v, -MaxSkinCoord, MaxSkinCoord));
      };
      s.ShadowDX = offset(10);
      s.ShadowDY = offset(11);
      // With no colour field the shadow is black; a field that cannot be read gives the window
      // text colour instead. Its alpha is 200 unless field 13 says otherwise.
      const TColor shadowColor = f.size() > 12 ? StrToColor(f[12], clWindowText) : clBlack;
      s.ShadowColor = ToARGB(shadowColor, IntField(f, 13, 200));
    }
    // Read even when the shadow is off, since it governs the main text as well.
    s.RenderHint = IntField(f, 14, 1);
  }
  return s;
}

}  // namespace

bool ParseFontSpec(const std::string& FontSpec, TFontSpec& Spec) {
  // A panel's tick draws with the same few specs again and again; what one
  // reads as depends on it and the language alone.
  struct TParsed {
    std::string FontSpec, Language;
    std::optional<TFontSpec> Spec;
  };
  // The last 16 specs parsed, kept per thread so that no lock is needed. Specs that failed are
  // kept too, as an empty Spec, and are not parsed again.
  thread_local std::array<std::optional<TParsed>, 16> recent;
  thread_local size_t next = 0;
  auto it = std::find_if(recent.begin(), recent.end(), [&](const std::optional<TParsed>& p) {
    return p && p->FontSpec == FontSpec && p->Language == g_LangName;
  });
  if (it == recent.end()) {
    // Slots are reused in turn: the 17th new spec overwrites the first, however often that one was
    // used.
    it = recent.begin() + next++ % recent.size();
    *it = TParsed{FontSpec, g_LangName, ParsedFontSpec(FontSpec)};
  }
  const std::optional<TFontSpec>& parsed = (*it)->Spec;
  if (!parsed) return false;
  Spec = *parsed;
  return true;
}

void DrawItemText(TGPGraphics* Graphics, const std::string& Text, const TGPRectF& Rect, const std::string& FontSpec,
                  uint8_t Align, bool StrikeOut) {
  if (!Graphics || Trim(Text).empty()) return;
  TFontSpec spec;
  if (!ParseFontSpec(FontSpec, spec)) return;
  // Without a positive width and height the text is placed at the point Rect.X, Rect.Y, and the
  // alignment then refers to that point.
  const bool inRect = Rect.Width > 0 && Rect.Height > 0;
  // Text in a rectangle stays inside it, its shadow inside the shifted one:
  // outside the clip there is nothing to lay out.
  if (inRect && spec.Angle == 0) {
    // The tested area is the rectangle widened to take in the shadow: X 10, width 100 and a shadow
    // offset of -2 give 8 and 102. Turned text is left out of the test, as it lands elsewhere.
    const float dx = spec.Shadow ? float(spec.ShadowDX) : 0, dy = spec.Shadow ? float(spec.ShadowDY) : 0;
    const TGPRectF reach{Rect.X + std::min(dx, 0.0f), Rect.Y + std::min(dy, 0.0f), Rect.Width + std::fabs(dx),
                         Rect.Height + std::fabs(dy)};
    if (!Graphics->IsVisible(reach)) return;
  }
  // StrikeOut adds to the spec's own style; it cannot take a strikeout away.
  const TGPFont font(spec.Face, static_cast<float>(spec.Size), spec.Style | (StrikeOut ? FontStyleStrikeout : 0));
  const TStringFormat format{ToStringAlignment(AlignColumn(Align)), ToStringAlignment(AlignRow(Align))};
  const auto draw = [&](float dx, float dy, TARGB color) {
    if (inRect)
      Graphics->DrawString(Text, font, {Rect.X + dx, Rect.Y + dy, Rect.Width, Rect.Height}, format, color);
    else
      Graphics->DrawString(Text, font, Rect.X + dx, Rect.Y + dy, format, color);
  };

  // The turn is about the origin of the graphics, not about Rect, so the angle also moves the
  // text. ResetTransform at the end clears the whole transform, so one set by the caller does not
  // survive an angled spec.
  if (spec.Angle != 0) Graphics->RotateTransform(static_cast<float>(spec.Angle));
  if (spec.Shadow) {
    // Hint 1 smooths shadow and text, 2 the shadow alone, 0 neither; any other value smooths the
    // text alone.
    Graphics->SetTextRenderingHint(spec.RenderHint == 1 || spec.RenderHint == 2 ? TTextRenderingHint::AntiAlias
                                                                                : TTextRenderingHint::SystemDefault);
    // The shadow goes first so that the text lies on top of it.
    draw(spec.ShadowDX, spec.ShadowDY, spec.ShadowColor);
  }
  Graphics->SetTextRenderingHint(spec.RenderHint == 0 || spec.RenderHint == 2 ? TTextRenderingHint::SystemDefault
                                                                              : TTextRenderingHint::AntiAlias);
  draw(0, 0, spec.Color);
  if (spec.Angle != 0) Graphics->ResetTransform();
}

// --- Picture strips ---

void DrawStripFromFile(TGPGraphics* Graphics, const std::string& FileName, const TGPRectF& Rect,
                       const std::string& IndexList, int NumOfComponents, uint8_t Align, int Separation,
                       bool Horizontal, uint16_t DrawMode, const TGPImageAttributes* ImageAttributes) {
  if (!Graphics || NumOfComponents < 1) return;
  // The file is loaded on each call. Callers that paint often can keep the bitmap and call
  // DrawStrip, which also ignores a null picture.
  const auto picture = TGPBitmap::FromFile(FileName);
  DrawStrip(Graphics, picture.get(), Rect, IndexList, NumOfComponents, Align, Separation, Horizontal, DrawMode,
            ImageAttributes);
}

void DrawStrip(TGPGraphics* Graphics, const TGPBitmap* Image, const TGPRectF& Rect, const std::string& IndexList,
               int NumOfComponents, uint8_t Align, int Separation, bool Horizontal, uint16_t DrawMode,
               const TGPImageAttributes* ImageAttributes) {
  if (!Graphics || !Image || NumOfComponents < 1) return;
  const auto indexes = Split(Trim(IndexList).empty() ? "0" : IndexList, ',');
  const int count = static_cast<int>(indexes.size());

  const int w = Image->GetWidth(), h = Image->GetHeight();
  int cellWidth = w, cellHeight = h;
  bool sideBySide = false;
  // The longer side tells how the cells lie: 200 x 30 with 10 components gives cells of 20 x 30
  // side by side. A square picture is taken as one whole cell.
  if (NumOfComponents >= 2 && h < w) {
    cellWidth = w / NumOfComponents;
    sideBySide = true;
  } else if (NumOfComponents >= 2 && h > w) {
    cellHeight = h / NumOfComponents;
  }

  const float frameWidth = Rect.Width == 0 ? cellWidth : Rect.Width;
  const float frameHeight = Rect.Height == 0 ? cellHeight : Rect.Height;

  int drawnWidth = cellWidth, drawnHeight = cellHeight;
  // Only a single cell is stretched to the frame, each side for itself; a side of 0 keeps the
  // cell's size. Several cells stay at their natural size.
  if (DrawMode == 1 && count == 1) {
    if (Rect.Width > 0) drawnWidth = RoundCoord(Rect.Width);
    if (Rect.Height > 0) drawnHeight = RoundCoord(Rect.Height);
  }

  // Counts, sizes and separations of any size: the block and the cells'
  // steps are reckoned in doubles.
  const double stepX = double(drawnWidth) + Separation, stepY = double(drawnHeight) + Separation;
  // The last cell has no separation after it: three cells 20 wide with 2 between them make 3 * 22
  // - 2 = 64. Centred in a frame 100 wide, the block starts 18 in.
  const double blockWidth = Horizontal ? count * stepX - Separation : drawnWidth;
  const double blockHeight = Horizontal ? drawnHeight : count * stepY - Separation;
  double x = Rect.X, y = Rect.Y;
  // With no frame width there is nothing to align in, and x stays the left edge. A block wider
  // than its frame gives a negative shift when centred and hangs over on both sides.
  if (Rect.Width > 0) {
    if (AlignColumn(Align) == 1) x += (frameWidth - blockWidth) / 2.0;
    if (AlignColumn(Align) == 2) x += frameWidth - blockWidth;
  }
  if (Rect.Height > 0) {
    if (AlignRow(Align) == 1) y += (frameHeight - blockHeight) / 2.0;
    if (AlignRow(Align) == 2) y += frameHeight - blockHeight;
  }

  if (DrawMode == 2 && NumOfComponents == 1 && count == 1) {
    // The whole picture less its bottom row, stretched to the frame.
    Graphics->DrawImage(*Image, {Rect.X, Rect.Y, frameWidth, frameHeight}, {0, 0, float(w), float(h - 1)},
                        ImageAttributes);
    return;
  }

  for (int i = 0; i < count; ++i) {
    int index;
    // A bad index draws nothing but keeps its place, so in "1,x,3" the third cell does not move
    // up.
    if (!TryStrToInt(Trim(indexes[i]), index) || index < 0 || index >= NumOfComponents) continue;
    const double cellX = Horizontal ? x + i * stepX : x;
    const double cellY = Horizontal ? y : y + i * stepY;
    // Only the position is rounded; whole pixels keep cells sharp after the halves that centring
    // can produce.
    const TGPRectF dest{float(RoundCoord(cellX)), float(RoundCoord(cellY)), float(drawnWidth), float(drawnHeight)};
    const TGPRectF source = sideBySide
                                ? TGPRectF{float(double(index) * cellWidth), 0, float(cellWidth), float(cellHeight)}
                                : TGPRectF{0, float(double(index) * cellHeight), float(cellWidth), float(cellHeight)};
    Graphics->DrawImage(*Image, dest, source, ImageAttributes);
  }
}

// Draws the item into a bitmap of its own and copies that to the panel. Picture belongs to the
// caller, who keeps it between paints so that it need not be made again while the visible size
// stays the same.
void TItem::DrawThroughPicture(gdiplus::TGPGraphics& Graphics, std::unique_ptr<gdiplus::TGPBitmap>& Picture,
                               const std::function<void(gdiplus::TGPGraphics& G, double X, double Y)>& Draw) const {
  // Only the part inside the extent gets a bitmap, so a huge item does not ask for a huge one.
  // Left -10, width 50 and extent 30 give a bitmap 30 wide.
  const int64_t left = std::max<int64_t>(Left, 0), top = std::max<int64_t>(Top, 0);
  const int64_t right = std::min<int64_t>(int64_t(Left) + Width, ExtentWidth);
  const int64_t bottom = std::min<int64_t>(int64_t(Top) + Height, ExtentHeight);
  // Nothing is visible: Draw is not called and Picture stays as it was.
  if (right <= left || bottom <= top) return;
  const int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);
  if (!Picture || Picture->GetWidth() != width || Picture->GetHeight() != height)
    Picture = std::make_unique<gdiplus::TGPBitmap>(width, height);
  {
    gdiplus::TGPGraphics g(*Picture);
    // A reused bitmap still holds the last paint, so it is made fully transparent first.
    g.Clear(0);
    // X and Y are the item's corner within the bitmap, 0 or negative: for Left -10, X is -10, so
    // Draw can lay out the whole item as if it were not clipped.
    Draw(g, double(Left) - double(left), double(Top) - double(top));
  }
  Graphics.DrawImage(*Picture, {float(left), float(top), float(width), float(height)},
                     {0, 0, float(width), float(height)});
}
