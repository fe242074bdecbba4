// The rich-edit controls' key vocabulary: which binding a press finds in
// which table, how action strings read, and where unbound keys go.
#include <gtest/gtest.h>

#include "shell/gui/hotkeys.h"
#include "text/re_key_bindings.h"

namespace lexmere::text {
namespace {

// LS adds bit 8 to Shift; the F3 case below finds a plain-Shift binding with it.
constexpr unsigned N = kReModNone, S = kReModShift, C = kReModCtrl, A = kReModAlt, LS = S | 8;

struct Press {
  // Selects which extra tables join the default one in the lookup.
  re_binding_tables tables;
  unsigned lastMask;
  // lastMask and lastKey describe the previous press, so two-press bindings such as Home, Home can
  // match; 0, 0 means no previous press.
  int lastKey;
  unsigned mask;
  int key;
  const char* action;  // nullptr: unbound
};

TEST(RichEditKeys, BindingsByTableAndKey) {
  // The flags are in declaration order: big turns on the first, combo the second and fno the
  // third.
  const re_binding_tables none{}, fno{false, false, true}, big{true, false, false}, combo{false, true, false};
  // An action of "" is a binding that was found with an empty action, as opposed to nullptr, which
  // means no binding at all.
  const Press cases[] = {
      {fno, 0, 0, N, RE_VK_HOME, nullptr},                       // one Home: the control's own
      {fno, N, RE_VK_HOME, N, RE_VK_HOME, "re_caret_bot"},       // Home, Home
      {big, N, RE_VK_HOME, N, RE_VK_HOME, "re_caret_bot"},
      {none, N, RE_VK_END, N, RE_VK_END, "re_caret_eot"},
      {none, N, RE_VK_END, S, RE_VK_END, nullptr},               // the second press with Shift is no pair
      {none, 0, 0, C, 'Q', nullptr},
      {none, 0, 0, C, 'C', nullptr},
      {none, 0, 0, S | C, 'C', "re_copy_word"},
      {none, 0, 0, C, 'B', "re_toggle_bold(0)"},
      {none, 0, 0, S | C, 'B', "re_toggle_bold(1)"},
      {none, 0, 0, C | A, 'S', "re_select_chars(1); re_toggle_size(0)"},
      {none, 0, 0, LS, RE_VK_F1 + 2, "re_consult_link(3)"},      // either Shift key
      {none, 0, 0, N, RE_VK_TAB, "re_internal"},
      {big, 0, 0, N, RE_VK_TAB, ""},                             // the text editor's Tab goes to it
      {fno, 0, 0, S, RE_VK_TAB, ""},
      {none, N, RE_VK_TAB, C, RE_VK_TAB, nullptr},               // Ctrl+Tab: unbound, typed as a tab
      {big, 0, 0, N, RE_VK_RETURN, "re_insert_cr"},
      {combo, 0, 0, N, RE_VK_RETURN, "re_internal"},
      {combo, 0, 0, N, RE_VK_UP, "re_history_prev"},
      {fno, 0, 0, N, RE_VK_UP, "re_caret_up"},
      {fno, 0, 0, A, RE_VK_F1 + 6, "re_visit_link"},
      {re_binding_tables{true, true, true}, 0, 0, N, RE_VK_RETURN, "re_insert_cr"},  // bigText first
      {none, 0, 0, C, RE_VK_SUBTRACT, "re_decrease_size(0)"},
  };
  for (const Press& p : cases) {
    // The frames' own modifier matcher is passed in, so Shift matches here the same way as in the
    // frames' hot keys.
    const re_key_binding* b = re_find_binding(p.tables, p.lastMask, p.lastKey, p.mask, p.key, gui::hotkeyModifiersMatch);
    SCOPED_TRACE("key " + std::to_string(p.key) + " mask " + std::to_string(p.mask));
    if (!p.action) {
      // Prints the stray action when a binding turns up where none was expected.
      EXPECT_EQ(b, nullptr) << (b ? b->action : "");
    } else {
      ASSERT_NE(b, nullptr);
      EXPECT_STREQ(b->action, p.action);
    }
  }
  // These counts pin each table's size, so adding a binding must also change them here.
  EXPECT_EQ(re_default_bindings().size(), 55u);
  EXPECT_EQ(re_fno_bindings().size(), 13u);
  EXPECT_EQ(re_combo_bindings().size(), 5u);
  EXPECT_EQ(re_bigtext_bindings().size(), 5u);
}

TEST(RichEditKeys, ActionStrings) {
  auto a = re_parse_actions("re_select_chars(1); re_toggle_bold(0)");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].name, "re_select_chars");
  EXPECT_EQ(a[0].argument, 1);
  EXPECT_EQ(a[1].argument, 0);
  // Whitespace is trimmed around names and inside the parentheses, empty pieces between ";;" and
  // after a trailing ";" are dropped, and a missing argument leaves it unset.
  a = re_parse_actions(" re_consult_link( -1 ) ;; re_morpho ;");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].argument, -1);
  EXPECT_EQ(a[1].name, "re_morpho");
  EXPECT_FALSE(a[1].argument);
  // A bad argument still yields one action, marked bad_argument: letters, a missing ")", empty
  // parentheses and a fraction all count as bad.
  for (const char* bad : {"re_toggle_bold(a)", "re_toggle_bold(", "re_toggle_bold()", "re_toggle_bold(1.5)"}) {
    a = re_parse_actions(bad);
    ASSERT_EQ(a.size(), 1u) << bad;
    EXPECT_TRUE(a[0].bad_argument) << bad;
  }
  EXPECT_TRUE(re_parse_actions("").empty());
  // Every action the tables name is one the layer knows.
  for (auto table : {re_default_bindings(), re_fno_bindings(), re_combo_bindings(), re_bigtext_bindings()})
    for (const re_key_binding& b : table)
      for (const re_action& act : re_parse_actions(b.action))
        if (act.name != "re_internal") EXPECT_TRUE(re_action_known(act.name)) << act.name;
  EXPECT_FALSE(re_action_known("re_fly"));
}

