/*
 * Rebuilds the font registry from the configuration. Each font entry is read according to its
 * number of items, its paths are resolved against a base folder, its charset is asked of the GUI
 * hooks, and repeated faces are dropped before encoding_load_fonts receives the list.
 * encoding_registry_rebuild_from_cfg supplies the entries and sizes from the CFG variable. Hooks
 * set through encoding_set_gui_hooks before a rebuild supply charsets and face enumeration;
 * without them, charsets are 0.
 */
#include "text/encoding_config.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include <glib.h>

#include "runtime/core/memvar.h"
#include "runtime/rtl/files.h"
#include "text/encoding_registry.h"
#include "text/text_log.h"

namespace lexmere::text {
namespace {

encoding_gui_hooks g_hooks;

// Relative paths get base_dir in front, with a slash added when needed, so "fonts/a.tbl" under
// "/opt/lx" becomes "/opt/lx/fonts/a.tbl" before resolving.
std::string local_path(const xb::Item& item, std::string_view base_dir) {
  std::string p = xb::files::toSlashes(item.asString());
  if (!p.empty() && p[0] != '/' && !base_dir.empty()) {
    std::string base(base_dir);
    if (base.back() != '/') base += '/';
    p = base + p;
  }
  return xb::files::resolvePath(p);
}

int installed_charset(const std::string& face) { return g_hooks.face_charset ? g_hooks.face_charset(face) : 0; }

int cjk_charset(const std::string& name) {
  if (g_ascii_strcasecmp(name.c_str(), "BIG5") == 0) return 136;
  if (g_ascii_strcasecmp(name.c_str(), "JIS") == 0) return 128;
  if (g_ascii_strcasecmp(name.c_str(), "GB") == 0) return 134;
  text_log("ERROR: Unknown charset " + name + " specified!");
  return 0;
}

// Text goes through atoi, so non-numeric text gives 0.
int item_int(const xb::Item& v) {
  if (v.isNumeric()) return static_cast<int>(v.asInt());
  return std::atoi(v.asString().c_str());
}

}  // namespace

void encoding_set_gui_hooks(const encoding_gui_hooks& hooks) { g_hooks = hooks; }

void encoding_registry_rebuild(const xb::Item& slot33, std::string_view base_dir, int default_size, int small_size) {
  std::vector<winfont_entry> entries;
  std::string default_face = encoding_default_face();
  bool default_face_taken = false;
  for (const xb::Item& entry : slot33.elements()) {
    std::span<xb::Item> it = entry.elements();
    winfont_entry e;
    // Five-item entries hold the mode first, so their table file is the second item. Entries of
    // other sizes are skipped silently; those without a table string are skipped with a warning.
    const size_t table_item = it.size() == 5 ? 1 : 0;
    if (it.size() < 2 || it.size() > 5 || !it[table_item].isString()) {
      if (it.size() >= 2 && it.size() <= 5) text_log("WARNING: a font entry without a table file is ignored");
      continue;
    }
    switch (it.size()) {
      case 2:
      case 4:
        e.table_file = local_path(it[0], base_dir);
        e.face = it[1].asString();
        e.charset = installed_charset(e.face);
        e.external = it.size() == 4 && it[3].isString() && it[3].asString() == "extfont";
        break;
      case 3:
        e.table_file = local_path(it[0], base_dir);
        e.face = it[1].asString();
        // A third item starting with "[" is a range list. Otherwise it names the default face, and
        // only the first such entry sets it.
        if (it[2].asString().starts_with("[")) {
          e.charset = installed_charset(e.face);
          e.ranges = it[2].asString();
        } else {
          if (!default_face_taken) {
            default_face = it[2].asString();
            default_face_taken = true;
          }
          if (g_hooks.enumerate_face) g_hooks.enumerate_face(e.face);
        }
        break;
      case 5:
        e.mode = item_int(it[0]);
        e.table_file = local_path(it[1], base_dir);
        e.face = it[2].asString();
        e.reading_file = it[3].isString() && !it[3].asString().empty() ? local_path(it[3], base_dir) : "";
        e.charset = cjk_charset(it[4].asString());
        break;
    }
    // The first entry for a face wins.
    bool repeated = std::any_of(entries.begin(), entries.end(), [&](const winfont_entry& x) { return x.face == e.face; });
    if (repeated) {
      text_log("'" + e.face + "' font has several entries in the configuration.\nIgnoring extra entries.");
      continue;
    }
    entries.push_back(std::move(e));
  }
  encoding_load_fonts(default_size, small_size, default_face, entries);
}

}  // namespace lexmere::text

namespace lexmere::text {

void encoding_registry_rebuild_from_cfg() {
  constexpr size_t kFontsSlot = 33, kSizeMaxSlot = 12, kSizeMinSlot = 13;
  // Without a CFG variable, the registry is left as it is.
  if (!xb::memvar::exists("CFG")) return;
  const xb::Item cfg = xb::memvar::get("CFG");
  std::span<xb::Item> slots = cfg.elements();
  // Slots are 1-based. A size in points doubles into half points and is truncated (10.5 gives 21);
  // a missing or non-numeric slot gives 0.
  auto half_points = [&](size_t slot) {
    return slot <= slots.size() && slots[slot - 1].isNumeric() ? static_cast<int>(slots[slot - 1].asDouble() * 2) : 0;
  };
  const xb::Item fonts = kFontsSlot <= slots.size() ? slots[kFontsSlot - 1] : xb::Item();
  encoding_registry_rebuild(fonts, {}, half_points(kSizeMaxSlot), half_points(kSizeMinSlot));
}

}  // namespace lexmere::text
