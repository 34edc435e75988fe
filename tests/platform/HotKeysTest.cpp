// Hot keys on a real X server: another client sends key presses through
// XTEST and grabs keys as a second program would.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

#include "platform/vcl/HotKeys.h"
#include "tests/TestSupport.h"

namespace {

// Drives hot keys through a real X server over two connections: the hot keys under test use the
// program's own, while a second client fakes key presses and competes for grabs. A press travels
// from that client through the server to the hot key's callback, which raises a counter the tests
// wait on. Whether a key is held or let go is judged by the second client trying to grab it. Grabs
// and lock states live in the server, so the tests undo them as they go.
constexpr uint16_t kCtrlAltO = 49231, kCtrlAltF = 49222;

class TOtherClient {
 public:
  // The symbol table is built from the connection, so connection_ must stay declared before
  // symbols_.
  TOtherClient() : connection_(xcb_connect(nullptr, nullptr)), symbols_(xcb_key_symbols_alloc(connection_)) {}
  ~TOtherClient() {
    xcb_key_symbols_free(symbols_);
    xcb_disconnect(connection_);
  }

  // Presses the keys in order and lets them go in reverse.
  void Press(const std::vector<xcb_keysym_t>& keys) {
    for (xcb_keysym_t key : keys) Fake(XCB_KEY_PRESS, key);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) Fake(XCB_KEY_RELEASE, *key);
    // The fake presses are only queued until this flush; without it the server might not see them
    // while the test waits.
    xcb_flush(connection_);
  }
  // Grabs Ctrl+Alt+key on the root window; false when someone holds it.
  bool GrabCtrlAlt(xcb_keysym_t key) {
    // The checked request waits for the server's answer: no error means the grab was granted, and
    // a combination held by another client gives an error.
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_grab_key_checked(connection_, 0, Root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, Code(key),
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    free(error);
    return !error;
  }
  // Returns once the server has let go.
  void UngrabCtrlAlt(xcb_keysym_t key) {
    // Waiting for the check matters because the next grab may come over another connection, which
    // has no order with this one.
    free(xcb_request_check(connection_, xcb_ungrab_key_checked(connection_, Code(key), Root(),
                                                                XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1)));
  }

 private:
  xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }
  xcb_keycode_t Code(xcb_keysym_t key) {
    // The list is allocated by the library and may be null; the first key that carries the keysym
    // is used.
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, key);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    free(codes);
    return code;
  }
  void Fake(uint8_t type, xcb_keysym_t key) {
    xcb_test_fake_input(connection_, type, Code(key), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }
  xcb_connection_t* connection_;
  xcb_key_symbols_t* symbols_;
};

class HotKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    key.OnHotKey = [this] { ++fired; };
  }
  // Presses the keys, then the hot key itself, and counts what the keys
  // fired: the hot key's own press comes after them.
  int FiredFor(const std::vector<xcb_keysym_t>& keys) {
    // With fired at 1, keys that fire nothing leave it at 2 after the hot key's own press, giving
    // 0; if they fire once it reaches 3, giving 1. This proves a silence without a long wait. If
    // the hot key itself fails to fire, the result is -1.
    const int before = fired;
    other.Press(keys);
    other.Press({XK_Control_L, XK_Alt_L, XK_o});
    EXPECT_TRUE(ProcessEventsUntil([&] { return fired > before; }, 3000));
    // The condition is never met, so this wait goes on collecting late firings after the first.
    ProcessEventsUntil([] { return false; }, 100);
    return fired - before - 1;
  }
  TOtherClient other;
  vcl::THotKey key;
  int fired = 0;
};

TEST_F(HotKeysTest, FiresOnItsKeyInEveryLockState) {
  key.SetHotKey(kCtrlAltO);
  key.SetActive(true);
  ASSERT_TRUE(key.Active());
  EXPECT_EQ(key.HotKey(), kCtrlAltO);

  other.Press({XK_Control_L, XK_Alt_L, XK_o});
  EXPECT_TRUE(ProcessEventsUntil([&] { return fired == 1; }, 3000));
  EXPECT_EQ(FiredFor({XK_o}), 0) << "the key without its modifiers";
  EXPECT_EQ(FiredFor({XK_Control_L, XK_o}), 0) << "a missing modifier";
  EXPECT_EQ(FiredFor({XK_Control_L, XK_Shift_L, XK_Alt_L, XK_o}), 0) << "an extra modifier";

  // X matches a grab against the exact modifier state, and a lock counts as a modifier, so a grab
  // for Ctrl+Alt alone would miss here. With no extra keys, 0 means the hot key fired exactly
  // once.
  other.Press({XK_Caps_Lock});
  EXPECT_EQ(FiredFor({}), 0) << "with Caps Lock on";
  // The Caps Lock press turns that lock off again as Num Lock goes on.
  other.Press({XK_Caps_Lock, XK_Num_Lock});
  EXPECT_EQ(FiredFor({}), 0) << "with Num Lock on";
  // The lock state outlives this client, so it is switched back for the tests that follow.
  other.Press({XK_Num_Lock});
}

