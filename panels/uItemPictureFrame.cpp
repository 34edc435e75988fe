/*
 * Shows the pictures of a folder in turn, each inside a frame of eight pieces. LoadFromSkin loads
 * the frame and sorts the file names but decodes no slide. Tick only moves PictureIndex and marks
 * the slide as stale; the next Paint has LoadSlide decode it, at the size FitPicture chooses. The
 * inner rectangle and the frame are then laid out around the decoded slide's size, so nothing is
 * drawn for a slide that failed to load.
 */
#include "panels/uItemPictureFrame.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "panels/uReplaceMacros.h"
#include "panels/uSkinFile.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkGlobals.h"

using gdiplus::TGPBitmap;
using gdiplus::TGPGraphics;

namespace {

using TPicture = TItemPictureFrame::TPicture;

// The panel's background while the folder holds no picture.
const char* const kEmptyBackground = "PicFrame_bg.png";

// Ties each frame member to its file name in FramePath, so that LoadFromSkin can clear and load
// the pieces in plain loops.
const std::pair<TPicture TItemPictureFrame::*, const char*> kFramePieces[] = {
    {&TItemPictureFrame::FrameTopLeft, "TopLeft.png"},   {&TItemPictureFrame::FrameTop, "Top.png"},
    {&TItemPictureFrame::FrameTopRight, "TopRight.png"}, {&TItemPictureFrame::FrameLeft, "Left.png"},
    {&TItemPictureFrame::FrameRight, "Right.png"},       {&TItemPictureFrame::FrameBottomLeft, "BottomLeft.png"},
    {&TItemPictureFrame::FrameBottom, "Bottom.png"},     {&TItemPictureFrame::FrameBottomRight, "BottomRight.png"},
};

// A missing piece has the size 0.
int WidthOf(const TPicture& Picture) { return Picture ? Picture->GetWidth() : 0; }
int HeightOf(const TPicture& Picture) { return Picture ? Picture->GetHeight() : 0; }

// Converting a double outside the range of int is undefined in C++, so the value is limited first.
int ClampToInt(double Value) { return static_cast<int>(std::clamp(Value, double(INT_MIN), double(INT_MAX))); }

// The source (0, 0, SrcWidth, SrcHeight) of Picture stretched onto the box;
// nothing for a missing picture or an empty box or source.
void DrawPiece(TGPGraphics& Graphics, const TPicture& Picture, double X, double Y, double Width, double Height,
               double SrcWidth, double SrcHeight) {
  if (!Picture || Width <= 0 || Height <= 0 || SrcWidth <= 0 || SrcHeight <= 0) return;
  Graphics.DrawImage(*Picture, {float(X), float(Y), float(Width), float(Height)},
                     {0, 0, float(SrcWidth), float(SrcHeight)});
}

// A corner at its own size.
void DrawCorner(TGPGraphics& Graphics, const TPicture& Picture, double X, double Y) {
  DrawPiece(Graphics, Picture, X, Y, WidthOf(Picture), HeightOf(Picture), WidthOf(Picture), HeightOf(Picture));
}

}  // namespace

// The whole extension must match: "A.JPG" passes, "a.jpeg" does not.
bool IsSlideFile(const std::string& FileName) {
  const std::string ext = LowerCase(ExtractFileExt(FileName));
  return ext == ".jpg" || ext == ".png" || ext == ".bmp" || ext == ".gif";
}

void TItemPictureFrame::SetSection(const std::string& Section) {
  // An index of -1 makes the next Paint start at picture 0 and decode it anew.
  PictureIndex = -1;
  TItem::SetSection(Section);
}