TEST(RichEditKeys, UnboundKeysGoWhereTheyBelong) {
  using R = re_key_route;
  const struct {
    unsigned mask;
    int key;
    R route;
  } cases[] = {
      {N, RE_VK_F1, R::parent},  {C, RE_VK_F24, R::parent}, {N, RE_VK_ESCAPE, R::parent},
      {C, RE_VK_UP, R::parent},  {C, 'Q', R::parent},       {C, '5', R::parent},
      {C, RE_VK_OEM_5, R::parent}, {C, 'A', R::control_then_parent}, {C, 'V', R::control_then_parent},
      {C, RE_VK_TAB, R::control_then_parent}, {A, RE_VK_TAB, R::parent}, {LS, RE_VK_TAB, R::control_then_parent},
      {N, 'K', R::parent},       {S, '7', R::parent},       {N, 0x25 /* Left */, R::control_then_parent},
      {S | C, 'Q', R::parent}, {S | C, 0x26 /* Up */, R::control_then_parent},  // not Ctrl alone
  };
  for (const auto& c : cases) EXPECT_EQ(re_unbound_key_route(c.mask, c.key), c.route) << c.mask << "/" << c.key;
  // F and H are among the menu letters, Q is not, and Ctrl+Alt makes no access key.
  EXPECT_TRUE(re_is_menu_access_key(A, 'F'));
  EXPECT_TRUE(re_is_menu_access_key(A, 'H'));
  EXPECT_FALSE(re_is_menu_access_key(A, 'Q'));
  EXPECT_FALSE(re_is_menu_access_key(C | A, 'F'));
}

}  // namespace
}  // namespace lexmere::text
