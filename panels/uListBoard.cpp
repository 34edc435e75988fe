/*
 * Draws a list as one picture cut into a title, a row piece repeated for each row, and an end
 * piece. LoadFromSkin must come first, as it sets the pieces and the direction in which rows step.
 * A paint then calls DrawSection for each list, handing the same extent on so that each section
 * starts where the last one stopped, and finally DrawEnd, which closes the board and sets the
 * item's bounds. The area returned by DrawSection serves RowAt and InArea for later mouse points.
 */
#include "panels/uListBoard.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "panels/uSkinFile.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"

using namespace gdiplus;

namespace {

// A missing key gives a box without width or height: DrawPiece skips such a piece, and DrawSection
// takes such a text as having no box.
const char* const kNoRect = "0/0/0/0/0/1";

TGPRectF RealRect(double X, double Y, double Width, double Height) {
  return {float(X), float(Y), float(Width), float(Height)};
}

// The smallest rectangle holding A and B.
TGPRectF BoundsOf(const TGPRectF& A, const TGPRectF& B) {
  const float left = std::min(A.X, B.X), top = std::min(A.Y, B.Y);
  return {left, top, std::max(A.X + A.Width, B.X + B.Width) - left, std::max(A.Y + A.Height, B.Y + B.Height) - top};
}

// V truncated toward zero, held to the range of int.
int TruncToInt(double V) { return int(std::trunc(std::clamp(V, double(INT_MIN), double(INT_MAX)))); }

}  // namespace

// LoadFromSkin keeps an earlier separator when the skin names no existing one, so a change of
// section needs this to get rid of it.
void TListBoard::DropPictures() {
  Board.reset();
  Separator.reset();
}

void TListBoard::LoadFromSkin(const TItem& Item) {
  const win::TIniFile ini(Item.IniFile);
  const std::string& section = Item.Section;
  // Exactly one of the two steps is 1. Multiplying an offset by them moves things along the rows
  // and leaves the other axis alone.
  StepX = Item.Horizontal ? 1 : 0;
  StepY = 1 - StepX;

  BoardFile = ResolveSkinFile(Item.SkinPath, ini.ReadString(section, "BitmapName", ""));
  Board = BoardFile.empty() ? nullptr : TGPBitmap::FromFile(BoardFile);
  TitleTextFont = ini.ReadString(section, "TitleTextFont", DefaultFontSpec);
  ItemTextFont = ini.ReadString(section, "ItemTextFont", DefaultFontSpec);

  // The cut, in wide arithmetic: the fields are whatever the skin says.
  const TRectRec cut = ParseRectRec(ini.ReadString(section, "ItemRect", kNoRect));
  // ItemRect marks the row piece within the picture; what lies before it is the title and what
  // follows is the end. For a vertical item of height 300 and a cut with top 40 and height 20, the
  // title is 40 high and the end piece starts at 60 with height 240.
  const double l = cut.Left, t = cut.Top, w = cut.Width, h = cut.Height;
  RowPiece = RealRect(l, t, w, h);
  if (Item.Horizontal) {
    // X and Y of TitlePiece are its place on the panel, as its source always starts at 0,0. In
    // RowPiece and EndPiece they are the place in the picture.
    TitlePiece = RealRect(Item.Left, Item.Top, l, h);
    EndPiece = RealRect(l + w, t, double(Item.Width) - l - w, Item.Height);
  } else {
    TitlePiece = RealRect(Item.Left, Item.Top, w, t);
    EndPiece = RealRect(l, t + h, w, double(Item.Height) - t - h);
  }

  const TRectRec rowText = ParseRectRec(ini.ReadString(section, "ItemTextRect", kNoRect));
  RowTextRect = RealRect(rowText.Left, rowText.Top, rowText.Width, rowText.Height);
  RowTextAlign = rowText.Align;
  const TRectRec titleText = ParseRectRec(ini.ReadString(section, "TitleRect", kNoRect));
  TitleTextRect = RealRect(titleText.Left, titleText.Top, titleText.Width, titleText.Height);
  TitleAlign = titleText.Align;

  // A separator is taken only from an existing file; else the one before stays.
  const std::string separator = ResolveSkinFile(Item.SkinPath, ini.ReadString(section, "ItemSeperatorBitmapName", ""));
  if (!separator.empty() && FileExists(separator)) {
    Separator = TGPBitmap::FromFile(separator);
    const TRectRec at = ParseRectRec(ini.ReadString(section, "ItemSeperatorRect", kNoRect));
    // The skin gives only the separator's offset; its size is that of the picture, or 0 when it
    // could not be loaded.
    SeparatorRect =
        RealRect(at.Left, at.Top, Separator ? Separator->GetWidth() : 0, Separator ? Separator->GetHeight() : 0);
  }
}

void TListBoard::DrawPiece(TGPGraphics* Graphics, const TGPRectF& Source, double X, double Y) const {
  if (!Graphics || !Board || Source.Width <= 0 || Source.Height <= 0) return;
  // Source and destination have the same size, so pieces are never stretched.
  const TGPRectF dest = RealRect(X, Y, Source.Width, Source.Height);
  if (Graphics->IsVisible(dest)) Graphics->DrawImage(*Board, dest, Source);
}

