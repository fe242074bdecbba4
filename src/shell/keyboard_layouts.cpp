/*
 * Keeps the process-wide keyboard state in one static built on first use: the entry table, layout
 * count, packed selection, CJK mode, release count and three hooks. Until kbd_table_alloc runs,
 * and after kbd_table_free or kbd_reset, every lookup answers nothing and kbd_set_entry does
 * nothing. A selection change reaches the screen only through kbd_update_indicators, which hands
 * the layout label to whichever of the indicator and input-band hooks are installed.
 */
#include "shell/keyboard_layouts.h"

#include <memory>

namespace lexmere::shell {

namespace {

constexpr const char* kStateTags[kKbdStates] = {"LS", "RS", "AL", "CT"};

struct KeyboardState {
  std::unique_ptr<kbd_layout_table> table;
  unsigned layoutCount = kKbdInitialLayoutCount;
  // Layout in the high four bits, state in the low ones.
  uint8_t selection = 0;
  int cjkMode = kKbdInitialCjkMode;
  uint64_t releases = 0;
  std::function<bool(int)> cjkFontCheck;
  std::function<void(const std::string&)> indicator;
  std::function<void(const std::string&)> inputBand;
};

KeyboardState& kb() {
  static KeyboardState s;
  return s;
}

bool validCharacter(int c) { return c >= kKbdFirstChar && c < kKbdFirstChar + kKbdKeys; }
bool validPlace(int layout, int state, int c) {
  return layout >= 0 && layout < kKbdLayouts && state >= 0 && state < kKbdStates && validCharacter(c);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void kbd_table_alloc() { kb().table = std::make_unique<kbd_layout_table>(); }
void kbd_table_free() { kb().table.reset(); }
bool kbd_table_allocated() { return kb().table != nullptr; }

const std::string* kbd_entry(int layout, int state, int character) {
  if (!kb().table || !validPlace(layout, state, character)) return nullptr;
  const auto& entries = kb().table->entries;
  auto e = entries.find(kbd_entry_index(layout, state, character));
  // A place without an entry gives nothing, while an entry holding "" is found.
  return e != entries.end() ? &e->second : nullptr;
}

void kbd_set_entry(int layout, int state, int character, std::optional<std::string> text) {
  if (!kb().table || !validPlace(layout, state, character)) return;
  const int index = kbd_entry_index(layout, state, character);
  // Passing nothing erases the entry, so "no text" and "" stay distinct: a key press passes the
  // key on for the first and swallows it for the second.
  if (text)
    kb().table->entries[index] = std::move(*text);
  else
    kb().table->entries.erase(index);
}

// Any entry in any state, even "", makes the layout exist; the check takes up to 4 x 94 lookups.
bool kbd_layout_exists(int layout) {
  for (int state = 0; state < kKbdStates; ++state)
    for (int c = kKbdFirstChar; c < kKbdFirstChar + kKbdKeys; ++c)
      if (kbd_entry(layout, state, c)) return true;
  return false;
}

unsigned kbd_layout_count() { return kb().layoutCount; }
void kbd_set_layout_count(unsigned n) { kb().layoutCount = n; }

int kbd_current_layout() { return kb().selection >> 4; }
int kbd_current_state() { return kb().selection & 0x0F; }

void kbd_set_selection(int layout, int state) {
  if (layout < 0 || layout >= kKbdLayouts || state < 0 || state >= kKbdStates) return;
  kb().selection = uint8_t(layout << 4 | state);
}

std::string kbd_layout_label(int state, int layout) {
  if (state < 0 || state >= kKbdStates || layout < 0) return {};
  // Layouts 0 through layoutCount get a label: with a count of 2, layout 2 in state RS gives "RS
  // 2", and layout 3 gives "".
  if (unsigned(layout) > kb().layoutCount) return {};
  return std::string(kStateTags[state]) + " " + std::to_string(layout);
}

std::string kbd_current_label(bool cjk) {
  // The CJK label shows the mode whatever layout and state are selected.
  if (cjk) return "CJK " + std::to_string(kb().cjkMode);
  return kbd_layout_label(kbd_current_state(), kbd_current_layout());
}

void kbd_select_layout(std::string_view label) {
  if (label.starts_with("CJK")) {
    // "CJK n": the digit is the fifth character.
    if (label.size() > 4 && isDigit(label[4])) kbd_set_cjk_mode(label[4] - '0');
    kbd_update_indicators();
    return;
  }
  // "RS n": the tag is the first two characters, the digit the fourth.
  if (label.size() < 4 || !isDigit(label[3]) || label[3] - '0' >= kKbdLayouts) return;
  int state = KBD_LS;
  for (int s = 0; s < kKbdStates; ++s)
    if (label.substr(0, 2) == kStateTags[s]) state = s;
  kbd_set_selection(label[3] - '0', state);
  kbd_update_indicators();
}

std::optional<std::string> kbd_find_key_for_text(std::string_view text) {
  if (!kb().table) return std::nullopt;
  for (int layout = 0; layout < kKbdLayouts; ++layout)
    for (int state = 0; state < kKbdStates; ++state)
      for (int c = kKbdFirstChar; c < kKbdFirstChar + kKbdKeys; ++c) {
        const std::string* e = kbd_entry(layout, state, c);
        // Places are searched by layout, then state, then character, so the first match wins; the
        // answer is its label, a blank and the key's US character.
        if (e && *e == text) return kbd_layout_label(state, layout) + " " + char(c);
      }
  return std::nullopt;
}

int kbd_cjk_mode() { return kb().cjkMode; }

bool kbd_set_cjk_mode(int mode) {
  // With no font check installed, every mode is refused.
  if (!kb().cjkFontCheck || !kb().cjkFontCheck(mode)) return false;
  kb().cjkMode = mode;
  return true;
}

void kbd_set_cjk_font_check(std::function<bool(int)> check) { kb().cjkFontCheck = std::move(check); }

uint64_t kbd_release_count() { return kb().releases; }
void kbd_count_release() { ++kb().releases; }

void kbd_set_indicator_hook(std::function<void(const std::string&)> hook) { kb().indicator = std::move(hook); }
void kbd_set_input_band_hook(std::function<void(const std::string&)> hook) { kb().inputBand = std::move(hook); }

void kbd_update_indicators() {
  const std::string label = kbd_current_label(false);
  if (kb().indicator) kb().indicator(label);
  if (kb().inputBand) kb().inputBand(label);
}

// Hooks and the font check survive a reset; only the table, count, selection, mode and release
// counter return to their start values.
void kbd_reset() {
  KeyboardState& s = kb();
  s.table.reset();
  s.layoutCount = kKbdInitialLayoutCount;
  s.selection = 0;
  s.cjkMode = kKbdInitialCjkMode;
  s.releases = 0;
}

}  // namespace lexmere::shell
