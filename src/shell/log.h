// The daily log.
//
// A message is kept only when it begins with an enabled level word and ": "
// ("WARNING: ", "INFO: ", "ERROR: " by default). Each kept message is
// appended at once to the file of its day in the log folder (CFG[18]):
//
//   file  <log folder>/YYYYMMDD.log, UTF-8, lines ended by CR LF
//   line  | HH:MM:SS | " " | program base name | "[" pid "]" | ": " | message | CR LF
//
// A line break inside the message (CR LF or LF) becomes CR LF, an
// indentation as wide as the prefix before ": " (blanks, every run of 8
// written as one TAB) and "> ". Several processes may append to one file:
// each line is one write on a file opened for appending.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::shell {

// Replaces the enabled levels (LXM_LOG_SET_LEVELS).
void log_set_levels(std::vector<std::string> levels);
const std::vector<std::string>& log_levels();
// True when text begins with an enabled level followed by ": ".
bool log_level_enabled(std::string_view text);

// Logs a text that is already formatted; it is never used as a format.
// A message longer than kLogCut bytes is cut there (log_cut()).
void log_text(std::string_view text);
// Messages may quote whole values (the arguments of a failing call): the
// log keeps their first kLogCut bytes and says how long they were.
constexpr size_t kLogCut = 4096;
std::string log_cut(std::string_view text);
// Logs a text that comes from a layer without log levels of its own: as it
// stands when it begins with one of the system's levels ("WARNING: ",
// "INFO: ", "ERROR: "), else as a warning, after "WARNING: ".
void log_warning(std::string_view text);
// printf-style formatting, then log_text.
void prg_log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the pending entries (LXM_LOG_FLUSH).
void log_flush();

// The line written for a message (without the final CR LF), and the
// continuation indentation for a prefix of the given width.
std::string log_line(std::string_view time, std::string_view program, long pid, std::string_view message);
std::string log_indent(size_t width);

// The clock entries are stamped with (tests move it across midnight).
void log_set_clock(std::function<std::time_t()> clock);

// Registers LXM_LOG, LXM_LOG_FLUSH and LXM_LOG_SET_LEVELS.
void register_log_functions();

}  // namespace lexmere::shell
