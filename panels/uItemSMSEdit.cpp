/*
 * Draws the two text boxes of an SMS composer and its status line, rereading the texts from the
 * skin file at each paint. The first box's text, with an addition that depends on the second, goes
 * through SMSMessageCount into g_SMSCountText, and from there into the status line. That line is
 * both drawn and stored in the skin. A paint without Graphics still counts and stores, but without
 * Memo only the base class paints.
 */
#include "panels/uItemSMSEdit.h"

#include <exception>

#include "panels/uPanelGlobals.h"
#include "panels/uShortNote.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "wkUnits/FReplace.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkPubLib.h"

using namespace gdiplus;

namespace {

constexpr int kCharsPerMessage = 64;
constexpr uint8_t kLogError = 3;
const char* const kSMSFont = "Arial/11/clWindow/0/0/0/0/255/";

// Line breaks are stored as the literal text "#$D#$A"; left in, its characters would be counted as
// part of the message.
std::string WithoutBreaks(const std::string& Stored) { return MbcsReplaceAll(Stored, "#$D#$A", "", true); }

// "left/top/width/height" of a box, moved by the item's place.
TGPRectF BoxRect(const std::string& Rect, int DX, int DY) {
  std::string f[4], head;
  SplitSlashFields(Rect, 4, f[0], f[1], f[2], f[3], head);
  // A field that is no number gives 0. The item's place is added in double, so a large coordinate
  // cannot overflow int.
  const auto field = [&](int i) { return ClampCoord(StrToIntDef(Trim(f[i]), 0)); };
  return {float(double(field(0)) + DX), float(double(field(1)) + DY), float(field(2)), float(field(3))};
}

}  // namespace

int SMSMessageCount(const std::string& Message, bool HasText) {
  if (!HasText) return 0;
  const int length = DbcsCharCount(Trim(Message));
  if (length < 1) return 0;
  // Rounds up: 64 characters give 127 / 64 = 1 message, 65 give 128 / 64 = 2.
  return (length + kCharsPerMessage - 1) / kCharsPerMessage;
}

std::string SMSStatusLine(const std::string& Coins, const std::string& Count) {
  return "账户余额：" + (Coins.empty() ? std::string("0") : Coins) + " 短信条数" + Count;
}

void TItemSMSEdit::Paint(TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  if (!Memo) return;
  const win::TIniFile ini(IniFile);
  std::string message;
  bool hasText = false;
  for (int n = 0; n < 2; ++n) {
    const std::string box = "SMS" + std::to_string(n);
    const std::string rect = ini.ReadString("Item0", box + "Rect", "0/0/0/0/0/0");
    const std::string font = ini.ReadString("Item0", box + "Font", kSMSFont);
    const std::string text = ini.ReadString("Item0", box + "EditText", "");
    if (n == 0) {
      message = WithoutBreaks(text);
      // Only the first box decides whether there is text; with it blank the count is 0, whatever
      // the second adds.
      hasText = !Trim(message).empty();
    } else {
      SecondLine = text;
      // The second box's own text only switches the addition on; what is added comes from [Item7],
      // and the joining space counts as a character.
      if (!text.empty()) message += " " + WithoutBreaks(ini.ReadString("Item7", "Item0", ""));
    }
    if (Graphics) DrawItemText(Graphics, NoteTextToLines(text), BoxRect(rect, Left, Top), font, 0, false);
  }
  g_SMSCountText = std::to_string(SMSMessageCount(message, hasText));
  const std::string status = SMSStatusLine(g_LeftCoinCount, g_SMSCountText);
  // Written only when it changed: every paint comes here, and the file may
  // be read-only.
  if (!ini.ReadString("Item0", "SMS0Rect", "").empty() && ini.ReadString("Item1", "Item0", "") != status) {
    // A failed write, returned or thrown, is logged and the painting goes on.
    try {
      if (!ini.WriteString("Item1", "Item0", status)) LogMessage("Cannot write the SMS status to " + IniFile, kLogError);
    } catch (const std::exception& e) {
      LogMessage(std::string("Cannot write the SMS status: ") + e.what(), kLogError);
    }
  }
  if (Graphics)
    DrawItemText(Graphics, status, {float(Left), float(Top), float(Width), float(Height)},
                 ini.ReadString("Item1", "Font", kSMSFont), 0, false);
}
