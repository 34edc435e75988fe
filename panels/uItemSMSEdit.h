#pragma once
// The SMS item: the message box and the second-line box of an SMS composer,
// and a status line with the account's credit and the number of messages
// the text makes.
#include <string>

#include "panels/uItemMemoEdit.h"

class TItemSMSEdit : public TItemWithMemo {
 public:
  using TItemWithMemo::TItemWithMemo;

  // Sets g_SMSCountText; writes the status line to [Item1] "Item0" when it
  // changed.
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // The second-line text as read at the last paint.
  std::string EditText() const override { return SecondLine; }

  std::string SecondLine;
};

// The messages of 64 characters that Message (trimmed, a double-byte
// character counting once) needs: 0 when HasText is false.
int SMSMessageCount(const std::string& Message, bool HasText);
// The status line for the account's credit and the message count.
std::string SMSStatusLine(const std::string& Coins, const std::string& Count);
