#pragma once
// The list board of the event, reminder and feed items: one picture cut by
// ItemRect into a title piece, a row piece drawn once per row and an end
// piece. Sections (a title piece with its text, then the rows) follow one
// another along the list; the end piece closes it, and the item's bounds
// grow to what was drawn. Every piece is drawn at its own size.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "panels/uItem.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/Types.h"

// Row Index of a section: its text, and (set by the callee) whether it is
// struck out.
using TBoardRowText = std::function<const std::string&(int Index, bool& StrikeOut)>;

// How far the sections drawn so far reach along the list: the sums of their
// extents, in whole pixels.
struct TBoardExtent {
  double X = 0, Y = 0;
};

class TListBoard {
 public:
  // Forgets the board and separator pictures.
  void DropPictures();
  // Reads the board keys of the item's section (BitmapName, ItemRect,
  // TitleRect, ItemTextRect, TitleTextFont, ItemTextFont and the separator's
  // two keys); the item's own keys must have been read.
  void LoadFromSkin(const TItem& Item);

  // Draws a section of Count rows after the sections of At and adds its
  // extent to At; returns the rows' area relative to the item's top-left
  // corner. Graphics may be null (then only the area and extent are made).
  TRect DrawSection(gdiplus::TGPGraphics* Graphics, const TItem& Item, const std::string& Title, int Count,
                    const TBoardRowText& RowText, TBoardExtent& At) const;
  // Draws the end piece after the sections of At and moves the right and
  // bottom of Item's Bounds to its far corner.
  void DrawEnd(gdiplus::TGPGraphics* Graphics, TItem& Item, const TBoardExtent& At) const;

  // Pt of the panel relative to the item's top-left corner (Bounds left and
  // top), held to the range of int.
  static TPoint ItemPoint(const TItem& Item, const TPoint& Pt);
  // Whether P (relative to the item) lies in Area: the left and top edges
  // included, the right and bottom ones not.
  static bool InArea(const TRect& Area, const TPoint& P);
  // The row under P (relative to the item) of the rows starting at Area's
  // left (horizontal) or top (vertical) edge: how many row pieces fit before
  // it, truncated. -1 when that is not in 0 .. Count - 1, or the row piece
  // has no size along the list. P is not tested against Area.
  int RowAt(const TRect& Area, const TPoint& P, int Count) const;

  std::string BoardFile;
  gdiplus::TGPRectF TitlePiece;     // where the first title piece lies, and its size
  gdiplus::TGPRectF TitleTextRect;  // a title's text box from its title piece, and its size
  gdiplus::TGPRectF EndPiece;       // source of the end piece
  gdiplus::TGPRectF RowPiece;       // source of the row piece
  gdiplus::TGPRectF RowTextRect;    // a row's text box from its row piece, and its size
  gdiplus::TGPRectF SeparatorRect;  // the separator from a row's text box, and its size
  std::string TitleTextFont, ItemTextFont;
  std::shared_ptr<const gdiplus::TGPBitmap> Board, Separator;
  uint8_t TitleAlign = 0, RowTextAlign = 0;
  int StepX = 0, StepY = 1;  // 1, 0 along a horizontal list; 0, 1 down a vertical one

 private:
  // Source of the board drawn at (X, Y) at its own size; nothing for an
  // empty source or where it cannot be seen.
  void DrawPiece(gdiplus::TGPGraphics* Graphics, const gdiplus::TGPRectF& Source, double X, double Y) const;
};
