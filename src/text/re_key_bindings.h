// The key vocabulary of the rich-edit controls: key-binding tables with
// named actions, how a binding is found for a key press, how an action
// string is read, and where a key goes that no table binds.
//
// A binding row is {first mask, first key, second mask, second key,
// action}; the second pair is zero for a single key. Keys are the
// 101/102-key PC keyboard's virtual-key numbers; masks 1 Shift, 2 Ctrl,
// 4 Alt, 8 left Shift, 16 right Shift, 32 none. An action string holds
// action names separated by ";" (blanks around each ignored), each with at
// most one integer argument in parentheses. Two strings are special: ""
// passes the key to the parent window, "re_internal" treats it as unbound.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::text {

// Virtual-key numbers the tables use.
enum re_vk : int {
  RE_VK_BACK = 0x08, RE_VK_TAB = 0x09, RE_VK_RETURN = 0x0D, RE_VK_ESCAPE = 0x1B, RE_VK_PRIOR = 0x21,
  RE_VK_NEXT = 0x22, RE_VK_END = 0x23, RE_VK_HOME = 0x24, RE_VK_UP = 0x26, RE_VK_DOWN = 0x28,
  RE_VK_ADD = 0x6B, RE_VK_SUBTRACT = 0x6D, RE_VK_F1 = 0x70, RE_VK_F24 = 0x87, RE_VK_OEM_4 = 0xDB /* [ */,
  RE_VK_OEM_5 = 0xDC /* \ */,
};
constexpr unsigned kReModShift = 1, kReModCtrl = 2, kReModAlt = 4, kReModNone = 32;

struct re_key_binding {
  unsigned mask1;
  int key1;
  unsigned mask2;  // 0 with key2 0: a single key
  int key2;
  const char* action;
};

// The tables, in row order.
std::span<const re_key_binding> re_default_bindings();  // every control, searched last
std::span<const re_key_binding> re_fno_bindings();      // record-view field editors
std::span<const re_key_binding> re_combo_bindings();    // history combo fields
std::span<const re_key_binding> re_bigtext_bindings();  // the text editor

// Which specialised tables a control has (its "bigText", "combo" and "fno"
// properties).
struct re_binding_tables {
  bool big_text = false;
  bool combo = false;
  bool fno = false;
};

// Compares a row's mask with the mask of the press (the shell's hot-key
// rule: a row with Shift also matches either Shift key).
using re_mask_match = bool (*)(unsigned row_mask, unsigned press_mask);

// The binding of a press: the first table (bigText, combo, fno, default)
// with a row for it; within a table a two-key row whose first pair matches
// the previous press wins over a single-key row. Nothing when no table
// binds the key.
const re_key_binding* re_find_binding(const re_binding_tables& tables, unsigned last_mask, int last_key,
                                      unsigned mask, int key, re_mask_match match);

struct re_action {
  std::string name;
  std::optional<long> argument;
  bool bad_argument = false;  // parentheses without an integer in them
};
// The actions of an action string, in order; empty names are left out.
std::vector<re_action> re_parse_actions(std::string_view actions);
// Whether the layer knows an action by that name.
bool re_action_known(std::string_view name);

// Where an unbound key goes: to the parent alone, or to the control and,
// when the control leaves it unhandled, to the parent too.
enum class re_key_route { parent, control_then_parent };
re_key_route re_unbound_key_route(unsigned mask, int key);
// Alt alone with a menu access letter ("FVRISOACWH"): never posted to the
// parent (the menu bar takes it).
bool re_is_menu_access_key(unsigned mask, int key);

}  // namespace lexmere::text
