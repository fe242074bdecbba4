// The sound classes of the configuration: INITSOUND and the class file
// (sound_keys.h describes it).
#include <filesystem>

#include "runtime/core/memvar.h"
#include "runtime/rtl/files.h"
#include "text/area_reader.h"
#include "text/lxm_codec.h"
#include "text/path_names.h"
#include "text/sound_keys.h"
#include "runtime/core/blanks.h"

namespace lexmere::text {
namespace {

// 1-based slot numbers of the public CFG array.
constexpr int kSlotDictionary = 8;
constexpr int kSlotSoundClasses = 23;
constexpr int kSlotSoundClassesUtf8 = 24;

// Slot n of the public CFG array; nullptr when there is none.
xb::Item* cfg_slot(int n) {
  // Slot n is element n - 1, and the array must hold at least n elements.
  xb::MemvarObj* cfg = xb::memvar::find("CFG");
  if (!cfg || !cfg->value.isArray() || cfg->value.arrayLen() < static_cast<size_t>(n)) return nullptr;
  return &cfg->value.elements()[static_cast<size_t>(n - 1)];
}

std::vector<std::string> texts_of(const xb::Item& array) {
  std::vector<std::string> out;
  // Non-string elements are skipped, so a slot holding no strings counts as empty.
  for (const xb::Item& e : array.elements())
    if (e.isString()) out.push_back(e.asString());
  return out;
}

xb::Item array_of(const std::vector<std::string>& texts) {
  std::vector<xb::Item> items;
  for (const std::string& t : texts) items.push_back(xb::str(t));
  return xb::Item::array(std::move(items));
}

// Whether a path, resolved, names a file.
bool is_resolved_file(const std::string& resolved) {
  std::error_code ec;
  return std::filesystem::is_regular_file(resolved, ec);
}

// An empty path is never a file.
bool is_file(const std::string& path) { return !path.empty() && is_resolved_file(xb::files::resolvePath(path)); }

// The classes of a usable class file; nothing when it cannot be used (the
// reason is logged). Each place is resolved once, for the look and for the
// message.
std::optional<std::vector<std::string>> classes_from_file(const std::string& name) {
  std::optional<std::string> path, resolved;
  std::string tried;
  // Candidates are tried in order and the first regular file wins; each miss is remembered as an
  // absolute, normalised path for the warning.
  for (const std::string& c : sound_file_candidates(name)) {
    std::string r = xb::files::resolvePath(c);
    if (is_resolved_file(r)) {
      path = c;
      resolved = std::move(r);
      break;
    }
    tried += (tried.empty() ? "" : ", ") + std::filesystem::absolute(r).lexically_normal().string();
  }
  if (!path) {
    log_message("WARNING: " + name + ": File not found (looked for " + tried + ")");
    return std::nullopt;
  }
  std::string error;
  // The table is opened under the alias "_SYSSOUND"; an open failure logs the reader's error text.
  std::optional<AreaReader> table = AreaReader::open(*resolved, "_SYSSOUND", &error);
  if (!table) {
    log_message("WARNING: " + *path + ": " + error);
    return std::nullopt;
  }
  const int pos = table->field_pos("SOUNDS");
  // A field position of 0 is taken as no field.
  const std::string type = pos ? table->field_type(pos) : std::string();
  if (type != "C" && type != "V") {
    log_message("WARNING: " + *path + ": No SOUNDS field");
    return std::nullopt;
  }
  std::vector<std::string> classes;
  for (const std::vector<std::string>& row : table->records({pos}))
    if (std::string c = xb::trimmedSpaces(row[0]); !c.empty()) classes.push_back(std::move(c));
  return classes;
}

}  // namespace

std::vector<std::string> configured_sound_classes(bool utf8) {
  const xb::Item* slot = cfg_slot(utf8 ? kSlotSoundClassesUtf8 : kSlotSoundClasses);
  std::vector<std::string> classes = slot ? texts_of(*slot) : std::vector<std::string>();
  // An empty or missing slot falls back to the built-in classes, converted to UTF-8 when asked.
  if (!classes.empty()) return classes;
  classes = builtin_sound_classes();
  if (utf8)
    for (std::string& c : classes) c = lxm_to_utf8(c);
  return classes;
}

std::vector<std::string> sound_file_candidates(const std::string& name) {
  if (name.empty()) return {};
  std::string program_dir = app_name(true);
  // Keeps the program path up to and including its last '/'; with no '/' the +1 wraps npos to 0
  // and the string becomes empty.
  program_dir.erase(program_dir.rfind('/') + 1);
  // The order is the name as given, the program's directory, its ../share/lexmere directory, then
  // the dictionary directory when configured.
  std::vector<std::string> candidates = {name, program_dir + name, program_dir + "../share/lexmere/" + name};
  if (const xb::Item* dict = cfg_slot(kSlotDictionary); dict && dict->isString() && !dict->asString().empty())
    candidates.push_back(dict->asString() + "/" + name);
  return candidates;
}

std::optional<std::string> find_sound_file(const std::string& name) {
  for (const std::string& c : sound_file_candidates(name))
    if (is_file(c)) return c;
  return std::nullopt;
}

void init_sound(const std::string& name) {
  // The class slot is emptied before the file is read; both slots are written again below.
  if (xb::Item* slot = cfg_slot(kSlotSoundClasses)) *slot = xb::Item::array();
  std::vector<std::string> classes = classes_from_file(name).value_or(std::vector<std::string>());
  // A class file without a single class would leave every key empty.
  if (classes.empty()) classes = builtin_sound_classes();
  std::vector<std::string> utf8;
  for (const std::string& c : classes) utf8.push_back(lxm_to_utf8(c));
  // Slot 23 gets the classes as read and slot 24 their UTF-8 form, in the same order.
  if (xb::Item* slot = cfg_slot(kSlotSoundClasses)) *slot = array_of(classes);
  if (xb::Item* slot = cfg_slot(kSlotSoundClassesUtf8)) *slot = array_of(utf8);
}

}  // namespace lexmere::text