TEST_F(HotKeysTest, AKeyHeldElsewhereIsNotGrabbed) {
  key.SetHotKey(kCtrlAltO);
  key.SetActive(true);
  ASSERT_TRUE(key.Active());
  vcl::THotKey second;
  second.SetHotKey(kCtrlAltO);
  second.SetActive(true);
  // The server refuses only keys held by a different client, so it would not settle a clash
  // between two grabs made over one connection.
  EXPECT_FALSE(second.Active()) << "another hot key of this program holds it";

  ASSERT_TRUE(other.GrabCtrlAlt(XK_f));
  vcl::THotKey taken;
  taken.SetHotKey(kCtrlAltF);
  taken.SetActive(true);
  EXPECT_FALSE(taken.Active()) << "another program holds it";
  other.UngrabCtrlAlt(XK_f);
  // The refused attempt must not be remembered as done, or this same call would be taken for no
  // change.
  taken.SetActive(true);
  EXPECT_TRUE(taken.Active()) << "free again";
}

TEST_F(HotKeysTest, LetsGoWhenDeactivatedChangedOrDestroyed) {
  key.SetActive(true);
  // The wish to be active is kept although Active() is false, which is why setting a key is enough
  // to grab it below.
  EXPECT_FALSE(key.Active()) << "no key yet";
  key.SetHotKey(kCtrlAltO);
  EXPECT_TRUE(key.Active()) << "the key comes to an active hot key";
  EXPECT_FALSE(other.GrabCtrlAlt(XK_o));

  key.SetHotKey(kCtrlAltF);
  EXPECT_TRUE(key.Active());
  // No events are processed in between, so the release must already have reached the server when
  // SetHotKey returns.
  EXPECT_TRUE(other.GrabCtrlAlt(XK_o)) << "the old key is let go";
  other.UngrabCtrlAlt(XK_o);

  key.SetActive(false);
  EXPECT_FALSE(key.Active());
  EXPECT_TRUE(other.GrabCtrlAlt(XK_f));
  // Without this the second client would keep Ctrl+Alt+F and the scoped hot key could not take it.
  other.UngrabCtrlAlt(XK_f);

  {
    vcl::THotKey scoped;
    scoped.SetHotKey(kCtrlAltF);
    scoped.SetActive(true);
    // If the key had never been held, the grab after the block would succeed and prove nothing.
    ASSERT_TRUE(scoped.Active());
  }
  EXPECT_TRUE(other.GrabCtrlAlt(XK_f)) << "a destroyed hot key lets go";
  other.UngrabCtrlAlt(XK_f);
}

TEST(HotKeyTableTest, VirtualKeysAndTheirKeysyms) {
  struct Case {
    uint8_t vk;
    uint32_t keysym;
  };
  // Letters map to the lower-case keysyms, and the ends of the digit, letter, function key and
  // keypad digit ranges are covered. A keysym of 0 marks a code that has none.
  const Case cases[] = {
      {'A', XK_a},       {'Z', XK_z},          {'0', XK_0},         {'9', XK_9},         {0x70, XK_F1},
      {0x87, XK_F24},    {0x24, XK_Home},      {0x23, XK_End},      {0x21, XK_Prior},    {0x22, XK_Next},
      {0x25, XK_Left},   {0x28, XK_Down},      {0x2D, XK_Insert},   {0x2E, XK_Delete},   {0x20, XK_space},
      {0x0D, XK_Return}, {0x1B, XK_Escape},    {0x09, XK_Tab},      {0x08, XK_BackSpace}, {0x60, XK_KP_0},
      {0x69, XK_KP_9},   {0x6A, XK_KP_Multiply}, {0x6F, XK_KP_Divide}, {0x10, 0},          {0x5B, 0},
      {0xBA, 0},
  };
  for (const Case& c : cases) {
    // The cast prints the code as a number; a uint8_t would come out as a character.
    SCOPED_TRACE(int(c.vk));
    EXPECT_EQ(vcl::VirtualKeyToKeysym(c.vk), c.keysym);
  }
  vcl::THotKey unmapped;
  unmapped.SetHotKey(vcl::scCtrl | 0x10);
  unmapped.SetActive(true);
  EXPECT_FALSE(unmapped.Active()) << "a code with no keysym";
}

}  // namespace
