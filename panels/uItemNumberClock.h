#pragma once
// The digital clock item: hours and minutes from strips of ten digit cells,
// the weekday, AM/PM and a caption drawn into a face that is rebuilt when
// the minute changes, and the seconds drawn on top at every paint.
#include <memory>
#include <string>

#include "panels/uItem.h"

class TItemNumberClock : public TItem {
 public:
  using TItem::TItem;

  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // The seconds' cells, with the whole face when the minute changes.
  TRect ChangedArea() override;

  bool Is24Hour = true;
  // The pictures of the skin, held from one load to the next.
  std::shared_ptr<const gdiplus::TGPBitmap> Background, Digits, MinDigits, SecDigits, Weekdays, AMPM;
  std::string WeekdaysBitmapName, AMPMBitmapName;
  // The digits, weekday, AM/PM and caption as last drawn; none until the
  // first paint after a load.
  std::unique_ptr<gdiplus::TGPBitmap> Face;
  int LastHour = 0, LastMinute = 0;  // the time of the face
  // Hour tens, hour ones, minute tens, minute ones (in the face), second
  // tens, second ones (on the panel).
  TRectRec DigitsRect[6];
  TRectRec WeekdaysRect, AMPMRect;
  int SecDigitsNumOfComponents = 10, AMPMNumOfComponents = 2;
  std::string OrderIndexState;
  std::string Text, TextFont;
  TRectRec TextRect;

 private:
  // The time shown: every clock of one tick shows the tick's second.
  TDateTime ClockTime() const;
  void BuildFace(int Hour, int Minute);
};
