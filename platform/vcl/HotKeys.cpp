/*
 * Grabs keys on the X root window and turns their presses into calls of OnHotKey. THotKey::Grab
 * translates the shortcut word into a keycode and an X modifier mask, asks the server for the key
 * in each lock state, and on success enters itself in the shared Grabbed() list. THotKeyFilter
 * looks up incoming key presses in that list and queues the call. Ungrab takes the entry out again
 * before the key is released, and the destructor runs it too, so the list holds no deleted hot
 * key.
 */
#include "platform/vcl/HotKeys.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/vcl/Xcb.h"

namespace vcl {

uint32_t VirtualKeyToKeysym(uint8_t vk) {
  // Letters map to the lower-case keysym, the one a key has without Shift: 0x4F, the letter O,
  // gives XK_a + 14, which is XK_o.
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
  switch (vk) {
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case 0x0D: return XK_Return;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x21: return XK_Prior;
    case 0x22: return XK_Next;
    case 0x23: return XK_End;
    case 0x24: return XK_Home;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    case 0x2D: return XK_Insert;
    case 0x2E: return XK_Delete;
    case 0x6A: return XK_KP_Multiply;
    case 0x6B: return XK_KP_Add;
    case 0x6C: return XK_KP_Separator;
    case 0x6D: return XK_KP_Subtract;
    case 0x6E: return XK_KP_Decimal;
    case 0x6F: return XK_KP_Divide;
    default: return 0;
  }
}

namespace {

// Caps Lock and Num Lock are left out, so a press compares equal whatever their state. Mod4 is
// kept although XModifiers does not set it: a press with Mod4 down matches no hot key.
constexpr uint16_t kModifierMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The hot keys that hold their grab now.
std::vector<THotKey*>& Grabbed() {
  static std::vector<THotKey*> keys;
  return keys;
}

uint16_t XModifiers(uint16_t shortCut) {
  return (shortCut & scShift ? XCB_MOD_MASK_SHIFT : 0) | (shortCut & scCtrl ? XCB_MOD_MASK_CONTROL : 0) |
         (shortCut & scAlt ? XCB_MOD_MASK_1 : 0);
}

xcb_keycode_t Keycode(xcb_connection_t* connection, uint32_t keysym) {
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
  if (!symbols) return 0;
  // A keysym may sit on several keys; the first is used. The list belongs to the caller and must
  // be freed apart from the symbol table.
  xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
  const xcb_keycode_t code = codes ? codes[0] : 0;
  free(codes);
  xcb_key_symbols_free(symbols);
  return code == XCB_NO_SYMBOL ? 0 : code;
}

// The modifier bit that Num Lock sets (Mod2 on most keyboards).
uint16_t NumLockMask(xcb_connection_t* connection) {
  const xcb_keycode_t numLock = Keycode(connection, XK_Num_Lock);
  xcb_get_modifier_mapping_reply_t* map =
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
  if (!map) return XCB_MOD_MASK_2;
  uint16_t mask = XCB_MOD_MASK_2;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
  // The map has eight rows, one per modifier, each keycodes_per_modifier long, so the row number
  // is the modifier's bit. With four codes per row, index 17 lies in row 4 and gives 1 << 4, which
  // is Mod2.
  for (int i = 0; numLock && i < 8 * map->keycodes_per_modifier; ++i)
    if (codes[i] == numLock) mask = 1 << (i / map->keycodes_per_modifier);
  free(map);
  return mask;
}

// The lock states a grab covers, so Caps Lock and Num Lock do not hide the key.
std::vector<uint16_t> LockVariants(xcb_connection_t* connection) {
  // X matches a grab against the exact modifier state, so each combination of the two locks needs
  // a grab of its own.
  const uint16_t numLock = NumLockMask(connection);
  return {0, XCB_MOD_MASK_LOCK, numLock, uint16_t(XCB_MOD_MASK_LOCK | numLock)};
}

// Lets go of the key in every lock state (a state that another program holds
// stays its own), and waits until the server has done so: the key is free for
// others on return.
void Release(xcb_connection_t* connection, xcb_keycode_t keycode, uint16_t modifiers) {
  const xcb_window_t root = XcbRootWindow(connection);
  xcb_void_cookie_t last{};
  for (uint16_t lock : LockVariants(connection))
    last = xcb_ungrab_key_checked(connection, keycode, root, modifiers | lock);
  // The server handles requests in order, so waiting for the last one covers those before it.
  free(xcb_request_check(connection, last));
}

}  // namespace

// Hands a grabbed key press to its hot key.
class THotKeyFilter : public QAbstractNativeEventFilter {
 public:
  static void Install() {
    static THotKeyFilter* filter = nullptr;
    if (filter) return;
    filter = new THotKeyFilter;  // for the program's whole run
    QCoreApplication::instance()->installNativeEventFilter(filter);
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != kXcbEventType) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    for (THotKey* key : Grabbed()) {
      // The press is compared by keycode and masked modifiers, the values Grab stored, not by the
      // shortcut word.
      if (key->keycode_ != press->detail || key->modifiers_ != (press->state & kModifierMask)) continue;
      // Later, outside Qt's event reading; dropped when the hot key is gone.
      QMetaObject::invokeMethod(
          key,
          [key] {
            if (key->OnHotKey) key->OnHotKey();
          },
          Qt::QueuedConnection);
      // True keeps the press from Qt, so no focused widget sees it as well.
      return true;
    }
    return false;
  }
};

