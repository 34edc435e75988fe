#pragma once
// The hot-key editor: a field that takes the key pressed in it with its
// modifiers and holds it as a shortcut word (virtual-key code in the low
// byte, scShift/scCtrl/scAlt above), the form the settings store.
#include <QLineEdit>
#include <cstdint>

namespace vcl {

// The virtual-key code of a Qt key (letters, digits, F1-F24, the editing and
// arrow keys, Space, Enter, Esc, Tab, Back; the numeric pad with Keypad); 0
// for a key the shortcut word cannot hold (the modifiers alone among them).
uint8_t QtKeyToVirtualKey(int Key, bool Keypad);
// The shortcut as the menus write it ("Ctrl+Alt+O"); '' for 0.
QString ShortCutText(uint16_t ShortCut);

class THotKeyEdit : public QLineEdit {
 public:
  explicit THotKeyEdit(QWidget* parent = nullptr);

  uint16_t HotKey() const { return hotKey_; }
  void SetHotKey(uint16_t ShortCut);

 protected:
  // A key with a virtual-key code becomes the hot key; Back or Delete alone
  // clear it; the modifiers alone change nothing.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  uint16_t hotKey_ = 0;
};

}  // namespace vcl
