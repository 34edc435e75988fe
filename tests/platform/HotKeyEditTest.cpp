// The hot-key editor: keys pressed in it become the shortcut word the
// settings store, and a shortcut word shows as its menu text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "platform/vcl/HotKeyEdit.h"
#include "platform/vcl/HotKeys.h"

namespace {

// Checks the hot-key editor by sending key presses straight to the widget, then reading back its
// shortcut word and its text. The same words go through the menu text function, and the key tables
// are checked against X keysyms, so that what the editor takes, shows and can grab stays in step.
void Press(QWidget* Target, int Key, Qt::KeyboardModifiers Modifiers) {
  QKeyEvent event(QEvent::KeyPress, Key, Modifiers);
  // sendEvent delivers before it returns and does not take ownership, so the event can live on the
  // stack and the caller can read the result at once.
  QApplication::sendEvent(Target, &event);
}

TEST(HotKeyEditTest, KeysBecomeShortcutWords) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    uint16_t word;
    std::string text;
  };
  // The low byte of a word is the virtual key, with the modifier bits above it: 49231 is 0xC04F,
  // where Ctrl and Alt give 0xC000 and 'O' is 0x4F. F24 is 0x70 + 23 = 0x87.
  const std::vector<Case> cases = {
      {"Ctrl+Alt+O", Qt::Key_O, Qt::ControlModifier | Qt::AltModifier, 49231, "Ctrl+Alt+O"},
      {"Ctrl+Alt+F", Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, 49222, "Ctrl+Alt+F"},
      {"F9", Qt::Key_F9, Qt::NoModifier, 0x78, "F9"},
      {"F24", Qt::Key_F24, Qt::NoModifier, 0x87, "F24"},
      {"Shift+7", Qt::Key_7, Qt::ShiftModifier, vcl::scShift | '7', "Shift+7"},
      {"pad 5", Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier, vcl::scCtrl | 0x65, "Ctrl+Num+5"},
      {"pad plus", Qt::Key_Plus, Qt::KeypadModifier, 0x6B, "Num++"},
      {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, vcl::scCtrl | 0x24, "Ctrl+Home"},
      {"Alt+Space", Qt::Key_Space, Qt::AltModifier, vcl::scAlt | 0x20, "Alt+Space"},
      {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, vcl::scCtrl | 0x2E, "Ctrl+Del"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::THotKeyEdit edit;
    Press(&edit, c.key, c.modifiers);
    EXPECT_EQ(edit.HotKey(), c.word);
    EXPECT_EQ(edit.text().toStdString(), c.text);
    EXPECT_EQ(vcl::ShortCutText(c.word).toStdString(), c.text);
  }
}

TEST(HotKeyEditTest, ModifiersAloneChangeNothingAndBackspaceClears) {
  vcl::THotKeyEdit edit;
  edit.SetHotKey(49231);
  // Modifiers go down before the key that completes a shortcut, so their own presses must leave
  // the stored word alone.
  for (int modifier : {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta}) {
    Press(&edit, modifier, Qt::ControlModifier);
    EXPECT_EQ(edit.HotKey(), 49231);
  }
  Press(&edit, Qt::Key_Backspace, Qt::NoModifier);
  EXPECT_EQ(edit.HotKey(), 0);
  EXPECT_TRUE(edit.text().isEmpty());
  // Ctrl+Alt with key 0xFF gives no text at all, not a bare "Ctrl+Alt+".
  EXPECT_EQ(vcl::ShortCutText(0xC0FF), QString()) << "a virtual key without a name";
}

TEST(HotKeyEditTest, EveryNamedVirtualKeyHasAnXKeysym) {
  // The editor never offers a key that the hot keys cannot grab.
  std::vector<int> keys;
  for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key) keys.push_back(key);
  for (int key = Qt::Key_Escape; key <= Qt::Key_F24; ++key) keys.push_back(key);
  // A virtual key of 0 means the key has no code, and it is passed over.
  for (int key : keys)
    for (bool pad : {false, true})
      if (const uint8_t vk = vcl::QtKeyToVirtualKey(key, pad)) {
        EXPECT_NE(vcl::VirtualKeyToKeysym(vk), 0u) << key;
      }
  // The loop above would silently skip a key that lost its mapping, so these are checked without
  // the skip.
  for (int key :
       {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Home,
        Qt::Key_End, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown})
    EXPECT_NE(vcl::VirtualKeyToKeysym(vcl::QtKeyToVirtualKey(key, false)), 0u) << key;
}

}  // namespace
