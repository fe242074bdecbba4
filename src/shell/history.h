// The file history: every file the user opened and the texts typed into
// fields that keep a history, across runs; at most 100 entries, oldest
// first. Stored in the history file (HISTFILENAME), lines ended by LF:
//
//   | line                          | meaning                                   |
//   |-------------------------------|-------------------------------------------|
//   | any text                      | one entry, in list order                  |
//   | "RECT = top,left,bottom,right"| the active window's last rectangle        |
//   |                               | (written when bottom and right are > 0)   |
//   | "CONFIG = path"               | the configuration file read, unless none  |
//   |                               | or its name is "config.str" (any case)    |
//
// On reading, RECT and CONFIG lines, repeated lines and absolute paths
// that no longer exist are skipped.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::shell {

constexpr size_t kHistoryMax = 100;

struct WindowRect {
  long top = 0, left = 0, bottom = 0, right = 0;
};

const std::vector<std::string>& history_entries();

// Adds a text as the newest entry; an entry equal to it without regard to
// ASCII case goes, else the oldest goes when the list is full.
void history_add(std::string_view text);
// history_add of a non-empty text, unless history_skip_next asked to skip
// this one.
void history_note(std::string_view text);
void history_add_path(std::string_view path);
void history_skip_next();
// Called after every entry added, wherever it came from, so that the
// recent-file menus show it at once.
void history_set_added_listener(std::function<void()> listener);
// Removes every entry that names the same table as path.
void history_remove(std::string_view path);
// Removes every entry that names an existing file; typed texts and missing
// files stay.
void history_clear_files();
void history_free();

// Reads the history file at start (a missing file leaves the list empty).
void history_read();
// Writes the history file (through a temporary file renamed over it); the
// rectangle comes from the window layer's source. False when it cannot be
// written.
bool history_write();
// Where history_write gets the active window's rectangle.
void history_set_window_rect_source(std::function<std::optional<WindowRect>()> source);

// The recent-file menu list: the entries that exist as files or tables
// (".ntx" indexes excepted), as full paths without repeats, sorted by order
// (FILE_HISTORY_ORDER); with labels, each path as "NAME in DIRECTORY/".
// Entries that do not exist are left out of the list but kept in the
// history.
std::vector<std::string> history_menu_list(bool labels, std::string_view order);
// "base name in directory/" of a path.
std::string history_label(std::string_view path);

// The rectangle and configuration name of the history file (for the
// start-up): the RECT value when it has exactly four parts, the CONFIG
// value ("" when none).
struct HistoryStartInfo {
  std::optional<WindowRect> rect;
  std::string config;
};
HistoryStartInfo history_start_info();

}  // namespace lexmere::shell