TRect TListBoard::DrawSection(TGPGraphics* Graphics, const TItem& Item, const std::string& Title, int Count,
                              const TBoardRowText& RowText, TBoardExtent& At) const {
  // At grows on both axes, but only the stepping one may move the section.
  const double ox = At.X * StepX, oy = At.Y * StepY;
  const double titleX = TitlePiece.X + ox, titleY = TitlePiece.Y + oy;
  DrawPiece(Graphics, {0, 0, TitlePiece.Width, TitlePiece.Height}, titleX, titleY);
  DrawItemText(Graphics, Title,
               RealRect(titleX + TitleTextRect.X, titleY + TitleTextRect.Y, TitleTextRect.Width, TitleTextRect.Height),
               TitleTextFont, TitleAlign, false);

  // Rows out of sight are passed over; a text without a box may reach
  // beyond its row, so it is always drawn. Rows step along a line, so those
  // in sight follow each other: past them no row shows.
  const bool textBoxed = RowTextRect.Width > 0 && RowTextRect.Height > 0;
  bool seenRow = false;
  // Without Graphics the rows are skipped, yet the area and the extent below are still worked out.
  for (int i = 0; Graphics && i < Count; ++i) {
    const double x = Item.Left + RowPiece.X + ox + double(i) * RowPiece.Width * StepX;
    const double y = Item.Top + RowPiece.Y + oy + double(i) * RowPiece.Height * StepY;
    const TGPRectF box = RealRect(x + RowTextRect.X, y + RowTextRect.Y, RowTextRect.Width, RowTextRect.Height);
    // The separator is placed relative to the row's text box, not to the row.
    const TGPRectF separator = RealRect(double(box.X) + SeparatorRect.X, double(box.Y) + SeparatorRect.Y,
                                        SeparatorRect.Width, SeparatorRect.Height);
    if (textBoxed) {
      // Text box and separator may stick out of the row piece, so a row counts as in sight when
      // any part of their common rectangle is.
      TGPRectF reach = BoundsOf(RealRect(x, y, RowPiece.Width, RowPiece.Height), box);
      if (Separator) reach = BoundsOf(reach, separator);
      if (!Graphics->IsVisible(reach)) {
        if (seenRow) break;
        continue;
      }
      seenRow = true;
    }
    DrawPiece(Graphics, RowPiece, x, y);
    if (!textBoxed || Graphics->IsVisible(box)) {
      bool strikeOut = false;
      // The caller is asked for a text only when it will be drawn; strikeOut stays false unless
      // the caller sets it.
      const std::string& text = RowText(i, strikeOut);
      DrawItemText(Graphics, text, box, ItemTextFont, RowTextAlign, strikeOut);
    }
    if (Separator && Graphics->IsVisible(separator))
      Graphics->DrawImage(*Separator, separator, {0, 0, SeparatorRect.Width, SeparatorRect.Height});
  }

  const double rows = std::max(Count, 0);
  TRect area;
  // Item.Left and Item.Top are left out on purpose of the hit tests, which use points relative to
  // the item. Five rows of height 20 under a title of 40 give an area from 40 to 140.
  area.Left = TruncToInt(RowPiece.X + ox);
  area.Top = TruncToInt(RowPiece.Y + oy);
  const double across = StepX == 1 ? rows * RowPiece.Width : RowPiece.Width;
  const double down = StepX == 1 ? RowPiece.Height : rows * RowPiece.Height;
  area.Right = TruncToInt(area.Left + std::trunc(across));
  area.Bottom = TruncToInt(area.Top + std::trunc(down));

  At.X += std::trunc(rows * RowPiece.Width * StepX + TitlePiece.Width);
  // Title and rows both count: 40 + 5 * 20 moves the next section down by 140.
  At.Y += std::trunc(rows * RowPiece.Height * StepY + TitlePiece.Height);
  return area;
}

void TListBoard::DrawEnd(TGPGraphics* Graphics, TItem& Item, const TBoardExtent& At) const {
  const double x = TitlePiece.X + At.X * StepX, y = TitlePiece.Y + At.Y * StepY;
  DrawPiece(Graphics, EndPiece, x, y);
  // The item grows with its rows: with its top at 10, an extent of 140 and an end piece of 240,
  // the bottom is 390. Call this after the last section, or the bounds come out too small.
  Item.Bounds.Right = TruncToInt(x + EndPiece.Width);
  Item.Bounds.Bottom = TruncToInt(y + EndPiece.Height);
}

TPoint TListBoard::ItemPoint(const TItem& Item, const TPoint& Pt) {
  // The subtraction is done in double and then held to int, so extreme coordinates cannot wrap
  // around.
  return {TruncToInt(double(Pt.X) - Item.Bounds.Left), TruncToInt(double(Pt.Y) - Item.Bounds.Top)};
}

bool TListBoard::InArea(const TRect& Area, const TPoint& P) {
  // Right and bottom edges are outside, so an empty area holds no point.
  return Area.Left <= P.X && P.X < Area.Right && Area.Top <= P.Y && P.Y < Area.Bottom;
}

int TListBoard::RowAt(const TRect& Area, const TPoint& P, int Count) const {
  const double size = StepX == 1 ? RowPiece.Width : RowPiece.Height;
  // Without a row size there is nothing to divide by, as when the skin has no ItemRect.
  if (size == 0) return -1;
  const double along = StepX == 1 ? double(P.X) - Area.Left : double(P.Y) - Area.Top;
  // With rows of 20, a point 45 into the area gives 2.25 and so row 2. Only the stepping axis is
  // looked at.
  const double row = std::trunc(along / size);
  return row >= 0 && row < Count ? int(row) : -1;
}
