// Keyboard remapping: the table of user layouts and the selection in force.
//
// The table holds 6 layouts x 4 shift states x 94 keys (the US characters
// 33 "!" to 126 "~"). Each entry is a replacement text (lxm_text) or none:
//
//   entry index = layout * 376 + state * 94 + (character - 33)
//
// Shift states and their tags: 0 "LS", 1 "RS", 2 "AL", 3 "CT". The tag "CJK"
// names the CJK input modes (1-7). The current layout and state are shown as
// a label ("RS 2") in every frame's status bar; whoever shows it installs an
// indicator hook.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lexmere::shell {

constexpr int kKbdLayouts = 6;
constexpr int kKbdStates = 4;
constexpr int kKbdKeys = 94;
constexpr int kKbdFirstChar = 33;
constexpr int kKbdEntries = kKbdLayouts * kKbdStates * kKbdKeys;

enum KbdState : int { KBD_LS = 0, KBD_RS = 1, KBD_AL = 2, KBD_CT = 3 };
// The layout count before any file was read.
constexpr unsigned kKbdInitialLayoutCount = 9;
// The CJK mode at start.
constexpr int kKbdInitialCjkMode = 1;

// The entries that hold a text, by entry index: a layout file fills few of
// them, and an empty table costs nothing to make at start-up.
struct kbd_layout_table {
  std::unordered_map<int, std::string> entries;
};

constexpr int kbd_entry_index(int layout, int state, int character) {
  return layout * kKbdStates * kKbdKeys + state * kKbdKeys + (character - kKbdFirstChar);
}

// kbd_table_alloc: the empty table (start-up); kbd_table_free: every entry
// and the table (shutdown). Look-ups in a freed table find nothing.
void kbd_table_alloc();
void kbd_table_free();
bool kbd_table_allocated();
// The entry, or nullptr when it holds no text (or the table is not there).
// character is 33-126.
const std::string* kbd_entry(int layout, int state, int character);
// Replaces an entry (nothing: the entry holds no text).
void kbd_set_entry(int layout, int state, int character, std::optional<std::string> text);

// Whether the table holds a text for any key of the layout (in any state).
bool kbd_layout_exists(int layout);

// The layout count: what the layout reader returned.
unsigned kbd_layout_count();
void kbd_set_layout_count(unsigned n);

// The selection in force.
int kbd_current_layout();
int kbd_current_state();
// Sets layout and state (layout 0-5, state 0-3) without telling anyone.
void kbd_set_selection(int layout, int state);

// "%s %u" with the state's tag and the layout number; empty when the layout
// number exceeds the layout count.
std::string kbd_layout_label(int state, int layout);
// "CJK %u" with the CJK mode (cjk set), or the current layout's label.
std::string kbd_current_label(bool cjk);

// A label as the input band's mode list shows it: "CJK n" selects CJK mode
// n when a font serves it; "RS 3" selects state RS (LS when the tag is
// none of the four) and layout 3. A label too short for its digit, or
// without one, changes nothing. The indicators are updated.
void kbd_select_layout(std::string_view label);

// The key that types a text: the first entry equal to it (layouts, then
// states, then keys) as its label, a blank and the key's US character;
// nothing when no entry holds it.
std::optional<std::string> kbd_find_key_for_text(std::string_view text);

int kbd_cjk_mode();
// False (and nothing changes) when no font serves the mode.
bool kbd_set_cjk_mode(int mode);
// Whether a font serves a CJK mode: answered by the font registry, which
// installs the check; without one no mode is served.
void kbd_set_cjk_font_check(std::function<bool(int mode)> check);

// Key releases seen (the working-time summary counts them).
uint64_t kbd_release_count();
void kbd_count_release();

// The indicator update: every frame shows the current label; frames whose
// CJK input is on switch their input band's mode list. Each hook receives
// the current layout label.
void kbd_set_indicator_hook(std::function<void(const std::string& label)> hook);
void kbd_set_input_band_hook(std::function<void(const std::string& label)> hook);
void kbd_update_indicators();

// Back to the start: no table, layout count 9, LS 0, CJK mode 1, no
// releases counted (tests).
void kbd_reset();

}  // namespace lexmere::shell
