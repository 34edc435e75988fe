/*
 * Translates between Qt key codes and virtual-key codes and shows the result as text in a
 * read-only field. A key press runs through QtKeyToVirtualKey, is joined with its modifier bits
 * into a shortcut word, and goes to SetHotKey, which stores the word and writes its ShortCutText.
 * The two lookup tables serve both directions, so a key added to one of them is known to the
 * editor and to the text alike.
 */
#include "platform/vcl/HotKeyEdit.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <array>
#include <utility>

#include "platform/vcl/HotKeys.h"

namespace vcl {

namespace {

// Keys whose virtual-key codes follow no range of Qt's.
constexpr std::array<std::pair<int, uint8_t>, 16> kNamedKeys = {{{Qt::Key_Backspace, 0x08},
                                                                 {Qt::Key_Tab, 0x09},
                                                                 {Qt::Key_Return, 0x0D},
                                                                 {Qt::Key_Enter, 0x0D},
                                                                 {Qt::Key_Escape, 0x1B},
                                                                 {Qt::Key_Space, 0x20},
                                                                 {Qt::Key_PageUp, 0x21},
                                                                 {Qt::Key_PageDown, 0x22},
                                                                 {Qt::Key_End, 0x23},
                                                                 {Qt::Key_Home, 0x24},
                                                                 {Qt::Key_Left, 0x25},
                                                                 {Qt::Key_Up, 0x26},
                                                                 {Qt::Key_Right, 0x27},
                                                                 {Qt::Key_Down, 0x28},
                                                                 {Qt::Key_Insert, 0x2D},
                                                                 {Qt::Key_Delete, 0x2E}}};

// These apply with the keypad flag alone: the main keyboard's plus or minus finds no code here.
constexpr std::array<std::pair<int, uint8_t>, 6> kPadOperators = {{{Qt::Key_Asterisk, 0x6A},
                                                                   {Qt::Key_Plus, 0x6B},
                                                                   {Qt::Key_Comma, 0x6C},
                                                                   {Qt::Key_Minus, 0x6D},
                                                                   {Qt::Key_Period, 0x6E},
                                                                   {Qt::Key_Slash, 0x6F}}};

// The Qt key of a virtual-key code, for the text; Keypad for the pad's.
int VirtualKeyToQtKey(uint8_t vk, bool& keypad) {
  keypad = false;
  // For letters and digits the virtual-key code, the ASCII code and Qt's key value are the same
  // number.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  // The flag is set before the pad's codes are searched and taken back below if none matches. 0x6B
  // returns Key_Plus with keypad true, while 0x25 falls through to Key_Left with keypad false.
  keypad = true;
  if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + (vk - 0x60);
  for (const auto& [key, code] : kPadOperators)
    if (code == vk) return key;
  keypad = false;
  // Return and Enter share 0x0D; Return stands first in the table, so it is the one this direction
  // gives.
  for (const auto& [key, code] : kNamedKeys)
    if (code == vk) return key;
  return 0;
}

}  // namespace

uint8_t QtKeyToVirtualKey(int Key, bool Keypad) {
  // A pad key that is neither a digit nor an operator goes on to the tables below, so the pad's
  // Enter still becomes 0x0D and its arrows keep their codes.
  if (Keypad) {
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9) return static_cast<uint8_t>(0x60 + (Key - Qt::Key_0));
    for (const auto& [key, code] : kPadOperators)
      if (key == Key) return code;
  }
  if (Key >= Qt::Key_A && Key <= Qt::Key_Z) return static_cast<uint8_t>(Key);
  if (Key >= Qt::Key_0 && Key <= Qt::Key_9) return static_cast<uint8_t>(Key);
  if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24) return static_cast<uint8_t>(0x70 + (Key - Qt::Key_F1));
  for (const auto& [key, code] : kNamedKeys)
    if (key == Key) return code;
  return 0;
}

QString ShortCutText(uint16_t ShortCut) {
  bool keypad = false;
  // For 0xC04F the low byte 0x4F is the letter O and the upper bits are scAlt and scCtrl, which
  // gives "Ctrl+Alt+O".
  const int key = VirtualKeyToQtKey(static_cast<uint8_t>(ShortCut & 0xFF), keypad);
  if (!key) return {};
  int modifiers = keypad ? int(Qt::KeypadModifier) : 0;
  if (ShortCut & scShift) modifiers |= Qt::SHIFT;
  if (ShortCut & scCtrl) modifiers |= Qt::CTRL;
  if (ShortCut & scAlt) modifiers |= Qt::ALT;
  return QKeySequence(key | modifiers).toString(QKeySequence::PortableText);
}

THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent) {
  // Typed characters must not enter the field: its text comes from SetHotKey and has to match
  // hotKey_.
  setReadOnly(true);
  setContextMenuPolicy(Qt::NoContextMenu);
}

void THotKeyEdit::SetHotKey(uint16_t ShortCut) {
  hotKey_ = ShortCut;
  setText(ShortCutText(ShortCut));
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const int key = event->key();
  // With Shift, Ctrl or Alt held, these two keys are taken as hot keys like others, for instance
  // Ctrl+Delete.
  if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) &&
      !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
    SetHotKey(0);
    return;
  }
  // Tab is left to the base class with or without modifiers, so it cannot be entered here although
  // the table has a code for it.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const uint8_t vk = QtKeyToVirtualKey(key, mods & Qt::KeypadModifier);
  // Zero also comes from a press of Shift or Ctrl alone, and the hot key held so far stays.
  if (!vk) return;
  // Ctrl+Shift+F5 becomes 0x74 | 0x2000 | 0x4000 = 0x6074.
  SetHotKey(static_cast<uint16_t>(vk | (mods & Qt::ShiftModifier ? scShift : 0) |
                                  (mods & Qt::ControlModifier ? scCtrl : 0) | (mods & Qt::AltModifier ? scAlt : 0)));
}

}  // namespace vcl
