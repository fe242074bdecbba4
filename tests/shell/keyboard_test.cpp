// Keyboard remapping without windows: the key state machine over recorded
// events, the layout file against an independent DBF reader, the built-in
// layout, labels and look-ups.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "../runtime/core/lxrun_process.h"
#include "runtime/core/error.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/rdd.h"
#include "runtime/rtl/rtl.h"
#include "shell/keyboard_builtin.h"
#include "shell/keyboard_file.h"
#include "shell/keyboard_keys.h"
#include "shell/keyboard_layouts.h"
#include "shell/log.h"
#include "text/text_functions.h"

namespace lexmere::shell {
namespace {

using Kind = KbdKeyEvent::Kind;
using Action = KbdKeyOutcome::Action;

// X key symbols of the keys the cases press.
constexpr uint32_t kShiftL = 0xFFE1, kShiftR = 0xFFE2, kCtrlL = 0xFFE3, kAltL = 0xFFE9;
// evdev codes.
constexpr uint16_t kKeyA = 30, kKeyC = 46, kKey2 = 3, kKey7 = 8, kKeyTab = 15, kKeySpace = 57, kKeyKp1 = 79,
                   kKeySlash = 53;

// Builds a Press event. The brace order of KbdKeyEvent is kind, code, symbol, modifiers, so the
// arguments are reordered here. A key that needs no symbol leaves sym at 0.
KbdKeyEvent press(uint16_t code, uint8_t mods = 0, uint32_t sym = 0) { return {Kind::Press, code, sym, mods}; }
KbdKeyEvent release(uint16_t code, uint8_t mods = 0, uint32_t sym = 0) { return {Kind::Release, code, sym, mods}; }
// A focus loss carries no key code, symbol or modifiers.
KbdKeyEvent focusOut() { return {Kind::FocusOut, 0, 0, 0}; }

// Each test starts from a reset keyboard with a freshly allocated table and its own temporary
// folder. Every label the indicator hook reports is collected in `shown`.
class Keyboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The function-local static runs the registrations at most once per process, however often the
    // suite set-up is entered.
    static const bool once = [] {
      xb::registerEvalFunctions();
      xb::registerRtl();
      xb::registerRdd();
      text::register_string_functions();
      register_keyboard_functions();
      return true;
    }();
    (void)once;
  }
  // The hook captures `this`, so TearDown must clear it before the fixture goes away, or a later
  // key event would write into a destroyed vector.
  void SetUp() override {
    kbd_reset();
    kbd_forget_last_key();
    kbd_table_alloc();
    kbd_set_indicator_hook([this](const std::string& label) { shown.push_back(label); });
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array. If it
    // returns null, the ASSERT ends SetUp and the test.
    char tmpl[] = "/tmp/lexmere-kbd-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  // Clears both hooks and resets the keyboard so that nothing a test installed outlives it, then
  // deletes the temporary folder.
  void TearDown() override {
    kbd_set_indicator_hook(nullptr);
    kbd_set_cjk_font_check(nullptr);
    kbd_reset();
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  // Layout 0 from the built-in layout; the layout count stays as it was.
  static void loadBuiltinKeepingCount() {
    // Reading a file that does not exist returns no value, and layout 0 of the array is still
    // filled from the built-in layout (the not-a-table case below shows the same). Only
    // kbd_set_entry is used here, never kbd_read_layouts, so the layout count is left as it was.
    xb::Item layouts = kbd_empty_layouts();
    EXPECT_FALSE(cfg_read_kbd("/nonexistent/keyboard.str", layouts).has_value());
    // Element k of state s belongs to character kKbdFirstChar + k. The loop copies every state and
    // key of layout 0 into the table.
    for (int s = 0; s < kKbdStates; ++s)
      for (int k = 0; k < kKbdKeys; ++k)
        kbd_set_entry(0, s, kKbdFirstChar + k, layouts.elements()[0].elements()[size_t(s)].elements()[size_t(k)].asString());
  }
  // Evaluates an expression through the macro compiler, as a script would.
  static xb::Item eval(const std::string& e) { return xb::macro::eval(e); }

  // A layout table of character fields F1..Fn (20 bytes) with these rows.
  void makeTable(const std::string& path, int fields, const std::vector<std::vector<std::string>>& rows,
                 const std::string& extraField = "") {
    // For fields = 2 the structure becomes "{'F1','C',20,0},{'F2','C',20,0}". extraField is
    // appended as written.
    std::string structure;
    for (int f = 1; f <= fields; ++f) structure += (f > 1 ? "," : "") + std::string("{'F") + std::to_string(f) + "','C',20,0}";
    if (!extraField.empty()) structure += "," + extraField;
    // Creates the table, then opens it in a new work area under alias MAKEKBD, not shared.
    eval("DBCREATE('" + path + "', {" + structure + "}, 'DBF')");
    eval("DBUSEAREA(.T., 'DBF', '" + path + "', 'MAKEKBD', .F.)");
    for (const auto& row : rows) {
      eval("DBAPPEND()");
      for (size_t i = 0; i < row.size(); ++i) {
        // FIELDPUT is called with items rather than through eval, so row values holding quotes or
        // arbitrary bytes need no escaping. Field numbers are 1-based, so cell i goes to field i +
        // 1.
        xb::Item v = xb::str(row[i]);
        xb::Item args[] = {xb::num(int64_t(i + 1)), v};
        xb::callByName("FIELDPUT", args);
      }
    }
    // Closes the work area, so the file is no longer open here when the code under test reads it.
    eval("DBCLOSEAREA()");
  }

  // The labels given to the indicator hook, in the order they were shown.
  std::vector<std::string> shown;
  std::string dir;
};

// ---------------------------------------------------------------- key events

struct Step {
  // The event fed to kbd_process_key in this step.
  KbdKeyEvent event;
  // The action kbd_process_key must return.
  Action action;
  std::string typed;  // for Type
  std::string label;  // the current label afterwards
};

// A named run of steps. Each run starts from layout 0, state LS, with no key remembered from
// earlier runs.
struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// Every sequence is checked for the action, the typed text, the label afterwards, and whether the
// selection changed.
TEST_F(Keyboard, StateMachineOverRecordedEvents) {
  loadBuiltinKeepingCount();
  // An empty entry makes this key swallowed, as the last step of the keypad sequence expects.
  kbd_set_entry(0, KBD_LS, '7', "");  // types nothing
  // Layout 2 holds only this key. Alt+2 can therefore select it, while 'a' passes there because
  // its entry is unfilled.
  kbd_set_entry(2, KBD_RS, 'q', "x");  // layout 2 holds one key
  const Sequence sequences[] = {
      {"right Shift tapped alone",
       {{press(54, 0, kShiftR), Action::Pass, "", "LS 0"}, {release(54, KBD_MOD_SHIFT, kShiftR), Action::Swallow, "", "RS 0"}}},
      {"Shift+A is no tap",
       {{press(42, 0, kShiftL), Action::Pass, "", "LS 0"},
        {press(kKeyA, KBD_MOD_SHIFT), Action::Type, "A", "LS 0"},
        {release(kKeyA, KBD_MOD_SHIFT), Action::Pass, "", "LS 0"},
        {release(42, KBD_MOD_SHIFT, kShiftL), Action::Pass, "", "LS 0"}}},
      {"Alt+2 selects layout 2, keeps the state and is no tap",
       {{press(56, 0, kAltL), Action::Pass, "", "LS 0"},
        {press(kKey2, KBD_MOD_ALT), Action::Swallow, "", "LS 2"},
        {release(kKey2, KBD_MOD_ALT), Action::Pass, "", "LS 2"},
        {release(56, KBD_MOD_ALT, kAltL), Action::Pass, "", "LS 2"}}},
      {"focus lost between Alt press and release keeps the state",
       {{press(56, 0, kAltL), Action::Pass, "", "LS 0"},
        {focusOut(), Action::Pass, "", "LS 0"},
        {release(56, KBD_MOD_ALT, kAltL), Action::Pass, "", "LS 0"}}},
      {"Alt tapped alone selects AL; Alt+Tab and Alt+7 pass",
       {{press(56, 0, kAltL), Action::Pass, "", "LS 0"},
        {release(56, KBD_MOD_ALT, kAltL), Action::Swallow, "", "AL 0"},
        {press(kKeyA, 0), Action::Type, "\xB2", "AL 0"},
        {press(kKeyTab, KBD_MOD_ALT), Action::Pass, "", "AL 0"},
        {press(kKey7, KBD_MOD_ALT), Action::Pass, "", "AL 0"}}},
      {"keypad slash and Ctrl+C pass; Ctrl tapped alone selects CT",
       {{press(98, KBD_MOD_NUM_LOCK), Action::Pass, "", "LS 0"},
        {press(29, 0, kCtrlL), Action::Pass, "", "LS 0"},
        {press(kKeyC, KBD_MOD_CTRL), Action::Pass, "", "LS 0"},
        {release(29, KBD_MOD_CTRL, kCtrlL), Action::Pass, "", "LS 0"},
        {press(29, 0, kCtrlL), Action::Pass, "", "LS 0"},
        {release(29, KBD_MOD_CTRL, kCtrlL), Action::Swallow, "", "CT 0"},
        {press(kKeyA, KBD_MOD_SHIFT), Action::Type, "a", "CT 0"}}},
      {"Caps Lock takes the capital's entry; right Shift state types Cyrillic",
       {{press(kKeyA, KBD_MOD_CAPS_LOCK), Action::Type, "A", "LS 0"},
        {press(kKeyA, KBD_MOD_CAPS_LOCK | KBD_MOD_SHIFT), Action::Type, "a", "LS 0"},
        {press(54, 0, kShiftR), Action::Pass, "", "LS 0"},
        {release(54, KBD_MOD_SHIFT, kShiftR), Action::Swallow, "", "RS 0"},
        {press(kKeyA, KBD_MOD_SHIFT), Action::Type, "\x94", "RS 0"},
        {press(kKeyA, 0), Action::Type, "\xE4", "RS 0"},
        {press(kKeySlash, KBD_MOD_SHIFT), Action::Type, ",", "RS 0"}}},
      {"tapping the Shift of the state in force changes nothing",
       {{press(42, 0, kShiftL), Action::Pass, "", "LS 0"}, {release(42, KBD_MOD_SHIFT, kShiftL), Action::Pass, "", "LS 0"}}},
      {"keypad digits under Num Lock only; blank and empty entries",
       {{press(kKeyKp1, KBD_MOD_NUM_LOCK), Action::Type, "1", "LS 0"},
        {press(kKeyKp1, 0), Action::Pass, "", "LS 0"},
        {press(kKeyKp1, KBD_MOD_NUM_LOCK | KBD_MOD_SHIFT), Action::Pass, "", "LS 0"},
        {press(kKeySpace, 0), Action::Pass, "", "LS 0"},
        {press(kKey7, 0), Action::Swallow, "", "LS 0"}}},
      {"Alt with the digit of a layout the table does not hold is ignored",
       {{press(2, KBD_MOD_ALT), Action::Swallow, "", "LS 0"}, {press(kKeyA, 0), Action::Type, "a", "LS 0"}}},
      {"a layout the table holds in part passes the keys it does not fill",
       {{press(kKey2, KBD_MOD_ALT), Action::Swallow, "", "LS 2"}, {press(kKeyA, 0), Action::Pass, "", "LS 2"}}},
      {"AltGr is Ctrl+Alt and passes", {{press(kKeyA, KBD_MOD_CTRL | KBD_MOD_ALT), Action::Pass, "", "LS 0"}}},
  };
  // Resets the selection and forgets the last key. Without this, a tap or state left by one
  // sequence would change the outcome of the next.
  for (const Sequence& seq : sequences) {
    kbd_set_selection(0, KBD_LS);
    kbd_forget_last_key();
    // selectionChanged must be true exactly when the label differs from the one before the step.
    // That is why the previous label is carried along.
    std::string before = "LS 0";
    for (size_t i = 0; i < seq.steps.size(); ++i) {
      const Step& s = seq.steps[i];
      KbdKeyOutcome o = kbd_process_key(s.event);
      // The trace is declared after the call but before the checks, so every failure below names
      // the sequence and the step.
      SCOPED_TRACE(std::string(seq.name) + ", step " + std::to_string(i + 1));
      EXPECT_EQ(o.action, s.action);
      // Text is checked only for Type. A null text stops the whole test through ASSERT, not just
      // this sequence.
      if (s.action == Action::Type) {
        ASSERT_NE(o.text, nullptr);
        EXPECT_EQ(*o.text, s.typed);
      }
      EXPECT_EQ(kbd_current_label(false), s.label);
      EXPECT_EQ(o.selectionChanged, s.label != before);
      before = s.label;
    }
  }
}

// The indicator is called only on a change of selection. A tap of right Shift gives RS 0, and
// Alt+4 then gives RS 4. The A press and release, and the unmatched release, add nothing, so
// `shown` holds exactly two labels. Every release event is counted, including the last one, which
// has no matching press.
TEST_F(Keyboard, IndicatorsFollowEveryChangeAndReleasesAreCounted) {
  loadBuiltinKeepingCount();
  // Layout 4 must hold a key, or Alt+4 would be ignored like a layout the table lacks.
  kbd_set_entry(4, KBD_LS, 'q', "x");
  kbd_process_key(press(54, 0, kShiftR));
  kbd_process_key(release(54, KBD_MOD_SHIFT, kShiftR));
  kbd_process_key(press(kKeyA, 0));
  kbd_process_key(release(kKeyA, 0));
  kbd_process_key(press(kKey2 + 2, KBD_MOD_ALT));  // Alt+4
  kbd_process_key(release(54, KBD_MOD_SHIFT, kShiftR));
  EXPECT_EQ(shown, (std::vector<std::string>{"RS 0", "RS 4"}));
  EXPECT_EQ(kbd_release_count(), 3u);
}

// Characters come from the code and modifiers alone. Caps Lock raises letters but not digits (code
// 2 stays '1'). Code 83 gives '.' only under Num Lock and 0 otherwise. Codes that type nothing, or
// lie beyond the table, give 0.
TEST_F(Keyboard, UsCharactersComeFromTheKeyCodeAlone) {
  struct Case {
    uint16_t code;
    uint8_t mods;
    char c;
  } cases[] = {
      {16, 0, 'q'},   {16, KBD_MOD_SHIFT, 'Q'}, {16, KBD_MOD_CAPS_LOCK, 'Q'}, {2, KBD_MOD_CAPS_LOCK, '1'},
      {2, KBD_MOD_SHIFT, '!'}, {41, KBD_MOD_SHIFT, '~'}, {43, 0, '\\'}, {40, KBD_MOD_SHIFT, '"'},
      {55, 0, '*'},   {74, KBD_MOD_SHIFT, '-'}, {78, 0, '+'},  {83, KBD_MOD_NUM_LOCK, '.'}, {83, 0, 0},
      {1, 0, 0},      {59, 0, 0},               {200, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(kbd_us_character(c.code, c.mods), c.c) << "code " << c.code;
}

// ---------------------------------------------------------------- the layout file

std::string hex(const std::string& s) {
  // Each byte becomes two upper-case hex digits, high half first, so the bytes 0x01 0x41 give
  // "0141". Reading through unsigned char keeps bytes from 0x80 up from indexing with a negative
  // value.
  static const char* d = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) r += std::string{d[c >> 4], d[c & 15]};
  return r;
}

// dbfread serves as an independent reader of the same file. The test is skipped when python3 or
// that module is missing, rather than failing.
TEST_F(Keyboard, LayoutFileReadAsAnIndependentReaderReadsIt) {
  if (access("/usr/bin/python3", X_OK) != 0 || std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-dbfread is not installed";
  // Record 1: eight fields filled, the ninth empty, the tenth filled again.
  std::vector<std::vector<std::string>> rows;
  // There are 94 records, one per character from 33 to 126. Each cell has blanks around its text,
  // so that trimming is exercised.
  for (int k = 1; k <= 94; ++k) {
    std::vector<std::string> row;
    for (int f = 1; f <= 10; ++f) row.push_back("  k" + std::to_string(k) + "f" + std::to_string(f) + " ");
    rows.push_back(row);
  }
  // The count of used fields stops at the first blank field of record 1, so only fields 1–8 count
  // and the tenth is ignored.
  rows[0][8] = "";
  // Record 5 is character 37 ('%'), and field 3 is layout 0, state 2. This is the AL entry checked
  // further below.
  rows[4][2] = "\x01\x80\x81\x82\x83";  // a font run: CVTRAN gives one selector per character
  // Record 10 is character 42, and field 6 is layout 1, state 1. This is the RS entry expected to
  // be "".
  rows[9][5] = "   ";                    // an empty value: the key types nothing
  const std::string path = dir + "/keyboard.str";
  makeTable(path, 10, rows);

  const std::string script = dir + "/expected.py";
  // The script prints the used-field count, then one line per entry: layout f // 4, state f % 4,
  // character k + 33, and the trimmed value in hex. Strict latin-1 decoding maps each byte to one
  // character, so the hex gives back the exact bytes.
  std::ofstream(script) << R"(import sys
from dbfread import DBF
t = DBF(sys.argv[1], encoding='latin-1', char_decode_errors='strict')
names = t.field_names
recs = [[r[n] for n in names] for r in t]
used = 0
for v in recs[0][:24]:
    if (v or '').strip() == '': break
    used += 1
print(used)
for k, r in enumerate(recs[:94]):
    for f in range(used):
        v = (r[f] or '').strip()
        print(f // 4, f % 4, k + 33, v.encode('latin-1').hex().upper())
)";
  std::string out;
  // The script's whole output is read to EOF. A non-zero pclose status means the script failed,
  // and the test stops.
  FILE* p = popen(("/usr/bin/python3 '" + script + "' '" + path + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ASSERT_EQ(pclose(p), 0);

  std::istringstream in(out);
  int expectedUsed = 0;
  in >> expectedUsed;
  std::map<std::tuple<int, int, int>, std::string> expected;
  int l, s, c;
  std::string h;
  // After the three numbers, getline takes the rest of the line with its leading blank. A blank
  // value leaves only blanks, and the next line turns them into an empty string.
  while (in >> l >> s >> c) {
    std::getline(in, h);
    h = h.substr(h.find_first_not_of(' ') == std::string::npos ? h.size() : h.find_first_not_of(' '));
    std::string raw;
    // Turns each pair of hex digits back into a byte.
    for (size_t i = 0; i + 1 < h.size(); i += 2) raw += char(std::stoi(h.substr(i, 2), nullptr, 16));
    xb::Item arg[] = {xb::str(raw)};
    // The expected value is the CVTRAN of the trimmed text, so the reader under test must apply
    // the same conversion to every field.
    expected[{l, s, c}] = xb::callByName("CVTRAN", arg).asString();
  }
  ASSERT_EQ(expectedUsed, 8);
  ASSERT_EQ(expected.size(), 8u * 94u);

  // The count must equal the fields used (8), not the number of layouts those fields fill.
  kbd_read_layouts(path);
  EXPECT_EQ(kbd_layout_count(), 8u);
  // Every cell of the table is checked. Cells the script did not print must be null, which keeps
  // an absent entry apart from an empty one.
  for (int layout = 0; layout < kKbdLayouts; ++layout)
    for (int state = 0; state < kKbdStates; ++state)
      for (int ch = 33; ch <= 126; ++ch) {
        auto it = expected.find({layout, state, ch});
        const std::string* e = kbd_entry(layout, state, ch);
        if (it == expected.end()) {
          EXPECT_EQ(e, nullptr) << layout << "/" << state << "/" << ch;
        } else {
          ASSERT_NE(e, nullptr) << layout << "/" << state << "/" << ch;
          // Compared in hex, so a mismatch shows the bytes.
          EXPECT_EQ(hex(*e), hex(it->second)) << layout << "/" << state << "/" << ch;
        }
      }
  EXPECT_EQ(hex(*kbd_entry(0, KBD_AL, '%')), "018081018283");
  EXPECT_EQ(*kbd_entry(1, KBD_RS, 42), "");
  // Labels follow the count of fields used, not of layouts.
  EXPECT_EQ(kbd_layout_label(KBD_RS, 5), "RS 5");
  // With 8 fields used, label numbers up to 8 exist and 9 gives an empty label.
  EXPECT_EQ(kbd_layout_label(KBD_CT, 8), "CT 8");
  EXPECT_EQ(kbd_layout_label(KBD_LS, 9), "");
}

// A table with only 3 fields makes the count 3.
TEST_F(Keyboard, ShortTablesOddFieldsAndMissingFiles) {
  // Three records; field 2 numeric; field 26 beyond the 24 that count.
  std::vector<std::vector<std::string>> rows = {{"a", "", "c"}, {"x", "", "z"}, {"1", "", "3"}};
  const std::string path = dir + "/short.str";
  // Field 2 is numeric, so its column (state RS of layout 0) gives no entries.
  std::string structure = "{'F1','C',5,0},{'N2','N',5,0},{'F3','C',5,0}";
  eval("DBCREATE('" + path + "', {" + structure + "}, 'DBF')");
  eval("DBUSEAREA(.T., 'DBF', '" + path + "', 'MAKEKBD', .F.)");
  for (const auto& r : rows) {
    eval("DBAPPEND()");
    // Values are quoted directly into the expression. This works because none of them contains a
    // quote.
    eval("FIELDPUT(1, '" + r[0] + "')");
    eval("FIELDPUT(2, 7)");
    eval("FIELDPUT(3, '" + r[2] + "')");
  }
  eval("DBCLOSEAREA()");
  kbd_read_layouts(path);
  EXPECT_EQ(kbd_layout_count(), 3u);
  // Record 2 is character 34, and field 1 is state LS.
  EXPECT_EQ(*kbd_entry(0, KBD_LS, '"'), "x");
  EXPECT_EQ(kbd_entry(0, KBD_RS, '"'), nullptr);  // not text
  // Record 3 is character 35, and field 3 is state AL.
  EXPECT_EQ(*kbd_entry(0, KBD_AL, '#'), "3");
  EXPECT_EQ(kbd_entry(0, KBD_LS, '$'), nullptr);  // no fourth record

  // A missing file: the built-in layout and NIL (count 0).
  kbd_read_layouts(dir + "/missing.str");
  // A missing file gives count 0, yet layout 0 still comes from the built-in layout. Layout 1
  // stays empty and has no label.
  EXPECT_EQ(kbd_layout_count(), 0u);
  EXPECT_EQ(*kbd_entry(0, KBD_RS, 'A'), "\x94");
  EXPECT_EQ(kbd_entry(1, KBD_LS, 'A'), nullptr);
  EXPECT_EQ(kbd_layout_label(KBD_LS, 0), "LS 0");
  EXPECT_EQ(kbd_layout_label(KBD_LS, 1), "");

  // Not a table: a warning and the built-in layout.
  const std::string bad = dir + "/bad.str";
  // A file that is not a table: reading it returns no value, and layout 0 is still filled from the
  // built-in layout.
  std::ofstream(bad) << "this is no table";
  xb::Item layouts = kbd_empty_layouts();
  EXPECT_FALSE(cfg_read_kbd(bad, layouts).has_value());
  // Index [0][1][32] is layout 0, state RS, character 33 + 32 = 'A', the same entry the
  // missing-file case reads.
  EXPECT_EQ(layouts.elements()[0].elements()[1].elements()[32].asString(), "\x94");

  // "NIL" fills nothing.
  layouts = kbd_empty_layouts();
  // The name "NIL" fills nothing, so even the first element of layout 0 stays NIL.
  EXPECT_FALSE(cfg_read_kbd("NIL", layouts).has_value());
  EXPECT_TRUE(layouts.elements()[0].elements()[0].elements()[0].isNil());
}

TEST_F(Keyboard, BuiltInLayout) {
  // The built-in layout has 4 bytes per character from 33 on, in the order LS, RS, AL, CT. So
  // row('A') starts at (65 − 33) * 4 = 128.
  auto row = [](char c) { return kKbdBuiltinLayout + (c - 33) * 4; };
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row('A')), 4), "A\x94\xB0" "a");
  for (int c = 33; c <= 126; ++c) {
    const unsigned char* r = row(char(c));
    EXPECT_EQ(r[0], c) << "LS is the character itself";
    EXPECT_EQ(r[3], c >= 'A' && c <= 'Z' ? c + 32 : c) << "CT is the character, letters in lower case";
    // The AL column holds either the character itself or a byte from 0xB0–0xDF or 0xF0 and up.
    EXPECT_TRUE(r[2] == c || (r[2] >= 0xB0 && r[2] <= 0xDF) || r[2] >= 0xF0) << char(c);
  }
  EXPECT_EQ(row('a')[1], 0xE4);
  EXPECT_EQ(row('z')[1], 0xEF);
  EXPECT_EQ(row('Q')[1], 0x89);
  // The Russian keyboard's ё, Ё and № lie where it has them.
  EXPECT_EQ(row('`')[1], 0xF1);
  EXPECT_EQ(row('~')[1], 0xF0);
  EXPECT_EQ(row('#')[1], 0xFC);
  // Every accented letter and diacritic of font 0 lies on some key in AL.
  std::set<int> al;
  // Collects every AL byte, so the next loop can require each byte of 0xB0–0xDF and 0xF0–0xFF on
  // some key. The bytes 0xE0–0xEF are not required.
  for (int c = 33; c <= 126; ++c) al.insert(row(char(c))[2]);
  for (int b = 0xB0; b <= 0xFF; ++b)
    if (b < 0xE0 || b >= 0xF0) EXPECT_TRUE(al.count(b)) << std::hex << b;
}

// ---------------------------------------------------------------- labels and look-ups

TEST_F(Keyboard, SelectingByLabel) {
  // The font check accepts mode 2 only. "CJK 2" therefore takes effect, while "CJK 3" and "CJK 1"
  // leave the mode as it was.
  kbd_set_cjk_font_check([](int mode) { return mode == 2; });
  struct Case {
    const char* label;
    std::string after;  // the current layout label afterwards
    int cjk;
  } cases[] = {
      {"RS 3", "RS 3", 1}, {"AL 5", "AL 5", 1}, {"XX 2", "LS 2", 1}, {"CT", "LS 2", 1},
      {"CT x", "LS 2", 1}, {"RS 7", "LS 2", 1}, {"", "LS 2", 1},     {"CJK 3", "LS 2", 1},
      {"CJK 2", "LS 2", 2}, {"CJK", "LS 2", 2}, {"CJK 1", "LS 2", 2},
  };
  // The cases run in order on one selection, so each expected label depends on the cases before
  // it. After "XX 2" the label is LS 2, and the later malformed or out-of-range labels leave it
  // there.
  for (const Case& c : cases) {
    kbd_select_layout(c.label);
    EXPECT_EQ(kbd_current_label(false), c.after) << c.label;
    EXPECT_EQ(kbd_cjk_mode(), c.cjk) << c.label;
  }
  // Passing true reports the CJK mode in place of the layout label.
  EXPECT_EQ(kbd_current_label(true), "CJK 2");
  // Mode 5 is refused outright. Without a font check, even mode 2 is refused.
  EXPECT_FALSE(kbd_set_cjk_mode(5));
  kbd_set_cjk_font_check(nullptr);
  EXPECT_FALSE(kbd_set_cjk_mode(2));
}

// Results read as state, layout label and key. The entry in layout 2 comes back as " k", with an
// empty label part before the blank.
TEST_F(Keyboard, FindingTheKeyOfAText) {
  kbd_read_layouts("/nonexistent/keyboard.str");
  kbd_set_entry(3, KBD_CT, 'q', "\x94");  // found later than the built-in RS of "A"
  kbd_set_entry(2, KBD_LS, 'k', "\x01\x80\x81");
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"\x94", "RS 0 A"}, {"a", "LS 0 a"}, {"\xB0", "AL 0 A"}, {"\x01\x80\x81", " k"},
      {"absent", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(kbd_find_key_for_text(text), key) << hex(text);
  // Once the table is freed, no text has a key.
  kbd_table_free();
  EXPECT_EQ(kbd_find_key_for_text("a"), std::nullopt);
}

// Runs the script function in lxrun on a 6 × 4 × 94 array. The output is searched rather than
// compared whole, so any text lxrun prints before it does not matter.
TEST_F(Keyboard, ReadThroughTheScriptLevelFunction) {
  auto r = lxtest::runLxrun({"-e", "a := Array(6, 4, 94)", "-e", "CFGREADKBD('/nonexistent/k.str', a)", "-e",
                             "a[1][2][33] == Chr(148) .AND. a[1][4][33] == 'a' .AND. a[2][1][33] == NIL", "-e",
                             "CFGREADKBD('NIL', a := Array(6, 4, 94))", "-e", "a[1][1][1]"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("NIL\n.T.\nNIL\nNIL\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace lexmere::shell