THotKey::THotKey(QObject* owner) : QObject(owner) {}

THotKey::~THotKey() { Ungrab(); }

void THotKey::SetHotKey(uint16_t ShortCut) {
  // The old key goes first, while keycode_ and modifiers_ still describe it.
  Ungrab();
  shortCut_ = ShortCut;
  if (wanted_) Grab();
}

void THotKey::SetActive(bool Active) {
  // The wish is kept even when the grab fails, so a later SetHotKey tries again with the new key.
  wanted_ = Active;
  Ungrab();
  if (wanted_) Grab();
}

// Call this with no grab held: it overwrites keycode_ and modifiers_, which Ungrab needs to
// release the right key. A failure shows in grabbed_ staying false.
void THotKey::Grab() {
  xcb_connection_t* connection = XcbConnection();
  const uint32_t keysym = VirtualKeyToKeysym(shortCut_ & 0xFF);
  if (!connection || !keysym) return;
  keycode_ = Keycode(connection, keysym);
  modifiers_ = XModifiers(shortCut_);
  if (!keycode_) return;
  // The server does not refuse a second grab by the same client, so a duplicate within the program
  // has to be found here. Otherwise letting go of one hot key would silence the other.
  const bool heldHere = std::any_of(Grabbed().begin(), Grabbed().end(), [this](const THotKey* other) {
    return other->keycode_ == keycode_ && other->modifiers_ == modifiers_;
  });
  if (heldHere) return;

  const xcb_window_t root = XcbRootWindow(connection);
  std::vector<xcb_void_cookie_t> cookies;
  // The requests are all sent before the first answer is awaited, which saves a wait for each.
  for (uint16_t lock : LockVariants(connection))
    cookies.push_back(xcb_grab_key_checked(connection, 0, root, modifiers_ | lock, keycode_, XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC));
  bool granted = true;
  for (xcb_void_cookie_t cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
      granted = false;  // BadAccess: another program holds the key
      free(error);
    }
  }
  if (!granted) {
    // Some lock states may have been granted before one was refused; those are given back, so a
    // hot key holds all of them or none.
    Release(connection, keycode_, modifiers_);
    return;
  }
  grabbed_ = true;
  Grabbed().push_back(this);
  THotKeyFilter::Install();
}

void THotKey::Ungrab() {
  // This makes repeated calls harmless and guarantees the search below finds an entry, since the
  // flag and the list change together.
  if (!grabbed_) return;
  grabbed_ = false;
  Grabbed().erase(std::find(Grabbed().begin(), Grabbed().end(), this));
  if (xcb_connection_t* connection = XcbConnection()) Release(connection, keycode_, modifiers_);
}

}  // namespace vcl
