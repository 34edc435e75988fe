#pragma once
// System-wide hot keys: a key with modifiers that reaches the program
// whichever window has the keyboard. On X11 (Qt on xcb) only; elsewhere no
// key can be grabbed.
#include <QObject>
#include <cstdint>
#include <functional>

namespace vcl {

// Modifier bits of a shortcut integer; its low byte is the virtual-key code.
constexpr uint16_t scShift = 0x2000;
constexpr uint16_t scCtrl = 0x4000;
constexpr uint16_t scAlt = 0x8000;

class THotKey : public QObject {
  Q_OBJECT
 public:
  explicit THotKey(QObject* owner = nullptr);
  ~THotKey() override;

  // Changing the key of an active hot key grabs the new one.
  void SetHotKey(uint16_t ShortCut);
  uint16_t HotKey() const { return shortCut_; }
  // Asks for the key to be grabbed (true) or let go. Active() is true only
  // while the grab is held: not for shortcut 0, a key without an X keysym, a
  // key that another program or another hot key holds, or without X11.
  void SetActive(bool Active);
  bool Active() const { return grabbed_; }

  std::function<void()> OnHotKey;

 private:
  void Grab();
  void Ungrab();
  friend class THotKeyFilter;
  uint16_t shortCut_ = 0;
  bool wanted_ = false;
  bool grabbed_ = false;
  uint8_t keycode_ = 0;
  uint16_t modifiers_ = 0;  // X modifier mask
};

// The X keysym of a virtual-key code (letters, digits, F1-F24, the editing
// and arrow keys, Space, Enter, Esc, Tab, Back, the numeric pad); 0 for none.
uint32_t VirtualKeyToKeysym(uint8_t VirtualKey);

}  // namespace vcl
