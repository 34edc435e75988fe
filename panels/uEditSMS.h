#pragma once
// The in-place SMS editor over one box of an SMS panel: box 0 the message
// (line breaks allowed, a vertical scroll bar), box 1 the second line (one
// line, no scroll bars). At most one exists; FormEditSMS holds it while it
// is open.
#include <string>

#include "panels/uEditMemo.h"

class TFormEditSMS : public TFormEditInPlace {
 public:
  explicit TFormEditSMS(bool SecondBox);

  bool SecondBox;

 protected:
  // Enter is refused in box 1, and in box 0 while a find box is open.
  bool AcceptKey(const QKeyEvent& Key) override;
};

extern TFormEditSMS* FormEditSMS;

// Opens the SMS editor on Text (stored form) at (X, Y), Width x Height, in
// FontSpec and EditColor; true when it closed with OK. When one is open it
// is only raised, and the result is false.
bool EditSMSInPlace(int X, int Y, int Width, int Height, const std::string& Text, const std::string& FontSpec,
                    const std::string& EditColor, bool SecondBox, bool StayOnTop);
// Closes the open SMS editor (Ok its result); nothing when none is open.
void CloseEditSMS(bool Ok);
