/*
 * Loads the keyboard layouts into a nested array of texts and from there into the keyboard table.
 * kbd_read_layouts builds the empty 6 x 4 x 94 array and calls CFGREADKBD through the bridge, a
 * name that register_keyboard_functions registers. cfg_read_kbd either fills layout 1 from the
 * built-in bytes or copies the text values that readLayoutFile collected once the table's area was
 * closed again. place bounds-checks every array access, so a shorter array passed in simply loses
 * the places it lacks.
 */
#include "shell/keyboard_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "runtime/core/blanks.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"
#include "shell/bridge.h"
#include "shell/keyboard_builtin.h"
#include "shell/keyboard_layouts.h"
#include "shell/log.h"
#include "shell/registered_call.h"
#include "shell/startup.h"

namespace lexmere::shell {

namespace {

// Six layouts of four states each, so at most 24 fields of a record are read.
constexpr int kMaxFieldsUsed = kKbdLayouts * kKbdStates;

bool fileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// What EMPTY() says of a field value.
bool emptyValue(const xb::Item& v) {
  // A string of spaces only counts as empty, and so does a date at day number 0.
  if (v.isString()) return xb::trimSpaces(v.asString()).empty();
  if (v.isNumeric()) return v.asDouble() == 0;
  if (v.isLogical()) return !v.asLogical();
  if (v.isDate()) return v.asInt() == 0;
  return v.isNil();
}

// When CVTRAN is not registered or returns no string, the text stays as it was.
std::string cvtran(const std::string& s) {
  if (auto r = call_registered("CVTRAN", {xb::str(s)}); r && r->isString()) return r->asString();
  return s;
}

// layouts[layout][state][key] (all 0-based here); nothing when the array
// lacks that place.
xb::Item* place(xb::Item& layouts, int layout, int state, int key) {
  std::span<xb::Item> l = layouts.elements();
  if (size_t(layout) >= l.size()) return nullptr;
  std::span<xb::Item> s = l[size_t(layout)].elements();
  if (size_t(state) >= s.size()) return nullptr;
  std::span<xb::Item> k = s[size_t(state)].elements();
  if (size_t(key) >= k.size()) return nullptr;
  return &k[size_t(key)];
}

void fillBuiltin(xb::Item& layouts) {
  // Only layout 0 is filled; built-in row key holds the four states in order, so key 0 (character
  // 33) in state AL is byte 2 of the table.
  for (int key = 0; key < kKbdKeys; ++key)
    for (int state = 0; state < kKbdStates; ++state)
      if (xb::Item* p = place(layouts, 0, state, key))
        *p = xb::str(std::string(1, char(kKbdBuiltinLayout[size_t(key * kKbdStates + state)])));
}

// The table's values as text, or nothing for a value that is not text:
// values[record][field], records 1..min(94, count), fields 1..min(24, count).
struct LayoutFileValues {
  std::vector<std::vector<std::optional<std::string>>> records;
  int fieldsUsed = 0;
};

// Reads the table in an area of its own, selecting the former area again;
// nothing (with the reason) when it cannot be read.
std::optional<LayoutFileValues> readLayoutFile(const std::string& file, std::string* reason) {
  xb::rdd::AreaTable& areas = xb::rdd::AreaTable::global();
  const int previous = areas.current();
  int area = 0;
  LayoutFileValues out;
  try {
    // The scope ends with the try block, so the error block that was in force before returns even
    // when reading throws.
    xb::ErrorBlockScope noHandler{xb::Item()};
    if (!xb::rdd::useArea(true, "", file, "", true, true)) {
      *reason = "the table cannot be opened";
      areas.select(previous);
      return std::nullopt;
    }
    area = areas.current();
    xb::rdd::WorkArea* wa = areas.at(area);
    const int fields = std::min(wa->fieldCount(), kMaxFieldsUsed);
    const uint32_t count = std::min<uint32_t>(wa->recCount(), kKbdKeys);
    for (uint32_t r = 1; r <= count; ++r) {
      wa->goTo(r);
      auto& row = out.records.emplace_back();
      for (int f = 1; f <= fields; ++f) {
        xb::Item v = wa->getValue(f);
        // A field counts as used only while no empty field of record 1 comes before it: with
        // fields 1-4 filled, 5 empty and 6 filled, fieldsUsed stays 4.
        if (r == 1 && out.fieldsUsed == f - 1 && !emptyValue(v)) out.fieldsUsed = f;
        row.push_back(v.isString() ? std::optional<std::string>(v.asString()) : std::nullopt);
      }
    }
  } catch (const xb::ErrorThrow& e) {
    *reason = e.what();
  } catch (const xb::Break&) {
    *reason = "reading was broken off";
  }
  // area stays 0 when opening failed or threw, so only an area this function opened gets closed;
  // the former area is selected again on every path.
  if (area) areas.close(area);
  areas.select(previous);
  // A reason set by a catch throws away the records already read.
  if (!reason->empty()) return std::nullopt;
  return out;
}

xb::Item fnCfgReadKbd(xb::Args& a) {
  xb::Item layouts = a[1];
  std::optional<int> n = cfg_read_kbd(std::string(a.strAt(0)), layouts);
  return n ? xb::num(*n) : xb::Item();
}

}  // namespace

xb::Item kbd_empty_layouts() {
  std::vector<xb::Item> layouts;
  for (int l = 0; l < kKbdLayouts; ++l) {
    std::vector<xb::Item> states;
    for (int s = 0; s < kKbdStates; ++s) states.push_back(xb::Item::array(size_t(kKbdKeys)));
    layouts.push_back(xb::Item::array(std::move(states)));
  }
  return xb::Item::array(std::move(layouts));
}

std::optional<int> cfg_read_kbd(const std::string& file, xb::Item& layouts) {
  // The name "NIL" leaves layouts exactly as they were passed in.
  if (file == "NIL") return std::nullopt;
  if (!fileExists(file)) {
    fillBuiltin(layouts);
    return std::nullopt;
  }
  std::string reason;
  std::optional<LayoutFileValues> values = readLayoutFile(file, &reason);
  if (!values) {
    log_text("WARNING: keyboard layouts " + file + ": " + reason + "; the built-in layout is used");
    fillBuiltin(layouts);
    return std::nullopt;
  }
  for (size_t r = 0; r < values->records.size(); ++r)
    for (int f = 0; f < values->fieldsUsed; ++f) {
      const std::optional<std::string>& v = values->records[r][size_t(f)];
      if (!v) continue;
      // Field f (0-based) lands in layout f / 4, state f % 4, key r: field 5 of record 0 goes to
      // layout 1, state RS, character 33.
      if (xb::Item* p = place(layouts, f / kKbdStates, f % kKbdStates, int(r))) *p = xb::str(cvtran(xb::trimmedSpaces(*v)));
    }
  // Zero when record 1 starts with an empty field; in that case nothing was copied.
  return values->fieldsUsed;
}

void kbd_read_layouts(const std::string& file) {
  xb::Item layouts = kbd_empty_layouts();
  BridgeResult r = prg_call("CFGREADKBD", "CH", file, layouts);
  // A negative result counts as zero layouts.
  kbd_set_layout_count(unsigned(std::max(0L, r.value)));
  for (int l = 0; l < kKbdLayouts; ++l)
    for (int s = 0; s < kKbdStates; ++s)
      for (int k = 0; k < kKbdKeys; ++k) {
        const xb::Item* v = place(layouts, l, s, k);
        // Keys start at character kKbdFirstChar; a place holding no text removes the entry instead
        // of storing "".
        kbd_set_entry(l, s, kKbdFirstChar + k,
                      v && v->isString() ? std::optional<std::string>(v->asString()) : std::nullopt);
      }
}

void register_keyboard_functions() {
  static const xb::FuncDef defs[] = {{"CFGREADKBD", fnCfgReadKbd}};
  xb::Registry::global().add(defs);
  // Only the hook is set here; the table itself is allocated when start-up calls it.
  set_keyboard_table_hook(kbd_table_alloc);
}

}  // namespace lexmere::shell
