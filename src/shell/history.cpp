/*
 * Keeps the process's list of recently used files and texts in memory, oldest first, and reads and
 * writes it through the history file. Entries arrive through history_note, which a one-shot skip
 * flag can swallow. history_add moves a repeated entry to the end and calls the installed
 * listener. history_write appends a RECT line from the installed rectangle source and a CONFIG
 * line; history_read skips those lines, and history_start_info reads only them. history_menu_list
 * turns the entries into the sorted recent-file menu.
 */
#include "shell/history.h"

#include <glib.h>

#include <algorithm>
#include <fstream>

#include "runtime/rtl/files.h"
#include "shell/cfg_slots.h"
#include "shell/config_content.h"
#include "shell/key_value_text.h"
#include "shell/line_reader.h"
#include "shell/paths.h"
#include "shell/program_state.h"

namespace lexmere::shell {

namespace {

constexpr size_t kMaxLine = 32767;

// rectSource and added stay empty until installed, and both are checked before each use.
struct HistoryState {
  std::vector<std::string> entries;
  bool skipFlag = true;  // clear: the next note is swallowed
  std::function<std::optional<WindowRect>()> rectSource;
  std::function<void()> added;
};

HistoryState& state() {
  static HistoryState s;
  return s;
}

// An entry that is an absolute path (typed texts are not checked for
// existence).
bool isPath(std::string_view entry) { return !entry.empty() && entry[0] == '/'; }

std::string casefold(std::string_view s) {
  // Text that is not valid UTF-8 falls back to ASCII lowering, since g_utf8_casefold expects valid
  // input.
  if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return lower_ascii(s);
  gchar* f = g_utf8_casefold(s.data(), static_cast<gssize>(s.size()));
  std::string r(f);
  g_free(f);
  return r;
}

}  // namespace

const std::vector<std::string>& history_entries() { return state().entries; }

void history_add(std::string_view text) {
  std::vector<std::string>& list = state().entries;
  // A repeated entry is found ignoring case, removed from its place and appended again, so it
  // moves to the newest end without growing the list. Only a new entry arriving at the cap drops
  // the oldest one, at the front.
  auto same = std::find_if(list.begin(), list.end(), [&](const std::string& e) { return equals_nocase(e, text); });
  if (same != list.end())
    list.erase(same);
  else if (list.size() >= kHistoryMax)
    list.erase(list.begin());
  list.emplace_back(text);
  if (state().added) state().added();
}

void history_note(std::string_view text) {
  // A cleared flag swallows exactly this one note, even an empty one, and then sets itself again.
  if (!state().skipFlag) {
    state().skipFlag = true;
    return;
  }
  if (!text.empty()) history_add(text);
}

// Paths arrive as UTF-8 and are stored after utf8_to_ansi; the readers in this file convert them
// back with ansi_to_utf8.
void history_add_path(std::string_view path) { history_note(utf8_to_ansi(path)); }

void history_skip_next() { state().skipFlag = false; }

void history_set_added_listener(std::function<void()> listener) { state().added = std::move(listener); }

void history_remove(std::string_view path) {
  std::vector<std::string>& list = state().entries;
  std::string p(path);
  // Entries are matched with path_same_table rather than plain equality, so every entry naming the
  // same table as path is removed.
  std::erase_if(list, [&](const std::string& e) { return path_same_table(e, p); });
}

void history_clear_files() {
  // Drops each entry for which a table is found and keeps every entry for which none is found.
  std::erase_if(state().entries, [](const std::string& e) { return path_table_exists(ansi_to_utf8(e)); });
}

void history_free() { state().entries.clear(); }

void history_read() {
  std::vector<std::string> lines;
  if (!read_text_lines(hist_file_name(), lines)) return;
  std::vector<std::string>& list = state().entries;
  for (std::string& line : lines) {
    // Entries already in memory count toward the cap, and reading stops once it is reached.
    if (list.size() >= kHistoryMax) break;
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    // The RECT and CONFIG lines that history_write appends are not entries.
    if (line.rfind("RECT =", 0) == 0 || line.rfind("CONFIG =", 0) == 0) continue;
    if (line.empty() || std::find(list.begin(), list.end(), line) != list.end()) continue;
    // Only absolute paths are checked, so a typed text stays even though no such file exists.
    if (isPath(line) && !path_exists(line)) continue;
    list.push_back(std::move(line));
  }
}

void history_set_window_rect_source(std::function<std::optional<WindowRect>()> source) {
  state().rectSource = std::move(source);
}

bool history_write() {
  std::string text;
  for (const std::string& e : state().entries) text += e + "\n";
  if (state().rectSource) {
    // A rectangle whose bottom or right is zero or less is not written.
    if (std::optional<WindowRect> r = state().rectSource(); r && r->bottom > 0 && r->right > 0)
      text += "RECT = " + std::to_string(r->top) + "," + std::to_string(r->left) + "," + std::to_string(r->bottom) +
              "," + std::to_string(r->right) + "\n";
  }
  std::optional<std::string> config = cfg_get_string(CFG_FILE_READ);
  // A CONFIG line is written only when the configuration value is non-empty and does not end in
  // config.str, compared ignoring case.
  if (config && !config->empty() && !ends_with_nocase(*config, "config.str")) text += "CONFIG = " + *config + "\n";
  return xb::files::replaceContents(hist_file_name(), text);
}

std::string history_label(std::string_view path) { return path_basename(path) + " in " + path_dirname(path); }

namespace {

std::string extensionOf(const std::string& path) {
  std::string base = path_basename(path);
  size_t dot = base.rfind('.');
  return dot == std::string::npos ? std::string() : base.substr(dot + 1);
}

std::string stemOf(const std::string& path) {
  std::string base = path_basename(path);
  size_t dot = base.rfind('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

// -1, 0, 1 of two texts; over the shorter length when prefix is set.
int compareText(const std::string& a, const std::string& b, bool prefix = false) {
  // Example: the folders "/a" and "/a/b" compared with prefix set use 2 characters and are equal,
  // so the next key decides. Without prefix, "/a" sorts first as the shorter text.
  size_t n = prefix ? std::min(a.size(), b.size()) : std::max(a.size(), b.size());
  int c = a.compare(0, n, b, 0, n);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Extensions with "no extension" first.
int compareExtension(const std::string& a, const std::string& b) {
  std::string ea = extensionOf(a), eb = extensionOf(b);
  if (ea.empty() != eb.empty()) return ea.empty() ? -1 : 1;
  return compareText(ea, eb);
}

std::string collationKey(const std::string& s) {
  gchar* k = g_utf8_collate_key_for_filename(s.c_str(), -1);
  std::string r(k);
  g_free(k);
  return r;
}

// The comparison of one FILE_HISTORY_ORDER on case-folded paths.
int compareByOrder(std::string_view order, const std::string& a, const std::string& b) {
  int c = 0;
  if (order == "path,ext,file") {
    if ((c = compareText(path_dirname(a), path_dirname(b), true))) return c;
    if ((c = compareExtension(a, b))) return c;
    return compareText(path_basename(a), path_basename(b));
  }
  if (order == "file,ext,path") {
    if ((c = compareText(path_basename(a), path_basename(b)))) return c;
    return compareText(a, b);
  }
  if (order == "file,path,ext") {
    if ((c = compareText(stemOf(a), stemOf(b), true))) return c;
    return compareText(a, b);
  }
  if (order == "ext,path,file") {
    if ((c = compareExtension(a, b))) return c;
    return compareText(a, b);
  }
  if (order == "ext,file,path") {
    if ((c = compareExtension(a, b))) return c;
    if ((c = compareText(path_basename(a), path_basename(b)))) return c;
    return compareText(a, b);
  }
  // Falls back to GLib's filename collation keys, which order runs of digits by their value.
  return compareText(collationKey(a), collationKey(b));  // "path,file,ext" and any other value
}

}  // namespace

std::vector<std::string> history_menu_list(bool labels, std::string_view order) {
  std::vector<std::string> paths;
  std::vector<std::string> folded;
  for (const std::string& entry : state().entries) {
    std::string found;
    std::string name = ansi_to_utf8(entry);
    // A missing file (an unreachable folder among them) is left out of the
    // menu; the entry stays in the history for when it is back.
    if (!path_table_exists(name, &found) || ends_with_nocase(name, ".ntx")) continue;
    std::string full = path_get_full(found);
    std::string key = casefold(full);
    // Entries that lead to the same full path, in any case, appear once, at the place of the
    // first.
    if (std::find(folded.begin(), folded.end(), key) != folded.end()) continue;
    paths.push_back(full);
    folded.push_back(key);
  }
  if (order != "unsorted") {
    // Sorting indices lets the comparison use the case-folded keys while the menu keeps the
    // original spelling. stable_sort keeps history order among entries that compare equal.
    std::vector<size_t> idx(paths.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(),
                     [&](size_t x, size_t y) { return compareByOrder(order, folded[x], folded[y]) < 0; });
    std::vector<std::string> sorted;
    for (size_t i : idx) sorted.push_back(paths[i]);
    paths.swap(sorted);
  }
  if (labels)
    for (std::string& p : paths) p = history_label(p);
  return paths;
}

HistoryStartInfo history_start_info() {
  HistoryStartInfo info;
  std::vector<std::string> lines;
  if (!read_text_lines(hist_file_name(), lines)) return info;
  // The lines are rejoined with CRLF endings and a leading CRLF before cfg_read_values searches
  // the text.
  std::string text = "\r\n";
  for (const std::string& l : lines) text += l + "\r\n";
  std::vector<std::string> rect = cfg_read_values(text, "RECT");
  // A RECT given more than once is ignored, like a missing one.
  if (rect.size() == 1) {
    std::vector<long> n;
    size_t i = 0;
    const std::string& v = rect[0];
    // Splits at commas, one number per piece: "10,20,300,400" gives four. A trailing comma adds a
    // fifth, empty piece, and the rectangle is then dropped.
    while (i <= v.size()) {
      size_t j = v.find(',', i);
      if (j == std::string::npos) j = v.size();
      n.push_back(static_cast<long>(val_of(v.substr(i, j - i)).asInt()));
      i = j + 1;
    }
    if (n.size() == 4) info.rect = WindowRect{n[0], n[1], n[2], n[3]};
  }
  std::vector<std::string> config = cfg_read_values(text, "CONFIG");
  if (config.size() == 1) info.config = config[0];
  return info;
}

}  // namespace lexmere::shell