void TItemPictureFrame::LoadFromSkin() {
  TItem::LoadFromSkin();
  const win::TIniFile ini(IniFile);
  // The old pieces and sizes go first, so a skin without a frame is laid out with edges of 0.
  for (const auto& [piece, name] : kFramePieces) this->*piece = nullptr;
  TopHeight = BottomHeight = LeftWidth = RightWidth = 0;
  // PictureIndex is left alone: a reload goes on at the same place in the new list, and Paint
  // falls back to 0 when the list has become too short.
  Pictures.clear();
  Slide.reset();
  slideLoaded_ = false;
  MaxSize = ini.ReadInteger(Section, "MaxSize", 200);

  const std::string back = ResolveSkinFile(SkinPath, ini.ReadString(Section, "BackgroundBitmap", ""));
  BackPicture = back.empty() ? nullptr : TGPBitmap::FromFile(back);

  BitmapPath = ResolveSkinFolder(SkinPath, ReplaceMacros(ini.ReadString(Section, "BitmapPath", ""), 0));
  const std::string frame = ReplaceMacros(ini.ReadString(Section, "FramePath", ""), 0);
  FramePath = Trim(frame).empty() ? "" : ResolveSkinFolder(SkinPath, frame);
  // A frame folder not found from SkinPath is looked for under g_ResPath; a blank key skips both
  // and means no frame.
  if (!Trim(frame).empty() && FramePath.empty()) FramePath = ResolveSkinFolder(g_ResPath + "PictureFrame/", frame);
  if (!FramePath.empty()) {
    for (const auto& [piece, name] : kFramePieces) this->*piece = TGPBitmap::FromFile(FramePath + name);
    // The edge pieces, not the corners, set the frame's thickness.
    TopHeight = HeightOf(FrameTop);
    BottomHeight = HeightOf(FrameBottom);
    LeftWidth = WidthOf(FrameLeft);
    RightWidth = WidthOf(FrameRight);
  }

  // Leaves before the background key is touched, so an unresolved folder changes nothing in the
  // ini file.
  if (BitmapPath.empty()) return;
  TStringList entries;
  ListFilesInto(BitmapPath, "*.*", &entries, false, true);
  for (int i = 0; i < entries.Count(); ++i) {
    const std::string name = ExtractFileName(entries[i]);
    if (IsSlideFile(name)) Pictures.push_back(name);
  }
  // Stable, so names that differ only in case keep the order of the listing.
  std::stable_sort(Pictures.begin(), Pictures.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  const std::string background = Pictures.empty() ? kEmptyBackground : "";
  // Compared first, so the file is written only when the folder has turned from empty to filled or
  // back, or the key held something else.
  if (ini.ReadString("system", "BackgroundBitmapName", "") != background)
    ini.WriteString("system", "BackgroundBitmapName", background);
}

void TItemPictureFrame::FitPicture(int& Width, int& Height) const {
  // Only the picture is compared with MaxSize: at 200, one of 200 x 150 keeps its size and the
  // frame is added around it.
  if (Width < 1 || Height < 1 || (MaxSize >= Width && MaxSize >= Height)) return;
  // The longer side is above MaxSize, so the room left is below it.
  if (Height < Width) {
    // Worked out in 64 bits because MaxSize comes from the skin and the subtraction could overflow
    // an int; a frame wider than MaxSize leaves room 0.
    const int64_t room = std::max<int64_t>(0, int64_t(MaxSize) - LeftWidth - RightWidth);
    // Height comes first because it needs the old Width. With MaxSize 200 and side edges of 10,
    // 800 x 600 has room 180: Height becomes 600 * 180 / 800 = 135, Width 180.
    Height = static_cast<int>(Round(double(Height) * double(room) / Width));
    Width = static_cast<int>(room);
  } else {
    const int64_t room = std::max<int64_t>(0, int64_t(MaxSize) - TopHeight - BottomHeight);
    Width = static_cast<int>(Round(double(Width) * double(room) / Height));
    Height = static_cast<int>(room);
  }
}

// PictureIndex must be a valid index into Pictures; Paint sees to that before the call.
void TItemPictureFrame::LoadSlide() {
  Slide.reset();  // the last slide goes before the next one is decoded
  Slide = TGPBitmap::FromFileScaled(BitmapPath + Pictures[PictureIndex],
                                    [this](int& Width, int& Height) { FitPicture(Width, Height); });
  // Set even when decoding gave nullptr, so an unreadable file is not tried again at every paint.
  slideLoaded_ = true;
}

void TItemPictureFrame::Paint(TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  if (!Graphics || Pictures.empty()) return;
  if (PictureIndex < 0 || PictureIndex >= static_cast<int>(Pictures.size())) {
    PictureIndex = 0;
    slideLoaded_ = false;
  }
  if (!slideLoaded_) LoadSlide();
  if (!Slide) return;  // vanished or unreadable: nothing for this slide

  // Wide arithmetic: a skin may place the item anywhere.
  const double w = Slide->GetWidth(), h = Slide->GetHeight();
  const double innerLeft = double(Left) + LeftWidth, innerTop = double(Top) + TopHeight;
  InnerLeft = ClampToInt(innerLeft);
  InnerTop = ClampToInt(innerTop);
  InnerRight = ClampToInt(innerLeft + w);
  InnerBottom = ClampToInt(innerTop + h);
  if (!FramePath.empty()) DrawFrame(*Graphics);

  const gdiplus::TGPRectF inner{float(innerLeft), float(innerTop), float(w), float(h)};
  // Lies under the slide, so it shows through where the slide is transparent.
  if (BackPicture)
    Graphics->DrawImage(*BackPicture, inner, {0, 0, float(BackPicture->GetWidth()), float(BackPicture->GetHeight())});
  Graphics->DrawImage(*Slide, inner, {0, 0, float(w), float(h)});
}

// Needs a decoded Slide. A slide of 180 x 135 with edges of 10 gives an outer size of 200 x 155,
// and the edges are stretched to fill the gaps between the corners.
void TItemPictureFrame::DrawFrame(TGPGraphics& Graphics) const {
  const double left = Left, top = Top;
  const double width = double(Slide->GetWidth()) + LeftWidth + RightWidth;
  const double height = double(Slide->GetHeight()) + TopHeight + BottomHeight;
  const double innerRight = left + LeftWidth + Slide->GetWidth();
  const double innerBottom = top + TopHeight + Slide->GetHeight();
  // The edges take their source less the last row or column.
  DrawPiece(Graphics, FrameLeft, left, top + HeightOf(FrameTopLeft), LeftWidth,
            height - HeightOf(FrameTopLeft) - HeightOf(FrameBottomLeft), WidthOf(FrameLeft), HeightOf(FrameLeft) - 1);
  DrawPiece(Graphics, FrameRight, innerRight, top + HeightOf(FrameTopRight), RightWidth,
            height - HeightOf(FrameTopRight) - HeightOf(FrameBottomRight), WidthOf(FrameRight),
            HeightOf(FrameRight) - 1);
  // An edge picture one pixel long has a source length of 0 here, and DrawPiece leaves it out.
  DrawPiece(Graphics, FrameTop, left + WidthOf(FrameTopLeft), top,
            width - WidthOf(FrameTopLeft) - WidthOf(FrameTopRight), TopHeight, WidthOf(FrameTop) - 1,
            HeightOf(FrameTop));
  DrawPiece(Graphics, FrameBottom, left + WidthOf(FrameBottomLeft), innerBottom,
            width - WidthOf(FrameBottomLeft) - WidthOf(FrameBottomRight), BottomHeight, WidthOf(FrameBottom) - 1,
            HeightOf(FrameBottom));
  // Corners come last, so they cover the edges wherever the two overlap.
  DrawCorner(Graphics, FrameTopLeft, left, top);
  DrawCorner(Graphics, FrameTopRight, left + width - WidthOf(FrameTopRight), top);
  DrawCorner(Graphics, FrameBottomLeft, left, top + height - HeightOf(FrameBottomLeft));
  DrawCorner(Graphics, FrameBottomRight, left + width - WidthOf(FrameBottomRight),
             top + height - HeightOf(FrameBottomRight));
}

void TItemPictureFrame::Tick() {
  if (Pictures.empty()) return;
  // From -1 this gives 0, so a tick before the first paint does not skip the first picture; three
  // pictures run 0, 1, 2, 0.
  const int next = PictureIndex + 1 >= static_cast<int>(Pictures.size()) ? 0 : PictureIndex + 1;
  if (next == PictureIndex) return;  // a single picture stays as it is
  PictureIndex = next;
  // Frees the bitmap at once but leaves decoding to Paint, so ticks without a paint decode
  // nothing.
  Slide.reset();
  slideLoaded_ = false;
}
