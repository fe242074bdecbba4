/*
 * Holds the binding tables and the routines that read them. re_find_binding walks the specialised
 * tables a control has and then the default one, and findIn looks in each for a row that fits the
 * press. re_parse_actions splits the action string of the row found, and re_action_known checks
 * each name against kActions. re_unbound_key_route routes keys that no table binds, and
 * re_is_menu_access_key picks out Alt-letter presses. The tables are constant arrays that every
 * call shares, and no state is kept between calls.
 */
#include "text/re_key_bindings.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/core/blanks.h"

namespace lexmere::text {

namespace {

// Short aliases keep each row on one line. N is the header's "none" mask 32, not 0. A 0 appears
// only in the second pair, where it marks a single-key row.
constexpr unsigned S = kReModShift, C = kReModCtrl, A = kReModAlt, N = kReModNone;
constexpr unsigned SC = S | C, CA = C | A;

// vkF(1) is RE_VK_F1 and vkF(9) is RE_VK_F1 + 8; n must be 1 to 24 to stay within RE_VK_F24.
constexpr int vkF(int n) { return RE_VK_F1 + n - 1; }

// Among single-key rows the first fitting row wins, so with a match function that accepts several
// masks, the order of the F9 rows (SC, C, S, N) decides. The Home and End rows are two-key rows:
// Home pressed right after Home gives re_caret_bot.
const re_key_binding kDefault[] = {
    {N, RE_VK_HOME, N, RE_VK_HOME, "re_caret_bot"},
    {N, RE_VK_END, N, RE_VK_END, "re_caret_eot"},
    {SC, vkF(9), 0, 0, "re_syntax"},
    {C, vkF(9), 0, 0, "re_consult_link(-1)"},
    {S, vkF(1), 0, 0, "re_consult_link(1)"},
    {S, vkF(2), 0, 0, "re_consult_link(2)"},
    {S, vkF(3), 0, 0, "re_consult_link(3)"},
    {S, vkF(4), 0, 0, "re_consult_link(4)"},
    {S, vkF(5), 0, 0, "re_consult_link(5)"},
    {S, vkF(6), 0, 0, "re_consult_link(6)"},
    {S, vkF(7), 0, 0, "re_consult_link(7)"},
    {S, vkF(8), 0, 0, "re_consult_link(8)"},
    {S, vkF(9), 0, 0, "re_consult_link(9)"},
    {S, vkF(10), 0, 0, "re_consult_link(10)"},
    {N, vkF(9), 0, 0, "re_morpho"},
    {SC, RE_VK_OEM_4, 0, 0, "re_smart_link"},
    {C, RE_VK_OEM_4, 0, 0, "re_edit_link(0)"},
    {C, RE_VK_BACK, 0, 0, "re_undo_all"},
    {SC, 'Z', 0, 0, "re_redo"},
    {N, vkF(5), 0, 0, "re_copy_all"},
    {SC, 'C', 0, 0, "re_copy_word"},
    {N, vkF(6), 0, 0, "re_paste_special"},
    {C, 'Y', 0, 0, "re_delete_line"},
    {N, vkF(2), 0, 0, "re_start_ime"},
    {S, RE_VK_BACK, 0, 0, "re_toggle_direction"},
    {SC, 'B', 0, 0, "re_toggle_bold(1)"},
    {SC, 'H', 0, 0, "re_toggle_super(1)"},
    {SC, 'I', 0, 0, "re_toggle_italic(1)"},
    {SC, 'K', 0, 0, "re_toggle_smallcaps(1)"},
    {SC, 'L', 0, 0, "re_toggle_sub(1)"},
    {SC, 'U', 0, 0, "re_toggle_underline(1)"},
    {SC, 'S', 0, 0, "re_toggle_size(1)"},
    {SC, RE_VK_SUBTRACT, 0, 0, "re_decrease_size(1)"},
    {SC, RE_VK_ADD, 0, 0, "re_increase_size(1)"},
    {CA, 'B', 0, 0, "re_select_chars(1); re_toggle_bold(0)"},
    {CA, 'H', 0, 0, "re_select_chars(1); re_toggle_super(0)"},
    {CA, 'I', 0, 0, "re_select_chars(1); re_toggle_italic(0)"},
    {CA, 'K', 0, 0, "re_select_chars(1); re_toggle_smallcaps(0)"},
    {CA, 'L', 0, 0, "re_select_chars(1); re_toggle_sub(0)"},
    {CA, 'U', 0, 0, "re_select_chars(1); re_toggle_underline(0)"},
    {CA, 'S', 0, 0, "re_select_chars(1); re_toggle_size(0)"},
    {CA, RE_VK_SUBTRACT, 0, 0, "re_select_chars(1); re_decrease_size(0)"},
    {CA, RE_VK_ADD, 0, 0, "re_select_chars(1); re_increase_size(0)"},
    {C, 'B', 0, 0, "re_toggle_bold(0)"},
    {C, 'H', 0, 0, "re_toggle_super(0)"},
    {C, 'I', 0, 0, "re_toggle_italic(0)"},
    {C, 'K', 0, 0, "re_toggle_smallcaps(0)"},
    {C, 'L', 0, 0, "re_toggle_sub(0)"},
    {C, 'U', 0, 0, "re_toggle_underline(0)"},
    {C, 'S', 0, 0, "re_toggle_size(0)"},
    {C, RE_VK_SUBTRACT, 0, 0, "re_decrease_size(0)"},
    {C, RE_VK_ADD, 0, 0, "re_increase_size(0)"},
    {N, RE_VK_TAB, 0, 0, "re_internal"},
    {S, RE_VK_TAB, 0, 0, "re_internal"},
    {N, RE_VK_RETURN, 0, 0, "re_internal"},
};

// Searched before kDefault, so these rows shadow it. The "" rows hand page keys, Ctrl+Home/End,
// Tab and Return to the parent, Up and Down move the caret, and Ctrl+Return inserts a line break.
const re_key_binding kFno[] = {
    {N, RE_VK_PRIOR, 0, 0, ""},         {N, RE_VK_NEXT, 0, 0, ""},          {C, RE_VK_PRIOR, 0, 0, ""},
    {C, RE_VK_NEXT, 0, 0, ""},          {C, RE_VK_HOME, 0, 0, ""},          {C, RE_VK_END, 0, 0, ""},
    {N, RE_VK_TAB, 0, 0, ""},           {S, RE_VK_TAB, 0, 0, ""},           {N, RE_VK_UP, 0, 0, "re_caret_up"},
    {N, RE_VK_DOWN, 0, 0, "re_caret_down"}, {N, RE_VK_RETURN, 0, 0, ""}, {C, RE_VK_RETURN, 0, 0, "re_insert_cr"},
    {A, vkF(7), 0, 0, "re_visit_link"},
};

// History combos: Up and Down step through the history instead of moving the caret.
const re_key_binding kCombo[] = {
    {N, RE_VK_UP, 0, 0, "re_history_prev"}, {N, RE_VK_DOWN, 0, 0, "re_history_next"},
    {N, RE_VK_TAB, 0, 0, "re_internal"},    {S, RE_VK_TAB, 0, 0, "re_internal"},
    {N, RE_VK_RETURN, 0, 0, "re_internal"},
};

// Searched first of all, so its "" Tab rows override the "re_internal" Tab rows of kDefault and
// kCombo.
const re_key_binding kBigText[] = {
    {N, RE_VK_RETURN, 0, 0, "re_insert_cr"}, {N, RE_VK_PRIOR, 0, 0, "re_internal"},
    {N, RE_VK_NEXT, 0, 0, "re_internal"},    {N, RE_VK_TAB, 0, 0, ""},
    {S, RE_VK_TAB, 0, 0, ""},
};

// Bare names that re_action_known accepts. "re_internal" and "" are absent, so they are never
// reported as known.
const char* const kActions[] = {
    "re_caret_bot",       "re_caret_eot",       "re_caret_up",         "re_caret_down",     "re_copy_all",
    "re_copy_word",       "re_consult_link",    "re_decrease_size",    "re_increase_size",  "re_delete_line",
    "re_smart_link",      "re_edit_link",       "re_history_next",     "re_history_prev",   "re_insert_cr",
    "re_morpho",          "re_paste_special",   "re_redo",             "re_select_chars",   "re_start_ime",
    "re_syntax",          "re_toggle_bold",     "re_toggle_super",     "re_toggle_italic",  "re_toggle_smallcaps",
    "re_toggle_sub",      "re_toggle_underline", "re_toggle_size",     "re_toggle_direction", "re_undo_all",
    "re_visit_link",
};

// Two passes: every two-key row is tried before any single-key row. A two-key row therefore wins
// even when it comes later in the table, and single-key rows are recognised by key2 == 0 alone.
const re_key_binding* findIn(std::span<const re_key_binding> table, unsigned lastMask, int lastKey, unsigned mask,
                             int key, re_mask_match match) {
  for (const re_key_binding& r : table)
    if (r.key2 && r.key1 == lastKey && r.key2 == key && match(r.mask1, lastMask) && match(r.mask2, mask)) return &r;
  for (const re_key_binding& r : table)
    if (!r.key2 && r.key1 == key && match(r.mask1, mask)) return &r;
  return nullptr;
}

// Virtual-key numbers of letter keys equal the ASCII capitals and those of digit keys the ASCII
// digits.
bool isLetter(int key) { return key >= 'A' && key <= 'Z'; }
bool isDigit(int key) { return key >= '0' && key <= '9'; }

}  // namespace

// The arrays have static storage, so the returned spans stay valid for the whole run.
std::span<const re_key_binding> re_default_bindings() { return kDefault; }
std::span<const re_key_binding> re_fno_bindings() { return kFno; }
std::span<const re_key_binding> re_combo_bindings() { return kCombo; }
std::span<const re_key_binding> re_bigtext_bindings() { return kBigText; }

const re_key_binding* re_find_binding(const re_binding_tables& tables, unsigned lastMask, int lastKey, unsigned mask,
                                      int key, re_mask_match match) {
  // kDefault is always searched, and always last. A row in an earlier table shadows the same press
  // in later ones, even when its action is "" or "re_internal".
  const std::pair<bool, std::span<const re_key_binding>> order[] = {
      {tables.big_text, kBigText}, {tables.combo, kCombo}, {tables.fno, kFno}, {true, kDefault}};
  for (const auto& [present, table] : order)
    if (present)
      if (const re_key_binding* r = findIn(table, lastMask, lastKey, mask, key, match)) return r;
  return nullptr;
}

// For example, "re_select_chars(1); re_toggle_bold(0)" gives two actions with arguments 1 and 0.
std::vector<re_action> re_parse_actions(std::string_view actions) {
  std::vector<re_action> out;
  while (!actions.empty()) {
    size_t semi = actions.find(';');
    std::string_view one = xb::trimSpaces(actions.substr(0, semi));
    actions = semi == std::string_view::npos ? std::string_view() : actions.substr(semi + 1);
    // Empty pieces from ";;", a trailing ";" or a blank string are dropped.
    if (one.empty()) continue;
    re_action a;
    size_t open = one.find('(');
    // The name is the trimmed text before "(", or the whole piece when there is no "(".
    a.name = std::string(xb::trimSpaces(one.substr(0, open)));
    if (open != std::string_view::npos) {
      size_t close = one.find(')', open);
      // The argument text runs to ")", or to the piece's end when ")" is missing. Anything after
      // ")" is ignored, so "f(3)z" gives 3.
      std::string arg(xb::trimSpaces(one.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1)));
      char* end = nullptr;
      long v = arg.empty() ? 0 : std::strtol(arg.c_str(), &end, 10);
      // "f()", "f(2x)" and "f(3" all set bad_argument and leave argument empty.
      if (arg.empty() || *end != '\0' || close == std::string_view::npos)
        a.bad_argument = true;
      else
        a.argument = v;
    }
    out.push_back(std::move(a));
  }
  return out;
}

