#pragma once
// The runtime's point and rectangle records.

struct TPoint {
  int X = 0, Y = 0;
};

// Right and Bottom lie one past the last column and row.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};