// Exact, case-sensitive comparison, so pass re_action::name and not the text with its argument.
bool re_action_known(std::string_view name) {
  return std::any_of(std::begin(kActions), std::end(kActions), [&](const char* a) { return name == a; });
}

re_key_route re_unbound_key_route(unsigned mask, int key) {
  // Function keys and Escape go to the parent whatever modifiers are held.
  if ((key >= RE_VK_F1 && key <= RE_VK_F24) || key == RE_VK_ESCAPE) return re_key_route::parent;
  // Only a mask of exactly Ctrl takes this branch; Ctrl+Shift falls through.
  if (mask == kReModCtrl) {
    if (key == RE_VK_UP || key == RE_VK_DOWN) return re_key_route::parent;
    // Ctrl with A, Z, X, C or V stays with the control first, as does any other Ctrl key not
    // listed below.
    const bool editingLetter = key == 'A' || key == 'Z' || key == 'X' || key == 'C' || key == 'V';
    if ((isLetter(key) && !editingLetter) || isDigit(key) || key == RE_VK_OEM_4 || key == RE_VK_OEM_5)
      return re_key_route::parent;
    return re_key_route::control_then_parent;
  }
  // Clearing bits 8 and 16 makes masks 1, 9, 17 and 25 all count as Shift only.
  const bool shiftOnly = (mask & ~(8u | 16u)) == kReModShift;  // either Shift key
  // Tab with Alt or any other non-Shift modifier goes to the parent; plain and Shift+Tab reach the
  // control.
  if (key == RE_VK_TAB && mask != kReModNone && !shiftOnly) return re_key_route::parent;
  // Their characters arrive as typed characters of their own.
  if (isLetter(key) || isDigit(key) || key == RE_VK_OEM_4 || key == RE_VK_OEM_5) return re_key_route::parent;
  // For example, Shift+Home or an unmodified arrow key.
  return re_key_route::control_then_parent;
}

bool re_is_menu_access_key(unsigned mask, int key) {
  // The mask must be exactly Alt, so Alt+Shift+F does not count.
  static constexpr std::string_view kMenuLetters = "FVRISOACWH";
  return mask == kReModAlt && key >= 'A' && key <= 'Z' && kMenuLetters.find(char(key)) != std::string_view::npos;
}

}  // namespace lexmere::text
